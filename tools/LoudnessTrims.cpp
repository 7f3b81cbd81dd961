// Measures the loudness of every factory patch and writes the trims that even
// the bank out: source/patches/LoudnessTrim.cpp.
//
//   pumicelight-trims [--out FILE] [--passes N]
//
// Each patch is played through the processor with two phrases of its
// category (the first set, and a second set with other notes, voicings,
// lengths and velocities) and measured by ITU-R BS.1770 (integrated, gated).
// The eight hand-set trims are kept; the first four pads, at their trims, set
// the level on each set that every other patch is brought to. A patch's trim
// splits its misses on the two sets evenly, so a level fitted to one
// performance does not fall apart on another. A trim is refined over a few
// passes, because the glue compressor and the limiter make level changes less
// than linear, and ends rounded to a tenth of a decibel and within the trim
// range. Without --out the table goes to standard output; the report (the
// spread on both sets, and every patch more than 3 LU from a set's median)
// goes to standard error.

#include "params/Params.h"
#include "patches/FactoryPatches.h"
#include "patches/LoudnessTrim.h"
#include "support/Loudness.h"
#include "support/PatchRenderer.h"
#include "support/ScratchHome.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace
{

using pl::factory::kBankSize;

constexpr float kMinTrim = -11.6f;
constexpr float kMaxTrim = 24.0f;
constexpr double kCloseEnough = 0.05;  // LU
constexpr double kFarFromMedian = 3.0; // LU: reported
constexpr int kSets = 2;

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

double loudness(const pl::Patch& patch, int set)
{
    const auto phrase = set == 0 ? pl::tools::phraseForCategory(patch.category)
                                 : pl::tools::secondPhraseForCategory(patch.category);
    return pl::tools::integratedLoudness(pl::tools::renderPatch(patch, phrase), 48000.0);
}

// A trim rounded to a tenth and kept where it still moves the volume: past
// the volume's own limits it would change nothing, and the next pass's
// correction would be lost in the part that has no effect.
float usableTrim(const pl::Patch& untrimmed, float trim)
{
    const auto& volume = pl::params()[pl::pid::mst_volume];
    const float base = untrimmed.values[pl::pid::mst_volume];
    const float lowest = std::max(kMinTrim, volume.minValue - base);
    const float highest = std::min(kMaxTrim, volume.maxValue - base);
    return roundToTenth(juce::jlimit(lowest, std::max(lowest, highest), trim));
}

using Levels = std::array<std::vector<double>, kSets>;

Levels measure(const std::vector<pl::Patch>& bank, const std::array<float, kBankSize>& trims)
{
    Levels levels;
    for (int set = 0; set < kSets; ++set)
        for (int n = 0; n < kBankSize; ++n)
            levels[(size_t)set].push_back(loudness(trimmed(bank[(size_t)n], trims[(size_t)n]), set));
    return levels;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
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

    const auto before = measure(bank, std::array<float, kBankSize>{});
    report("untrimmed, first set", before[0], bank);
    report("untrimmed, second set", before[1], bank);

    std::array<double, kSets> target{};
    for (int set = 0; set < kSets; ++set)
    {
        for (int n = 0; n < 4; ++n)
            target[(size_t)set] += loudness(trimmed(bank[(size_t)n], trims[(size_t)n]), set) / 4.0;
        std::fprintf(stderr, "target on set %d: %.2f LUFS, the first four pads at their trims\n", set + 1,
                     target[(size_t)set]);
    }
    // The trim that splits a patch's misses on the two sets evenly.
    auto evenMiss = [&](const Levels& levels, int n)
    {
        double sum = 0.0;
        for (int set = 0; set < kSets; ++set)
            sum += target[(size_t)set] - levels[(size_t)set][(size_t)n];
        return sum / kSets;
    };

    for (int n = 0; n < kBankSize; ++n)
        if (!isFixed(n)) trims[(size_t)n] = (float)evenMiss(before, n);

    for (int pass = 0; pass < passes; ++pass)
    {
        for (int n = 0; n < kBankSize; ++n)
            if (!isFixed(n)) trims[(size_t)n] = usableTrim(bank[(size_t)n], trims[(size_t)n]);
        const auto now = measure(bank, trims);
        int moved = 0;
        for (int n = 0; n < kBankSize; ++n)
        {
            const double error = evenMiss(now, n);
            if (isFixed(n) || std::abs(error) <= kCloseEnough) continue;
            trims[(size_t)n] += (float)error;
            ++moved;
        }
        std::fprintf(stderr, "pass %d: %d trims moved\n", pass + 1, moved);
    }

    for (int n = 0; n < kBankSize; ++n)
        if (!isFixed(n)) trims[(size_t)n] = usableTrim(bank[(size_t)n], trims[(size_t)n]);
    const auto now = measure(bank, trims);
    for (int set = 0; set < kSets; ++set)
    {
        const auto& levels = now[(size_t)set];
        const double middle = median(levels);
        double furthest = 0.0;
        for (int n = 0; n < kBankSize; ++n)
        {
            const double off = levels[(size_t)n] - middle;
            furthest = std::max(furthest, std::abs(off));
            if (std::abs(off) <= kFarFromMedian) continue;
            const float volume = bank[(size_t)n].values[pl::pid::mst_volume] + trims[(size_t)n];
            std::fprintf(stderr, "  set %d: %3d %-20s %+5.1f dB lands %+.1f LU from the median%s\n", set + 1,
                         n, bank[(size_t)n].name.toRawUTF8(), trims[(size_t)n], off,
                         volume > pl::params()[pl::pid::mst_volume].maxValue ? " (volume at its top)" : "");
        }
        report(set == 0 ? "trimmed, first set" : "trimmed, second set", levels, bank);
        std::fprintf(stderr, "  median %.2f LUFS, furthest patch %.2f LU from it\n", middle, furthest);
    }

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
