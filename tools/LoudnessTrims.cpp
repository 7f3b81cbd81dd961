// Measures the loudness of every factory patch and writes the trims that even
// the bank out: source/patches/LoudnessTrim.cpp.
//
//   pumicelight-trims [--out FILE] [--passes N]
//
// Each patch is played with its category's phrase through the processor and
// measured by ITU-R BS.1770 (integrated, gated). The eight hand-set trims are
// kept; the first four pads, at their trims, set the level every other patch
// is brought to. A trim is refined over a few passes, because the glue
// compressor and the limiter make level changes less than linear, and ends
// rounded to a tenth of a decibel and within the trim range. Without --out
// the table goes to standard output; the report goes to standard error.

#include "params/Params.h"
#include "patches/FactoryPatches.h"
#include "patches/LoudnessTrim.h"
#include "support/Loudness.h"
#include "support/PatchRenderer.h"
#include "support/ScratchHome.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace
{

using pl::factory::kBankSize;

constexpr float kMinTrim = -11.6f;
constexpr float kMaxTrim = 24.0f;
constexpr double kCloseEnough = 0.05; // LU

bool isFixed(int n)
{
    const auto& fixed = pl::factory::kFixedTrimPositions;
    return std::find(fixed.begin(), fixed.end(), n) != fixed.end();
}

float roundToTenth(float x)
{
    return std::round(x * 10.0f) / 10.0f;
}

// The patch as the bank holds it with this trim.
pl::Patch trimmed(const pl::Patch& untrimmed, float trim)
{
    auto patch = untrimmed;
    const auto& volume = pl::params()[pl::pid::mst_volume];
    patch.values[pl::pid::mst_volume] = pl::sanitise(volume, patch.values[pl::pid::mst_volume] + trim);
    return patch;
}

double loudness(const pl::Patch& patch)
{
    const auto phrase = pl::tools::phraseForCategory(patch.category);
    return pl::tools::integratedLoudness(pl::tools::renderPatch(patch, phrase), 48000.0);
}

struct Spread
{
    double min = 0.0, max = 0.0, mean = 0.0, sd = 0.0;
    int quietest = 0, loudest = 0;
};

Spread spreadOf(const std::vector<double>& lufs)
{
    Spread s;
    const auto [lo, hi] = std::minmax_element(lufs.begin(), lufs.end());
    s.min = *lo;
    s.max = *hi;
    s.quietest = (int)(lo - lufs.begin());
    s.loudest = (int)(hi - lufs.begin());
    s.mean = std::accumulate(lufs.begin(), lufs.end(), 0.0) / (double)lufs.size();
    double sum = 0.0;
    for (double l : lufs)
        sum += (l - s.mean) * (l - s.mean);
    s.sd = std::sqrt(sum / (double)lufs.size());
    return s;
}

void report(const char* what, const std::vector<double>& lufs, const std::vector<pl::Patch>& bank)
{
    const auto s = spreadOf(lufs);
    std::fprintf(stderr, "%s: %.1f to %.1f LUFS (mean %.1f, sd %.2f LU); quietest %s, loudest %s\n", what,
                 s.min, s.max, s.mean, s.sd, bank[(size_t)s.quietest].name.toRawUTF8(),
                 bank[(size_t)s.loudest].name.toRawUTF8());
}

juce::String tableSource(const std::array<float, kBankSize>& trims)
{
    juce::String text;
    text << "// Written by tools/pumicelight-trims from measured loudness; do not edit by hand.\n\n"
         << "#include \"patches/LoudnessTrim.h\"\n\n"
         << "namespace pl::factory\n{\n\n"
         << "// clang-format off\n"
         << "const std::array<float, kBankSize> kLoudnessTrim{\n";
    for (int n = 0; n < kBankSize; n += 8)
    {
        text << "   ";
        for (int k = n; k < n + 8; ++k)
            text << " " << juce::String(trims[(size_t)k] + 0.0f, 1) << "f" << (k + 1 < kBankSize ? "," : "");
        text << "\n";
    }
    text << "};\n// clang-format on\n\n} // namespace pl::factory\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    pl::tools::useScratchHome();
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::File out;
    int passes = 3;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--out" && i + 1 < argc)
            out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--passes" && i + 1 < argc)
            passes = juce::jlimit(1, 10, juce::String(argv[++i]).getIntValue());
        else
        {
            std::fprintf(stderr, "usage: %s [--out FILE] [--passes N]\n", argv[0]);
            return 2;
        }
    }

    std::vector<pl::Patch> bank;
    pl::buildFactoryBank(bank, std::array<float, 512>{});

    std::array<float, kBankSize> trims{};
    for (int n : pl::factory::kFixedTrimPositions)
        trims[(size_t)n] = pl::factory::kLoudnessTrim[(size_t)n];

    std::vector<double> before((size_t)kBankSize), now((size_t)kBankSize);
    for (int n = 0; n < kBankSize; ++n)
        before[(size_t)n] = loudness(bank[(size_t)n]);
    report("untrimmed", before, bank);

    double target = 0.0;
    for (int n = 0; n < 4; ++n)
        target += loudness(trimmed(bank[(size_t)n], trims[(size_t)n])) / 4.0;
    std::fprintf(stderr, "target: %.2f LUFS, the first four pads at their trims\n", target);

    for (int n = 0; n < kBankSize; ++n)
        if (!isFixed(n)) trims[(size_t)n] = (float)(target - before[(size_t)n]);

    for (int pass = 0; pass < passes; ++pass)
    {
        int moved = 0;
        for (int n = 0; n < kBankSize; ++n)
        {
            if (isFixed(n)) continue;
            auto& trim = trims[(size_t)n];
            trim = roundToTenth(juce::jlimit(kMinTrim, kMaxTrim, trim));
            now[(size_t)n] = loudness(trimmed(bank[(size_t)n], trim));
            const double error = target - now[(size_t)n];
            if (std::abs(error) > kCloseEnough)
            {
                trim += (float)error;
                ++moved;
            }
        }
        std::fprintf(stderr, "pass %d: %d trims moved\n", pass + 1, moved);
    }

    for (int n = 0; n < kBankSize; ++n)
    {
        auto& trim = trims[(size_t)n];
        if (!isFixed(n)) trim = roundToTenth(juce::jlimit(kMinTrim, kMaxTrim, trim));
        now[(size_t)n] = loudness(trimmed(bank[(size_t)n], trim));
        const float volume = bank[(size_t)n].values[pl::pid::mst_volume] + trim;
        if (std::abs(now[(size_t)n] - target) > 0.5)
            std::fprintf(stderr, "  %3d %-20s %+5.1f dB lands at %.1f LUFS%s\n", n,
                         bank[(size_t)n].name.toRawUTF8(), trim, now[(size_t)n],
                         volume > pl::params()[pl::pid::mst_volume].maxValue ? " (volume at its top)" : "");
    }
    report("trimmed", now, bank);

    const auto source = tableSource(trims);
    if (out == juce::File())
        std::fputs(source.toRawUTF8(), stdout);
    else if (!out.replaceWithText(source))
    {
        std::fprintf(stderr, "cannot write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
