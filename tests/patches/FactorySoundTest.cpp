// The factory patches played through the engine: every one sounds, stays
// finite and never clips, and a sample of them behaves the way its category
// promises (pads swell, plucks die away, struck Springs ring, kicks thump,
// arpeggios step).

#include "patches/FactoryPatches.h"
#include "support/EnginePlayer.h"
#include "support/Signal.h"
#include "support/VoiceStartLog.h"

#include "FactoryBankFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace pl
{
namespace
{

using test::EnginePlayer;
namespace sig = test::sig;

constexpr double kRate = 48000.0;
constexpr int kPercussion = 13;

const std::vector<Patch>& bank()
{
    return test::factoryBank();
}

std::size_t at(double seconds)
{
    return (std::size_t)(seconds * kRate);
}

// The two channels as one signal for level measures: their power, not their
// sum, so that a stereo detune (which beats in a mono sum) reads as it sounds.
std::vector<float> power(const test::StereoRender& r)
{
    std::vector<float> m(r.left.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = std::sqrt(0.5f * (r.left[i] * r.left[i] + r.right[i] * r.right[i]));
    return m;
}

double db(double x)
{
    return 20.0 * std::log10(std::max(x, 1e-12));
}

// Every patch, briefly: a chord (one hit for percussion) held for half a
// second, then its release. It sounds, stays finite, never reaches full
// scale, and carries no steady offset.
TEST(FactorySound, EveryPatchSoundsWithoutClipping)
{
    for (std::size_t n = 0; n < bank().size(); ++n)
    {
        const auto& patch = bank()[n];
        EnginePlayer player(kRate, 512, false);
        player.snapshot.values = patch.values;
        const auto notes =
            patch.category == kPercussion ? std::vector<int>{60} : std::vector<int>{48, 55, 64};
        for (int note : notes)
        {
            player.noteOn(0, note, 100);
            player.noteOff((std::int64_t)at(0.5), note);
        }
        const auto out = player.render((int)at(0.8));
        SCOPED_TRACE(std::to_string(n) + " " + patch.name.toStdString());
        ASSERT_TRUE(sig::allFinite(out.left) && sig::allFinite(out.right));
        const double peak = std::max(sig::peak(out.left), sig::peak(out.right));
        EXPECT_LT(peak, 1.0);
        EXPECT_GT(peak, 1.0e-3) << "silent";
        double sum = 0.0;
        for (std::size_t i = 0; i < out.left.size(); ++i)
            sum += 0.5 * (out.left[i] + out.right[i]);
        EXPECT_LT(std::abs(sum / (double)out.left.size()), 0.03) << "a steady offset eats the headroom";
    }
}

// ---- character ----

// Plays the patch with its echoes and reverb taken out, so that what is
// measured is the voice itself.
test::StereoRender playDry(int n, const std::vector<int>& notes, double hold, double seconds)
{
    EnginePlayer player(kRate, 256, false);
    player.snapshot.values = bank()[(std::size_t)n].values;
    player.snapshot[pid::dl_mix] = 0.0f;
    player.snapshot[pid::rv_mix] = 0.0f;
    for (int note : notes)
    {
        player.noteOn(0, note, 100);
        player.noteOff((std::int64_t)at(hold), note);
    }
    return player.render((int)at(seconds));
}

struct CharacterCase
{
    int n;
    const char* what;
    std::function<void(int)> check;
};

void swells(int n)
{
    const auto m = power(playDry(n, {48, 55, 64}, 3.0, 3.0));
    const double start = sig::rms(m, 0, at(0.1));
    const double later = std::max(sig::rms(m, at(1.0), at(1.5)), sig::rms(m, at(2.5), at(3.0)));
    EXPECT_GT(db(later) - db(start), 6.0) << "a pad grows into its sound";
}

void plucks(int n)
{
    const auto m = power(playDry(n, {60}, 1.5, 1.5));
    const double attack = sig::rms(m, 0, at(0.05));
    const double held = sig::rms(m, at(0.8), at(1.0));
    EXPECT_LT(db(held), db(attack) - 20.0) << "a pluck dies away while the key is still down";
}

// A strike of a few milliseconds, and the resonator still sounding well
// after it: `from` to `to` seconds later it is within 30 dB of the strike.
void ringsOn(int n, double from, double to)
{
    const auto m = power(playDry(n, {72}, 2.0, 1.0));
    const double strike = sig::rms(m, 0, at(0.05));
    const double ring = sig::rms(m, at(from), at(to));
    EXPECT_GT(db(strike), -60.0);
    EXPECT_GT(db(ring), db(strike) - 30.0) << "the resonator rings on after the strike";
}

void rings(int n)
{
    ringsOn(n, 0.3, 0.5);
}

// Wooden bars ring briefly, yet far longer than the strike.
void ringsBriefly(int n)
{
    ringsOn(n, 0.1, 0.15);
}

void thumps(int n)
{
    const auto r = playDry(n, {60}, 0.1, 1.0);
    const auto m = power(r);
    const auto spectrum = sig::spectrum(r.left, 14);
    const double low = sig::bandEnergy(spectrum, kRate, 20.0, 150.0);
    const double all = sig::bandEnergy(spectrum, kRate, 20.0, 20000.0);
    EXPECT_GT(low / all, 0.6) << "the weight is in the low end";
    EXPECT_LT(db(sig::rms(m, at(0.7), at(0.9))), db(sig::rms(m, 0, at(0.1))) - 30.0) << "and it is short";
}

void arpeggiates(int n)
{
    EnginePlayer player(kRate, 256, false);
    player.snapshot.values = bank()[(std::size_t)n].values;
    for (int note : {48, 52, 55})
        player.noteOn(0, note, 100);
    test::VoiceStartLog log(player);
    log.render((int)at(2.0));
    const auto notes = log.notes();
    EXPECT_GE(notes.size(), 8u) << "one held chord becomes a run of notes";
    EXPECT_GE(std::set<int>(notes.begin(), notes.end()).size(), 3u);
}

const CharacterCase kCharacterCases[] = {
    {0, "GrandPrismaticSwells", swells},
    {4, "FireholeDawnSwells", swells},
    {488, "FirstLightSwells", swells},
    {128, "SpouterPluckPlucks", plucks},
    {132, "DaisyPluckPlucks", plucks},
    {152, "VentPickPlucks", plucks},
    {96, "BeehiveChimeRings", rings},
    {104, "LodgepoleMarimbaRings", ringsBriefly},
    {108, "SingingBowlRings", rings},
    {80, "ObsidianPianoRings", rings},
    {416, "GeyserKickThumps", thumps},
    {419, "ImpactBoomThumps", thumps},
    {256, "GeyserClockArpeggiates", arpeggiates},
    {260, "MorningArpArpeggiates", arpeggiates},
    {272, "CascadeRunArpeggiates", arpeggiates},
};

class FactoryCharacter : public ::testing::TestWithParam<CharacterCase>
{
};

TEST_P(FactoryCharacter, SoundsLikeItsCategory)
{
    GetParam().check(GetParam().n);
}

INSTANTIATE_TEST_SUITE_P(FactorySound, FactoryCharacter, ::testing::ValuesIn(kCharacterCases),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace pl
