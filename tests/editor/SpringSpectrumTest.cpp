// The spring's nine bands, fed with real audio: the engine plays a sine (the
// sub oscillator alone, or at the top the oscillator so high that only its
// fundamental is left below the top band's edge) into its output scope, and
// the band holding the sine's frequency must be the brightest.

#include "editor/SpringSpectrum.h"

#include "params/ParamIds.h"
#include "support/EnginePlayer.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace pl::test
