// Plays every factory patch with its category's phrase and prints what a
// listener would check first: level, peak, how fast it speaks and dies away,
// how much of it is low end, how many separate notes sound, and, per category,
// which two recipes come closest to sounding alike. Optionally writes the
// renders as WAV files to listen to.
//
//   pumicelight-audition [--from N] [--to N] [--set ID=VALUE]... [--wav DIR] [--similar]
//
// --set changes one parameter of every patch played (a plain value), to try
// a recipe's constants before writing them down.

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/FactoryPatches.h"
#include "support/Loudness.h"
#include "support/PatchRenderer.h"
#include "support/Phrase.h"
#include "support/ScratchHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kFrame = 480; // 10 ms envelope frames
constexpr int kFftOrder = 12;
constexpr int kBands = 16;

struct Report
{
    double lufs = 0.0, peak = 0.0, rise = 0.0, fall = 0.0, lowShare = 0.0, centroid = 0.0, offset = 0.0;
    int onsets = 0;
    bool finite = true;
    std::vector<float> print; // band levels over time, for likeness
};

double toDb(double x)
{
    return 20.0 * std::log10(std::max(x, 1e-9));
}

// Mid-signal RMS per 10 ms frame, in dB.
std::vector<double> envelope(const juce::AudioBuffer<float>& b)
{
    std::vector<double> env;
    const float* l = b.getReadPointer(0);
    const float* r = b.getReadPointer(1);
    for (int start = 0; start + kFrame <= b.getNumSamples(); start += kFrame)
    {
        double sum = 0.0;
        for (int i = start; i < start + kFrame; ++i)
        {
            const double m = 0.5 * (l[i] + r[i]);
            sum += m * m;
        }
        env.push_back(toDb(std::sqrt(sum / kFrame)));
    }
    return env;
}

Report measure(const juce::AudioBuffer<float>& b, const pl::tools::Phrase& phrase)
{
    Report rep;
    const int n = b.getNumSamples();
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = b.getReadPointer(ch);
        for (int i = 0; i < n; ++i)
        {
            if (!std::isfinite(x[i])) rep.finite = false;
            rep.peak = std::max(rep.peak, (double)std::abs(x[i]));
        }
    }
    rep.lufs = pl::tools::integratedLoudness(b, kRate);

    // A steady offset wastes headroom and thumps when the sound stops.
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            sum += b.getSample(ch, i);
    rep.offset = sum / (2.0 * std::max(n, 1));

    // Rise and fall of the first note: frames until within 3 dB of its loudest
    // point, and from there until 20 dB below it (or the next note).
    const auto env = envelope(b);
    double firstEnd = phrase.seconds;
    for (const auto& note : phrase.notes)
        if (note.start > 0.0) firstEnd = std::min(firstEnd, note.start);
    const int last = std::min((int)env.size(), (int)(firstEnd * kRate / kFrame));
    int peakFrame = 0;
    for (int i = 0; i < last; ++i)
        if (env[(size_t)i] > env[(size_t)peakFrame]) peakFrame = i;
    const double top = env.empty() ? -180.0 : env[(size_t)peakFrame];
    int riseFrame = 0;
    while (riseFrame < last && env[(size_t)riseFrame] < top - 3.0)
        ++riseFrame;
    rep.rise = riseFrame * kFrame / kRate;
    int fallFrame = peakFrame;
    while (fallFrame < last && env[(size_t)fallFrame] > top - 20.0)
        ++fallFrame;
    rep.fall = (fallFrame - peakFrame) * kFrame / kRate;

    // Onsets: a jump of 6 dB over 30 ms from a level within 40 dB of the top.
    double maxEnv = -180.0;
    for (double e : env)
        maxEnv = std::max(maxEnv, e);
    for (size_t i = 3; i < env.size(); ++i)
        if (env[i] > maxEnv - 30.0 && env[i] - env[i - 3] > 6.0 &&
            (rep.onsets == 0 || env[i - 1] - env[i - 4] <= 6.0))
            ++rep.onsets;

    // Spectrum: low share below 150 Hz, centroid, and the band print.
    juce::dsp::FFT fft(kFftOrder);
    const int size = 1 << kFftOrder;
    std::vector<float> work((size_t)size * 2);
    double low = 0.0, total = 0.0, weighted = 0.0;
    const float* l = b.getReadPointer(0);
    const float* r = b.getReadPointer(1);
    for (int start = 0; start + size <= n; start += size)
    {
        std::fill(work.begin(), work.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / size);
            work[(size_t)i] = (float)(w * 0.5 * (l[start + i] + r[start + i]));
        }
        fft.performFrequencyOnlyForwardTransform(work.data());
        std::array<double, kBands> bands{};
        for (int k = 1; k < size / 2; ++k)
        {
            const double f = k * kRate / size;
            const double p = (double)work[(size_t)k] * work[(size_t)k];
            total += p;
            weighted += p * f;
            if (f < 150.0) low += p;
            const int band = std::clamp((int)(std::log2(f / 40.0) * kBands / 9.0), 0, kBands - 1);
            bands[(size_t)band] += p;
        }
        for (double p : bands)
            rep.print.push_back((float)(10.0 * std::log10(p + 1e-12)));
    }
    rep.lowShare = total > 0.0 ? low / total : 0.0;
    rep.centroid = total > 0.0 ? weighted / total : 0.0;
    return rep;
}

