// The renderer's WAV writer: 16-bit samples are dithered, wider ones are
// written as they are.

#include "render/WavFileOutput.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct Measured
{
    double mean = 0.0, errorRms = 0.0;
};

// Writes a constant level for a second at `bits` and reads the file back.
Measured roundTrip(const juce::File& file, float level, int bits)
{
    constexpr int n = 48000;
    juce::AudioBuffer<float> buffer(1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample(0, i, level);
    {
        pl::render::WavFileOutput out(file, 48000.0, 1, bits);
        EXPECT_TRUE(out.write(buffer, 0, n));
        EXPECT_TRUE(out.commit());
    }
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::FileInputStream(file), true));
    EXPECT_NE(reader, nullptr);
    juce::AudioBuffer<float> back(1, n);
    if (reader == nullptr || !reader->read(&back, 0, n, 0, true, false)) return {};
    Measured m;
    for (int i = 0; i < n; ++i)
    {
        const double error = (double)back.getSample(0, i) - level;
        m.mean += back.getSample(0, i);
        m.errorRms += error * error;
    }
    m.mean /= n;
    m.errorRms = std::sqrt(m.errorRms / n);
    return m;
}

} // namespace

// A level between two 16-bit steps comes back, on average, as itself: the
// rounding error is noise independent of the signal (about half a step RMS,
// -96 dBFS). Rounding alone would bring back the nearest step, 0. At 24 bits
// the same level is kept to within one of its own, far finer steps.
TEST(WavFileOutput, SixteenBitsAreDitheredAndTwentyFourAreNot)
{
    pl::test::TempFolder folder;
    constexpr double step16 = 1.0 / 32768.0, step24 = 1.0 / 8388608.0;
    const float level = (float)(0.3 * step16);

    const auto dithered = roundTrip(folder.get().getChildFile("16.wav"), level, 16);
    EXPECT_NEAR(dithered.mean, level, 0.03 * step16);
    EXPECT_GT(dithered.errorRms, 0.4 * step16);
    EXPECT_LT(dithered.errorRms, 0.65 * step16);

    const auto plain = roundTrip(folder.get().getChildFile("24.wav"), level, 24);
    EXPECT_NEAR(plain.mean, level, step24);
    EXPECT_LT(plain.errorRms, step24);
}
