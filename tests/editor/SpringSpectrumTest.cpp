// The spring's nine bands, fed with real audio: the engine plays a sine (the
// sub oscillator alone, or at the top the oscillator so high that only its
// fundamental is left below the top band's edge) into its output scope, and
// the band holding the sine's frequency must be the brightest.

#include "editor/SpringSpectrum.h"

#include "dsp/engine/OutputScope.h"
#include "params/ParamIds.h"
#include "support/EnginePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pl::test
{
namespace
{

// Band i of the picture: 40·300^(i/9) .. 40·300^((i+1)/9) Hz.
double bandCentreHz(int band)
{
    return 40.0 * std::pow(300.0, (band + 0.5) / 9.0);
}

int noteFor(double hz)
{
    return (int)std::lround(69.0 + 12.0 * std::log2(hz / 440.0));
}

double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A plain, quiet tone: no filter, no effects, nothing but one source.
void quietTone(EnginePlayer& player, bool subOnly)
{
    auto& v = player.snapshot.values;
    v[pid::a_on] = subOnly ? 0.0f : 1.0f;
    v[pid::a_level] = 0.2f;
    v[pid::b_on] = 0.0f;
    v[pid::sub_wave] = 0.0f; // SINE
    v[pid::sub_oct] = 0.0f;  // one octave down
    v[pid::sub_level] = subOnly ? 0.2f : 0.0f;
    v[pid::st_on] = 0.0f;
    v[pid::sp_on] = 0.0f;
    v[pid::f1_on] = 0.0f;
    v[pid::f2_on] = 0.0f;
    v[pid::rv_on] = 0.0f;
    v[pid::dr_on] = 0.0f;
    v[pid::ch_on] = 0.0f;
    v[pid::dl_on] = 0.0f;
    v[pid::v_poly] = 1.0f;
    v[pid::mst_volume] = -18.0f;
}

TEST(SpringSpectrum, ASineAtEachBandsCentreLightsThatBandMost)
{
    for (int band = 0; band < SpringSpectrum::kBands; ++band)
    {
        // The sub sounds an octave below its note; up to band 7 it reaches the
        // centre. The top band's centre (8.8 kHz) is beyond it: there the
        // oscillator plays, its harmonics all above the band's 12 kHz edge.
        const bool sub = band < 8;
        const double target = bandCentreHz(band);
        const int note = noteFor(sub ? 2.0 * target : target);
        const double heard = sub ? noteHz(note) / 2.0 : noteHz(note);
        ASSERT_GT(heard, SpringSpectrum::bandLowHz(band)) << band;
        ASSERT_LT(heard, SpringSpectrum::bandLowHz(band + 1)) << band;

        EnginePlayer player(48000.0, 256);
        quietTone(player, sub);
        player.noteOn(0, note, 90);
        player.render(24000);

        SpringSpectrum spectrum;
        for (int i = 0; i < 60; ++i) // two seconds of ticks on one picture: the bands settle
            spectrum.update(player.engine().scope, 1.0f / 30.0f);

        const auto& levels = spectrum.levels();
        ASSERT_LT(levels[(size_t)band], 1.0f)
            << "band " << band << " is saturated: the comparison needs headroom";
        ASSERT_GT(levels[(size_t)band], 0.3f) << "band " << band << " hardly lit";
        for (int other = 0; other < SpringSpectrum::kBands; ++other)
        {
            if (other == band) continue;
            EXPECT_LT(levels[(size_t)other], levels[(size_t)band])
                << "sine at " << heard << " Hz: band " << other << " brighter than band " << band;
        }
    }
}

// A host that hands over a whole ring's worth of samples between two ticks
// (blocks of 8192, or a stall) leaves the scope's ring where it was; the
// bands must still see that the sound has changed, here from a tone to
// silence.
TEST(SpringSpectrum, ARingsWorthOfNewSamplesIsNotMistakenForNone)
{
    dsp::OutputScope scope;
    std::vector<float> tone((size_t)dsp::OutputScope::kSize), silence((size_t)dsp::OutputScope::kSize, 0.0f);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float)std::sin(2.0 * 3.14159265358979 * 440.0 * (double)i / 48000.0);
    scope.write(tone.data(), tone.data(), (int)tone.size());

    SpringSpectrum spectrum;
    for (int i = 0; i < 30; ++i)
        spectrum.update(scope, 1.0f / 30.0f);
    float lit = 0.0f;
    for (const float level : spectrum.levels())
        lit = std::max(lit, level);
    ASSERT_GT(lit, 0.3f) << "the tone lights its band";

    scope.write(silence.data(), silence.data(), (int)silence.size());
    for (int i = 0; i < 90; ++i) // three seconds of falling
        spectrum.update(scope, 1.0f / 30.0f);
    for (int band = 0; band < SpringSpectrum::kBands; ++band)
        EXPECT_LT(spectrum.level(band), 0.05f) << "band " << band << " still shows the tone";
}

} // namespace
} // namespace pl::test
