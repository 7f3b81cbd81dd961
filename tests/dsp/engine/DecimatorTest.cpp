#include "dsp/engine/Decimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

constexpr double kInternalRate = 96000.0;

// Gain of the decimator for a sine at `hz` (internal rate), measured on the
// settled part of the output.
double gainAt(double hz)
{
    constexpr int outputs = 4096;
    std::vector<float> in(2 * outputs);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float)std::sin(2.0 * std::numbers::pi * hz * (double)i / kInternalRate);

    pl::dsp::Decimator decimator;
    std::vector<float> out(outputs);
    decimator.process(in.data(), out.data(), outputs);

    double sumIn = 0, sumOut = 0;
    for (int i = 1024; i < outputs; ++i)
        sumOut += (double)out[(size_t)i] * out[(size_t)i];
    for (int i = 2048; i < 2 * outputs; ++i)
        sumIn += (double)in[(size_t)i] * in[(size_t)i];
    return std::sqrt((sumOut / (outputs - 1024)) / (sumIn / (2 * outputs - 2048)));
}

double toDb(double gain)
{
    return 20.0 * std::log10(std::max(gain, 1e-12));
}

} // namespace

TEST(Decimator, TapsAreAHalfBandWithUnityDcGain)
{
    const auto& h = pl::dsp::Decimator::taps();
    double sum = 0;
    for (float t : h)
        sum += t;
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_NEAR(h[39], 0.5, 1e-3); // a half-band's centre tap is one half
    for (int m = 2; m <= 38; m += 2)
    {
        EXPECT_EQ(h[(size_t)(39 + m)], 0.0f) << m;
        EXPECT_EQ(h[(size_t)(39 - m)], 0.0f) << m;
    }
    for (int m = 1; m <= 39; ++m)
        EXPECT_EQ(h[(size_t)(39 + m)], h[(size_t)(39 - m)]) << m;
}

TEST(Decimator, PassesTheAudioBandAndRejectsWhatWouldAlias)
{
    for (double hz : {100.0, 1000.0, 10000.0, 18000.0})
        EXPECT_NEAR(toDb(gainAt(hz)), 0.0, 0.05) << hz << " Hz";
    // Everything that would fold back below 18 kHz at the host rate is removed.
    for (double hz : {30000.0, 36000.0, 47000.0})
        EXPECT_LT(toDb(gainAt(hz)), -70.0) << hz << " Hz";
}

TEST(Decimator, DelaysByHalfItsLength)
{
    std::vector<float> in(256, 0.0f), out(128, 0.0f);
    in[0] = 1.0f;
    pl::dsp::Decimator decimator;
    decimator.process(in.data(), out.data(), 128);
    // Impulse at input 0 leaves as the centre tap at input time 39: output index 19
    // holds input times 38 and 39 (the centre lands between outputs 19 and 20).
    const auto peak =
        std::max_element(out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_EQ(peak - out.begin(), 19);
    EXPECT_NEAR(*peak, 0.5f, 1e-3f);
}

TEST(Decimator, WorksInPlaceAndResets)
{
    std::vector<float> a(512), b;
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = (float)std::sin(0.05 * (double)i);
    b = a;

    pl::dsp::Decimator separate, inPlace;
    std::vector<float> out(256);
    separate.process(a.data(), out.data(), 256);
    inPlace.process(b.data(), b.data(), 256);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], b[i]) << i;

    separate.reset();
    std::vector<float> silence(64, 0.0f), after(32, 1.0f);
    separate.process(silence.data(), after.data(), 32);
    for (float v : after)
        EXPECT_EQ(v, 0.0f);
}
