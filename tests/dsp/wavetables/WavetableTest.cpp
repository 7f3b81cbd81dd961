// Building the musician's tables: the file's frames spread over the morph
// frames, the same band-limited levels as the built-in tables, the export
// that reads back to the same table, and the limit on tables held at once.

#include "dsp/core/Rng.h"
#include "dsp/oscillators/WavetableRecipe.h"
#include "dsp/oscillators/WavetableBank.h"
#include "dsp/oscillators/WtOscillator.h"
#include "dsp/wavetables/Wavetable.h"
#include "support/SpectrumMeasure.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pl::dsp;
using pl::test::WavLayout;
using pl::test::WavSample;

namespace
{

constexpr int kSize = Wavetable::kCycleSize;

std::unique_ptr<const Wavetable> importCycles(const std::vector<float>& cycles, const WavLayout& layout)
{
    const auto bytes = pl::test::wavBytes(cycles, layout);
    auto built = Wavetable::fromWav("TEST", bytes.data(), bytes.size());
    EXPECT_NE(built.table, nullptr) << built.message;
    return std::move(built.table);
}

float maxDifference(const float* a, const float* b, int n)
{
    float worst = 0.0f;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

TEST(Wavetable, OneFrameFillsEveryMorphFrame)
{
    const auto table =
        importCycles(pl::test::testCycles(1, 1024), pl::test::wavLayout(WavSample::Pcm24, 1, 0));
    ASSERT_NE(table, nullptr);
    for (int f = 1; f < Wavetable::kNumFrames; ++f)
        EXPECT_EQ(maxDifference(table->frame(0, 0), table->frame(0, f), kSize), 0.0f) << f;
}

TEST(Wavetable, FramesSpreadOverTheMorphRangeByInterpolation)
{
    // Frame j of 32 lies at j × (F − 1) / 31 along the file's F frames.
    for (const int fileFrames : {2, 5, 32, 256})
    {
        const auto source = pl::test::testCycles(fileFrames, kSize);
        WavFrames frames{kSize, fileFrames, source};
        const auto cycles = morphCycles(frames);
        for (const int j : {0, 7, 16, 31})
        {
            const double at = (double)j * (fileFrames - 1) / 31.0;
            const int i = std::min((int)at, fileFrames - 1);
            const float w = (float)(at - i);
            for (const int s : {0, 300, 1500})
            {
                const float a = source[(size_t)(i * kSize + s)];
                const float b = i + 1 < fileFrames ? source[(size_t)((i + 1) * kSize + s)] : a;
                EXPECT_NEAR(cycles[(size_t)(j * kSize + s)], a + w * (b - a), 1e-6f)
                    << fileFrames << " frames, morph frame " << j;
            }
        }
    }
}

// The magnitude of harmonic h of one cycle, by its definition.
double harmonicMagnitude(const float* cycle, int n, int h)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * h * i / n;
        re += cycle[i] * std::cos(phase);
        im -= cycle[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / n;
}

TEST(Wavetable, ALongCycleOfNoPowerOfTwoSizeLosesItsHighHarmonicsInsteadOfFoldingThem)
{
    // 3000 samples holding harmonic 1200, which 2048 samples cannot: read
    // straight at 2048 points it would come back as harmonic 848.
    constexpr int kLong = 3000;
    std::vector<float> cycle(kLong);
    for (int i = 0; i < kLong; ++i)
    {
        const double x = (double)i / kLong;
        cycle[(size_t)i] = (float)(0.5 * std::sin(2.0 * std::numbers::pi * x) +
                                   0.25 * std::sin(2.0 * std::numbers::pi * 1200 * x));
    }
    const auto cycles = morphCycles(WavFrames{kLong, 1, cycle});
    EXPECT_NEAR(harmonicMagnitude(cycles.data(), kSize, 1), 0.5, 0.005);
    EXPECT_LT(harmonicMagnitude(cycles.data(), kSize, 2048 - 1200), 0.5e-3);
}

TEST(Wavetable, BuiltFromABuiltInTableItsTopLevelItIsThatTable)
{
    // The same spectral path as the bank: every level of every frame comes
    // out as the bank's own, to rounding.
    for (const int k : {0, 3, 17})
    {
        auto built = Wavetable::fromCycles("COPY", builtInCycles(k));
        ASSERT_NE(built.table, nullptr) << built.message;
        const auto& bank = WavetableBank::get();
        for (int m = 0; m < WavetableBank::kNumLevels; ++m)
            for (int f = 0; f < Wavetable::kNumFrames; f += 5)
                EXPECT_LT(maxDifference(built.table->frame(m, f), bank.frame(k, m, f),
                                        WavetableBank::frameStride(m)),
                          2e-5f)
                    << WavetableBank::name(k) << " level " << m << " frame " << f;
    }
}

TEST(Wavetable, LevelsKeepTheBanksRules)
{
    const auto table =
        importCycles(pl::test::testCycles(3, kSize), pl::test::wavLayout(WavSample::Float32, 1, 2048));
    ASSERT_NE(table, nullptr);
    for (int m = 0; m < WavetableBank::kNumLevels; ++m)
        for (int f = 0; f < Wavetable::kNumFrames; ++f)
        {
            const float* frame = table->frame(m, f);
            EXPECT_EQ(frame[WavetableBank::kLevelSize[m]], frame[0]) << "guard, level " << m;
        }
    // Level 0 is normalised as the built-in frames are; its mean (DC) is gone.
    for (int f = 0; f < Wavetable::kNumFrames; ++f)
    {
        const float* frame = table->frame(0, f);
        float peak = 0.0f;
        double sum = 0.0;
        for (int i = 0; i < kSize; ++i)
            peak = std::max(peak, std::abs(frame[i])), sum += frame[i];
        EXPECT_NEAR(peak, 0.95f, 1e-5f);
        EXPECT_NEAR(sum / kSize, 0.0, 1e-5);
    }
}

TEST(Wavetable, ExportReadsBackToTheSameTable)
{
    const auto table =
        importCycles(pl::test::testCycles(7, 512), pl::test::wavLayout(WavSample::Pcm16, 1, 512));
    ASSERT_NE(table, nullptr);
    const auto wav = wavetableWavBytes(table->cycles().data(), kSize, Wavetable::kNumFrames);
    const auto again = readWavFrames(wav.data(), wav.size());
    ASSERT_TRUE(again.ok) << again.message;
    EXPECT_EQ(again.frames.frameSize, 2048);
    EXPECT_EQ(again.frames.frameCount, 32);
    auto rebuilt = Wavetable::fromWav("AGAIN", wav.data(), wav.size());
    ASSERT_NE(rebuilt.table, nullptr) << rebuilt.message;
    EXPECT_EQ(rebuilt.table->cycles(), table->cycles());
    EXPECT_EQ(std::memcmp(rebuilt.table->store(), table->store(),
                          sizeof(float) * (size_t)WavetableBank::tableFloats()),
              0);
}

TEST(Wavetable, RefusesCyclesThatAreNotATable)
{
    EXPECT_EQ(Wavetable::fromCycles("SHORT", std::vector<float>(100, 0.5f)).table, nullptr);
    auto cycles = builtInCycles(0);
    cycles[5] = std::numeric_limits<float>::infinity();
    const auto built = Wavetable::fromCycles("INF", cycles);
    EXPECT_EQ(built.table, nullptr);
    EXPECT_FALSE(built.message.empty());
}

TEST(Wavetable, AtMostTheLimitExistAtOnce)
{
    const int before = Wavetable::live();
    std::vector<std::unique_ptr<const Wavetable>> held;
    const auto cycles = builtInCycles(1);
    for (int i = before; i < Wavetable::kMaxLive; ++i)
    {
        auto built = Wavetable::fromCycles("T", cycles);
        ASSERT_NE(built.table, nullptr) << built.message;
        held.push_back(std::move(built.table));
    }
    const auto refused = Wavetable::fromCycles("ONE TOO MANY", cycles);
    EXPECT_EQ(refused.table, nullptr);
    EXPECT_NE(refused.message.find("too many"), std::string::npos) << refused.message;
    held.pop_back();
    EXPECT_NE(Wavetable::fromCycles("ROOM AGAIN", cycles).table, nullptr);
}

// The alias floor the sound tests measure, of a table drawn by a tool and
// of the built-in table it copies, at the same notes: no worse. BASALT at
// morph 0.4 (the sound tests' saw) lies between frames blending the saw
// with a little triangle and square, so the tool draws BASALT's own
// shapes at 2048 points; a plain saw is held against the built-in plain
// saw, FUMAROLE's first frame.
struct AliasCase
{
    const char* what;
    int note;
    bool drawBasalt; // else a plain saw in every frame
};

class UserTableAliasing : public ::testing::TestWithParam<AliasCase>
{
};

double aliasFloor(int note, const float* table, int wave, float morph)
{
    constexpr int kLength = 16384;
    constexpr float kRate = 48000.0f;
    const float freq = 440.0f * std::exp2((note - 69) / 12.0f);
    WtOscillator osc;
    osc.prepare(kRate);
    Rng rng(5);
    osc.start(0.0f, 0.0f, rng);
    OscTarget t;
    t.freq = freq;
    t.wave = wave;
    t.morph = morph;
    t.table = table;
    std::vector<float> l(kLength), r(kLength), m(kLength);
    for (int at = 0; at < kLength; at += 32)
        osc.render(t, 32, l.data() + at, r.data() + at, m.data() + at, nullptr);
    return pl::test::measureAliasing(m.data(), kLength, kRate, freq).worstDb;
}

TEST_P(UserTableAliasing, IsNoWorseThanTheBuiltInTable)
{
    const auto& c = GetParam();
    std::vector<float> cycles((size_t)Wavetable::kCycleFloats);
    for (int f = 0; f < Wavetable::kNumFrames; ++f)
    {
        float* cycle = cycles.data() + (size_t)f * kSize;
        if (c.drawBasalt)
            wavetableRecipes()[0].time((float)f / (Wavetable::kNumFrames - 1), cycle, kSize);
        else
            for (int i = 0; i < kSize; ++i)
                cycle[i] = 2.0f * (float)i / kSize - 1.0f;
    }
    const auto table = importCycles(cycles, pl::test::wavLayout(WavSample::Float32, 1, 2048));
    ASSERT_NE(table, nullptr);
    constexpr int kBasalt = 0, kFumarole = 6;
    const float morph = c.drawBasalt ? 0.4f : 0.0f;
    const double user = aliasFloor(c.note, table->store(), 0, morph);
    const double builtIn = aliasFloor(c.note, nullptr, c.drawBasalt ? kBasalt : kFumarole, morph);
    EXPECT_LE(user, builtIn + 0.05) << c.what << " at MIDI " << c.note << ": " << user << " dB, built-in "
                                    << builtIn << " dB";
}

INSTANTIATE_TEST_SUITE_P(Notes, UserTableAliasing,
                         ::testing::Values(AliasCase{"BASALT drawn", 90, true},
                                           AliasCase{"BASALT drawn", 102, true},
                                           AliasCase{"plain saw", 90, false},
                                           AliasCase{"plain saw", 102, false}));

} // namespace