// Mean absolute difference of two prints in dB, each first levelled to its own
// loudest band so that a louder twin still counts as a twin.
double likeness(const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = std::min(a.size(), b.size());
    if (n == 0) return std::numeric_limits<double>::infinity();
    const float topA = *std::max_element(a.begin(), a.begin() + (long)n);
    const float topB = *std::max_element(b.begin(), b.begin() + (long)n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(std::max(a[i] - topA, -60.0f) - std::max(b[i] - topB, -60.0f));
    return sum / (double)n;
}

void writeWav(const juce::File& file, const juce::AudioBuffer<float>& b)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    if (auto stream = file.createOutputStream())
        if (std::unique_ptr<juce::AudioFormatWriter> writer{
                wav.createWriterFor(stream.get(), kRate, 2, 24, {}, 0)})
        {
            stream.release();
            writer->writeFromAudioSampleBuffer(b, 0, b.getNumSamples());
        }
}

} // namespace

int main(int argc, char** argv)
{
    pl::tools::useScratchHome();
    juce::ScopedJuceInitialiser_GUI juceInit;

    int from = 0, to = 511;
    juce::File wavFolder;
    bool similar = false;
    std::vector<std::pair<int, float>> overrides;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--from" && i + 1 < argc)
            from = juce::String(argv[++i]).getIntValue();
        else if (arg == "--to" && i + 1 < argc)
            to = juce::String(argv[++i]).getIntValue();
        else if (arg == "--wav" && i + 1 < argc)
            wavFolder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--set" && i + 1 < argc && juce::String(argv[i + 1]).contains("="))
        {
            const juce::String setting(argv[++i]);
            const int id = pl::indexOfParam(setting.upToFirstOccurrenceOf("=", false, false));
            if (id < 0)
            {
                std::fprintf(stderr, "no parameter in %s\n", setting.toRawUTF8());
                return 2;
            }
            overrides.emplace_back(id, setting.fromFirstOccurrenceOf("=", false, false).getFloatValue());
        }
        else if (arg == "--similar")
            similar = true;
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--from N] [--to N] [--set ID=VALUE]... [--wav DIR] [--similar]\n",
                         argv[0]);
            return 2;
        }
    }
    if (wavFolder != juce::File()) wavFolder.createDirectory();

    std::vector<pl::Patch> bank;
    pl::buildFactoryPatches(bank);
    std::printf("%4s %-22s %7s %6s %6s %6s %5s %6s %3s %6s\n", "n", "name", "LUFS", "peak", "rise", "fall",
                "low", "centr", "on", "dc");
    std::vector<Report> reports(bank.size());
    for (int n = std::max(0, from); n <= std::min(to, (int)bank.size() - 1); ++n)
    {
        auto& patch = bank[(size_t)n];
        for (const auto& [id, value] : overrides)
            patch.values[(size_t)id] = pl::sanitise(pl::params()[(size_t)id], value);
        const auto phrase = pl::tools::phraseForCategory(patch.category);
        const auto audio = pl::tools::renderPatch(patch, phrase);
        reports[(size_t)n] = measure(audio, phrase);
        const auto& r = reports[(size_t)n];
        std::printf("%4d %-22s %7.2f %6.3f %6.2f %6.2f %5.2f %6.0f %3d %6.3f%s\n", n, patch.name.toRawUTF8(),
                    r.lufs, r.peak, r.rise, r.fall, r.lowShare, r.centroid, r.onsets, r.offset,
                    r.finite ? "" : "  NOT FINITE");
        std::fflush(stdout);
        if (wavFolder != juce::File())
            writeWav(wavFolder.getChildFile(juce::String(n).paddedLeft('0', 3) + " " + patch.name + ".wav"),
                     audio);
    }

    if (similar)
        for (int c = 0; c < pl::kNumFactoryCategories; ++c)
        {
            double best = std::numeric_limits<double>::infinity();
            int a = -1, b = -1;
            for (int r1 = 0; r1 < 8; ++r1)
                for (int r2 = r1 + 1; r2 < 8; ++r2)
                {
                    const int n1 = c * 32 + 4 * r1, n2 = c * 32 + 4 * r2;
                    if (n1 < from || n2 > to) continue;
                    const double d = likeness(reports[(size_t)n1].print, reports[(size_t)n2].print);
                    if (d < best) best = d, a = n1, b = n2;
                }
            if (a >= 0)
                std::printf("closest in %-17s %5.1f dB  %s / %s\n", pl::kCategoryNames[(size_t)c], best,
                            bank[(size_t)a].name.toRawUTF8(), bank[(size_t)b].name.toRawUTF8());
        }
    return 0;
}
