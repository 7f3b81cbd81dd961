// The voice's modulation matrix: every per-voice destination moves what it
// drives by the stated amount, heard in the output wherever that is
// reasonable; every source reads the value it names, as source and as via.

#include "dsp/filters/FilterTheory.h"
#include "dsp/core/Rng.h"
#include "dsp/voice/Voice.h"
#include "dsp/voice/VoiceProbe.h"
#include "support/Measure.h"
#include "support/Signal.h"
#include "support/VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using namespace pl::test::voice_tests;
constexpr double kSettle = pl::test::kProbeSettle;
constexpr double kPi = std::numbers::pi;

double semitonesOf(double hz)
{
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}
double dB(double gain)
{
    return pl::test::toDb(gain);
}

// The matrix amount for a summed value x: macro 1 sits at 1, and values
// beyond ±1 take a second slot, so summing is exercised on the way.
void modulate(VoiceRig& r, int destination, double x)
{
    r.set(pid::macro1, 1.0f);
    const float first = (float)std::clamp(x, -1.0, 1.0);
    r.route(0, mod::kMacro1, destination, first);
    r.route(1, mod::kMacro1, destination, (float)x - first);
}

// Every slot amount at zero: the unmodulated voice, for references.
void unmodulated(VoiceRig& r)
{
    for (int s = 0; s < pl::kNumModSlots; ++s)
        r.set(pid::modSlotAmount(s), 0.0f);
}

// Oscillator B alone as the sine, in tune with the note.
void sineVoiceB(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_on, 0.0f);
    r.set(pid::b_on, 1.0f);
    r.set(pid::b_morph, 0.0f);
    r.set(pid::b_detune, 0.0f);
    r.set(pid::b_fine, 0.0f);
}

// Steam's white noise alone.
void noiseVoice(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_on, 0.0f);
    r.set(pid::st_on, 1.0f);
    r.set(pid::st_color, 0.5f);
    r.set(pid::st_focus, 0.0f);
}

// --- measures -------------------------------------------------------------

// Pitch of the output in semitones, from the zero crossings of the left channel.
double pitchHeard(VoiceRig r)
{
    const auto out = r.play(69, kSettle + 0.25);
    const int from = r.samples(kSettle);
    return semitonesOf(
        pl::test::zeroCrossingFrequency(out.left.data() + from, (int)out.left.size() - from, kRate));
}

// RMS level of the left channel in dB.
double levelHeard(VoiceRig r)
{
    const auto out = r.play(60, kSettle + 0.3);
    return dB(sig::rms(out.left, (size_t)r.samples(kSettle)));
}

// Level of one component of the left channel in dB.
double componentHeard(const VoiceRig& r, int note, double hz)
{
    return dB(pl::test::toneOfNote(r, note, hz).left);
}

// Spacing in cents of the two unison voices of an oscillator playing a sine.
double unisonSpacing(VoiceRig r)
{
    constexpr int kNote = 84;
    const auto out = r.play(kNote, 1.45);
    const auto mags = sig::spectrum(out.left, 16, (size_t)r.samples(kSettle));
    const double f = sig::noteHz(kNote);
    const double lower =
        sig::peakHz(mags, kRate, f * std::exp2(-80.0 / 1200.0), f * std::exp2(-3.0 / 1200.0));
    const double upper = sig::peakHz(mags, kRate, f * std::exp2(3.0 / 1200.0), f * std::exp2(80.0 / 1200.0));
    return sig::cents(upper, lower);
}

// Centre of the noise band in octaves (log2 Hz).
double noiseBandHeard(VoiceRig r)
{
    const auto out = r.play(60, 2.0);
    const auto mags = sig::averagedSpectrum(out.left, 12, (size_t)r.samples(kSettle));
    return std::log2(sig::peakHz(mags, kRate, 200.0, 10000.0));
}

// Where the output sits between the dry signal (0) and the Spring's wet
// signal (1): the least-squares weight of the wet minus dry difference.
double springMixHeard(VoiceRig r)
{
    VoiceRig dry = r, wet = r;
    dry.set(pid::sp_on, 0.0f);
    unmodulated(wet);
    wet.set(pid::sp_mix, 1.0f);
    const double seconds = 0.3;
    const auto out = r.play(48, seconds), d = dry.play(48, seconds), w = wet.play(48, seconds);
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        const double diff = (double)w.left[i] - d.left[i];
        num += ((double)out.left[i] - d.left[i]) * diff;
        den += diff * diff;
    }
    return num / den;
}

// The Spring's resonance in semitones: its strongest line between 100 and 240 Hz.
double springPitchHeard(VoiceRig r)
{
    const auto out = r.play(48, 1.5);
    const auto mags = sig::spectrum(out.left, 15, (size_t)r.samples(0.7));
    return semitonesOf(sig::peakHz(mags, kRate, 100.0, 240.0));
}

// Struck by a burst of noise, then left to ring.
Stereo springRinging(VoiceRig& r, int note, double ringSeconds)
{
    r.start(note);
    r.render(r.samples(0.2));
    r.set(pid::st_on, 0.0f);
    return r.render(r.samples(ringSeconds));
}

// The Spring's decay setting as heard: from the ringing's 60 dB decay time
// T = 0.08·187.5^d, with every partial decaying alike at full tone.
double springDecayHeard(VoiceRig r)
{
    const auto ring = springRinging(r, 57, 1.2);
    const double t60 = sig::decayTime60(ring.left, kRate, 0.01, 0.005, 40.0);
    return std::log(t60 / 0.08) / std::log(187.5);
}

// 60 dB decay time of one partial, from its level in two windows of the ringing.
double partialDecay(const Stereo& ring, double hz, double t1, double t2)
{
    constexpr int kWindow = 4096;
    const auto level = [&](double t)
    { return dB(pl::test::toneAmplitude(ring.left.data() + (size_t)(t * kRate), kWindow, hz, kRate)); };
    return 60.0 * (t2 - t1) / (level(t1) - level(t2));
}

// The Spring's tone setting as heard: in the HARMONIC body the second partial
// decays over 2^(−0.9(1 − t)) of the fundamental's time.
double springToneHeard(VoiceRig r)
{
    constexpr int kNote = 57;
    const auto ring = springRinging(r, kNote, 0.5);
    const double f = sig::noteHz(kNote);
    const double ratio = partialDecay(ring, 2.0 * f, 0.03, 0.3) / partialDecay(ring, f, 0.03, 0.3);
    return 1.0 + std::log2(ratio) / 0.9;
}

constexpr int kProbeNote = 81; // 880 Hz

// Cutoff in octaves (log2 Hz) of a state-variable low-pass without
// resonance, from the probe's gain.
double cutoffHeard(VoiceRig r)
{
    return std::log2(
        pl::test::lowPassCutoffFor(pl::test::filterGain(r, kProbeNote).left, sig::noteHz(kProbeNote), kRate));
}

// Resonance of a state-variable low-pass tuned to the probe: the gain at the
// cutoff is 1/k, and k = 2 − slope·resonance.
double resonanceHeard(VoiceRig r, double slope)
{
    return (2.0 - 1.0 / pl::test::filterGain(r, kProbeNote).left) / slope;
}

// Filter 1's drive as heard at a small level, where the saturator is
// straight and the drive stage's gain is 1.6·(1 + 7d²)/(1 + 1.6d).
double driveHeard(VoiceRig r)
{
    VoiceRig clean = r;
    unmodulated(clean);
    clean.set(pid::f1_drive, 0.0f);
    const double g = pl::test::toneOfNote(r, 45, sig::noteHz(45)).left /
                     pl::test::toneOfNote(clean, 45, sig::noteHz(45)).left;
    // 11.2·d² − 1.6·g·d + (1.6 − g) = 0
    return (1.6 * g + std::sqrt(2.56 * g * g - 44.8 * (1.6 - g))) / 22.4;
}

double panHeard(VoiceRig r)
{
    r.voice.setSpread(0.5f);
    const auto out = r.play(60, kSettle + 0.2);
    const auto from = (size_t)r.samples(kSettle);
    return pl::test::panOf(out, from);
}

// An LFO's rate in octaves (log2 Hz), from the zero crossings of its value.
double lfoRateHeard(VoiceRig r, int index)
{
    r.start(60);
    std::vector<float> values;
    r.render(r.samples(4.0), [&] { values.push_back(r.voice.lfoValue(index)); });
    return std::log2(
        pl::test::zeroCrossingFrequency(values.data(), (int)values.size(), kRate / VoiceRig::kStep));
}

// Seconds from `from` (index into track) until track first crosses `level`,
// interpolated between entries `dt` seconds apart.
double crossing(const std::vector<double>& track, size_t from, double level, double dt)
{
    const bool rising = track[from] < level;
    for (size_t i = from + 1; i < track.size(); ++i)
        if ((track[i] >= level) == rising)
        {
            const double frac = (level - track[i - 1]) / (track[i] - track[i - 1]);
            return ((double)(i - 1 - from) + frac) * dt;
        }
    return INFINITY;
}

// A 1500 Hz sine: a whole period every 32 samples, so one control step's RMS
// follows the amplitude without ripple.
void stepPeriodicSine(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_fine, (float)(1200.0 * std::log2(1500.0 / sig::noteHz(78))));
}

std::vector<double> stepLevels(const Stereo& out)
{
    std::vector<double> levels;
    for (size_t at = 0; at + VoiceRig::kStep <= out.left.size(); at += VoiceRig::kStep)
        levels.push_back(sig::rms(out.left, at, at + VoiceRig::kStep) * std::numbers::sqrt2);
    return levels;
}

constexpr double kStepSeconds = VoiceRig::kStep / (double)kRate;

// Amp attack time in octaves (log2 s): a straight attack passes half way at
// half its length.
double ampAttackHeard(VoiceRig r)
{
    const auto levels = stepLevels(r.play(78, 0.4));
    // The step's level is that of its middle; the attack began at the first sample.
    return std::log2(2.0 * (crossing(levels, 0, 0.5 * levels.back(), kStepSeconds) + 0.5 * kStepSeconds));
}

// Amp release time in octaves, from the level after the note-off.
double ampReleaseHeard(VoiceRig r)
{
    const auto held = r.play(78, 0.1);
    const double full = stepLevels(held).back();
    r.release();
    const auto levels = stepLevels(r.render(r.samples(0.5)));
    std::vector<double> track{full};
    track.insert(track.end(), levels.begin(), levels.end());
    return std::log2(2.0 * (crossing(track, 0, 0.5 * full, kStepSeconds) - 0.5 * kStepSeconds));
}

enum class Env
{
    Filter,
    Mod
};

double envelopeValue(const VoiceRig& r, Env which)
{
    return which == Env::Filter ? r.voice.filterEnvelope() : r.voice.modEnvelope();
}

// Attack time of the filter or mod envelope in octaves, from its value after each step.
double envelopeAttack(VoiceRig r, Env which)
{
    r.start(60);
    std::vector<double> track{0.0};
    r.render(r.samples(0.4), [&] { track.push_back(envelopeValue(r, which)); });
    return std::log2(2.0 * crossing(track, 0, 0.5, kStepSeconds));
}

double envelopeRelease(VoiceRig r, Env which)
{
    r.play(60, 0.1);
    r.release();
    std::vector<double> track{envelopeValue(r, which)};
    r.render(r.samples(0.6), [&] { track.push_back(envelopeValue(r, which)); });
    return std::log2(2.0 * crossing(track, 0, 0.5 * track.front(), kStepSeconds));
}

// How fast the voice's own geyser builds pressure after its note's eruption,
// in octaves of pressure per second.
double geyserGrowthHeard(VoiceRig r)
{
    r.start(60);
    r.render(r.samples(0.2));
    const double p1 = r.voice.geyserPressure();
    r.render(r.samples(0.4));
    const double p2 = r.voice.geyserPressure();
    return std::log2((p2 - p1) / 0.4);
}

double morphAShown(VoiceRig r)
{
    r.play(60, 0.01);
    return r.voice.morphA();
}
double morphBShown(VoiceRig r)
{
    r.play(60, 0.01);
    return r.voice.morphB();
}
double cutoff1Shown(VoiceRig r)
{
    r.play(60, 0.01);
    return std::log2(r.voice.cutoff1());
}

// --- patches ----------------------------------------------------------------

constexpr float kWarp = 0.2f;

void ringWarpA(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_wmode, 6.0f); // RING, with no oscillator B to ring against
    r.set(pid::a_warp, kWarp);
}
void ringWarpB(VoiceRig& r)
{
    // B rings against the sub an octave below: the products land at half and
    // one and a half times B's frequency, leaving B's own line to (1 − warp).
    sineVoiceB(r);
    r.set(pid::b_wmode, 6.0f);
    r.set(pid::b_warp, kWarp);
}
void unisonA(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_voices, 2.0f);
    r.set(pid::a_detune, 0.5f);
}
void unisonB(VoiceRig& r)
{
    sineVoiceB(r);
    r.set(pid::b_voices, 2.0f);
    r.set(pid::b_detune, 0.5f);
}
void subAlone(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_on, 0.0f);
    r.set(pid::sub_level, 0.5f);
}
void ringModulation(VoiceRig& r)
{
    sineVoiceB(r);
    r.set(pid::a_on, 1.0f);
    r.set(pid::b_semi, 7.0f);
    r.set(pid::ring_level, 0.25f);
}
void steamBand(VoiceRig& r)
{
    noiseVoice(r);
    r.set(pid::st_level, 1.0f);
    r.set(pid::st_focus, 1.0f);
    r.set(pid::st_tone, 1000.0f);
}
void springOverOscillator(VoiceRig& r)
{
    // No filter: the ladder saturates, and the mix must be read before anything nonlinear.
    r.set(pid::f1_on, 0.0f);
    r.set(pid::v_drift, 0.0f);
    r.set(pid::sp_on, 1.0f);
    r.set(pid::sp_mix, 0.25f);
}
// A HARMONIC body at full tone (every partial rings for the decay time),
// struck by quiet noise so that its output saturator stays straight.
void harmonicBody(VoiceRig& r)
{
    noiseVoice(r);
    r.set(pid::st_level, 0.2f);
    r.set(pid::sp_on, 1.0f);
    r.set(pid::sp_model, 7.0f);
    r.set(pid::sp_mix, 1.0f);
    r.set(pid::sp_tone, 1.0f);
    r.set(pid::sp_width, 0.0f);
    r.set(pid::sp_decay, 0.3f);
}
void ringingBody(VoiceRig& r)
{
    harmonicBody(r);
    r.set(pid::sp_decay, 0.7f);
}
void toneBody(VoiceRig& r)
{
    harmonicBody(r);
    r.set(pid::sp_decay, 0.4f);
    r.set(pid::sp_tone, 0.4f);
}
// The probe through filter 1 as a plain state-variable low-pass.
void lowPass1(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::f1_on, 1.0f);
    r.set(pid::f1_type, 1.0f); // LP 12
    r.set(pid::f1_reso, 0.0f);
    r.set(pid::f1_ktrk, 0.0f);
    r.set(pid::f1_cutoff, 1000.0f);
}
void resonant1(VoiceRig& r)
{
    lowPass1(r);
    r.set(pid::f1_cutoff, (float)sig::noteHz(kProbeNote));
    r.set(pid::f1_reso, 0.1f);
}
void driven1(VoiceRig& r)
{
    lowPass1(r);
    r.set(pid::f1_cutoff, 20000.0f);
    r.set(pid::a_level, 0.005f);
    r.set(pid::f1_drive, 0.2f);
}
void lowPass2(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::f2_on, 1.0f);
    r.set(pid::f2_type, 0.0f); // LP 12
    r.set(pid::f2_reso, 0.0f);
    r.set(pid::f2_cutoff, 1000.0f);
}
void resonant2(VoiceRig& r)
{
    lowPass2(r);
    r.set(pid::f2_cutoff, (float)sig::noteHz(kProbeNote));
    r.set(pid::f2_reso, 0.1f);
}
void keyTracked(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::f1_on, 1.0f);
    r.set(pid::f1_ktrk, 1.0f);
}
void lfos(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_on, 0.0f);
    r.set(pid::l1_rate, 2.0f);
    r.set(pid::l2_rate, 1.0f);
}
void ampAttack(VoiceRig& r)
{
    stepPeriodicSine(r);
    r.set(pid::amp_a, 0.05f);
}
void ampRelease(VoiceRig& r)
{
    stepPeriodicSine(r);
    r.set(pid::amp_r, 0.1f);
}
void envelopes(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::fe_a, 0.05f);
    r.set(pid::fe_r, 0.1f);
    r.set(pid::fe_s, 1.0f);
    r.set(pid::fe_curve, 0.0f);
    r.set(pid::me_a, 0.05f);
    r.set(pid::me_r, 0.1f);
    r.set(pid::me_s, 1.0f);
    r.set(pid::me_curve, 0.0f);
}
void noteGeyser(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::gy_on, 1.0f);
    r.set(pid::gy_trig, 2.0f); // NOTE: erupts at the start, then builds from empty
    r.set(pid::gy_burst, 0.05f);
    r.set(pid::gy_irreg, 0.0f);
    r.set(pid::gy_interval, 4.0f);
}
void spreadVoice(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::v_spread, 0.2f);
}
void defaults(VoiceRig&)
{
}
void bOn(VoiceRig& r)
{
    r.set(pid::b_on, 1.0f);
}
void steamAlone(VoiceRig& r)
{
    noiseVoice(r);
    r.set(pid::st_level, 1.0f);
}

// --- the destinations -------------------------------------------------------

struct DestinationCase
{
    const char* name;
    int destination;
    double x; // the summed modulation
    void (*patch)(VoiceRig&);
    double (*measure)(VoiceRig);
    double (*expected)(double unmodulated, double x);
    double tolerance;
};

void PrintTo(const DestinationCase& c, std::ostream* os)
{
    *os << c.name;
}

// Unmodulated settings the expectations start from.
constexpr double kLevelA = 0.8, kLevelB = 0.6, kSubLevel = 0.5, kSteamLevel = 1.0, kRing = 0.25;

double plusSemitones(double base, double semitones)
{
    return base + semitones;
}
double levelTo(double baseDb, double from, double to)
{
    return baseDb + dB(to / from);
}
double unit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// The per-voice part of the matrix table, with the measure that hears each use.
const DestinationCase kDestinations[] = {
    {"PitchMovesTheOscillators", mod::kPitch, 0.25, loadPlainSine, pitchHeard,
     [](double b, double x) { return plusSemitones(b, 12.0 * x); }, 0.01},
    {"PitchMovesTheSub", mod::kPitch, -0.2, subAlone, pitchHeard,
     [](double b, double x) { return plusSemitones(b, 12.0 * x); }, 0.01},
    {"PitchMovesTheKeyTrackedCutoff", mod::kPitch, 0.25, keyTracked, cutoff1Shown,
     [](double b, double x) { return b + 12.0 * x / 12.0; }, 1e-4},
    {"APitch", mod::kAPitch, 0.25, loadPlainSine, pitchHeard,
     [](double b, double x) { return plusSemitones(b, 24.0 * x); }, 0.01},
    {"BPitch", mod::kBPitch, -0.3, sineVoiceB, pitchHeard,
     [](double b, double x) { return plusSemitones(b, 24.0 * x); }, 0.01},
    {"AMorph", mod::kAMorph, 0.3, defaults, morphAShown, [](double b, double x) { return unit(b + x); },
     1e-6},
    {"AMorphClampsAtOne", mod::kAMorph, 0.9, defaults, morphAShown,
     [](double b, double x) { return unit(b + x); }, 1e-6},
    {"BMorph", mod::kBMorph, -0.3, bOn, morphBShown, [](double b, double x) { return unit(b + x); }, 1e-6},
    {"BMorphClampsAtZero", mod::kBMorph, -0.9, bOn, morphBShown,
     [](double b, double x) { return unit(b + x); }, 1e-6},
    {"AWarp", mod::kAWarp, 0.4, ringWarpA, [](VoiceRig r) { return componentHeard(r, 69, 440.0); },
     [](double b, double x) { return levelTo(b, 1.0 - kWarp, 1.0 - kWarp - x); }, 0.01},
    {"BWarp", mod::kBWarp, 0.4, ringWarpB, [](VoiceRig r) { return componentHeard(r, 69, 440.0); },
     [](double b, double x) { return levelTo(b, 1.0 - kWarp, 1.0 - kWarp - x); }, 0.01},
    {"ALevel", mod::kALevel, 0.3, loadPlainSine, levelHeard,
     [](double b, double x) { return levelTo(b, kLevelA, kLevelA + x); }, 0.01},
    {"ALevelClampsAtOneAndAHalf", mod::kALevel, 1.0, loadPlainSine, levelHeard,
     [](double b, double) { return levelTo(b, kLevelA, 1.5); }, 0.01},
    {"BLevel", mod::kBLevel, -0.3, sineVoiceB, levelHeard,
     [](double b, double x) { return levelTo(b, kLevelB, kLevelB + x); }, 0.01},
    {"ADetune", mod::kADetune, 0.2, unisonA, unisonSpacing,
     [](double b, double x) { return b * std::pow((0.5 + x) / 0.5, 2.0); }, 0.5},
    {"BDetune", mod::kBDetune, 0.3, unisonB, unisonSpacing,
     [](double b, double x) { return b * std::pow((0.5 + x) / 0.5, 2.0); }, 0.5},
    {"SubLevel", mod::kSubLevel, 0.25, subAlone, levelHeard,
     [](double b, double x) { return levelTo(b, kSubLevel, kSubLevel + x); }, 0.01},
    {"SubLevelClampsAtOneAndAHalf", mod::kSubLevel, 1.2, subAlone, levelHeard,
     [](double b, double) { return levelTo(b, kSubLevel, 1.5); }, 0.01},
    {"SteamLevel", mod::kSteamLevel, -0.5, steamAlone, levelHeard,
     [](double b, double x) { return levelTo(b, kSteamLevel, kSteamLevel + x); }, 0.01},
    {"SteamTone", mod::kSteamTone, 0.25, steamBand, noiseBandHeard,
     [](double b, double x) { return b + 4.0 * x; }, 0.02},
    {"RingLevel", mod::kRingLevel, 0.25, ringModulation,
     [](VoiceRig r) { return componentHeard(r, 69, 440.0 * (1.0 + std::exp2(7.0 / 12.0))); },
     [](double b, double x) { return levelTo(b, kRing, kRing + x); }, 0.01},
    {"RingLevelClampsAtOneAndAHalf", mod::kRingLevel, 1.5, ringModulation,
     [](VoiceRig r) { return componentHeard(r, 69, 440.0 * (1.0 + std::exp2(7.0 / 12.0))); },
     [](double b, double) { return levelTo(b, kRing, 1.5); }, 0.01},
    {"SpringMix", mod::kSpringMix, 0.5, springOverOscillator, springMixHeard,
     [](double b, double x) { return unit(b + x); }, 1e-3},
    {"SpringMixClampsAtOne", mod::kSpringMix, 1.0, springOverOscillator, springMixHeard,
     [](double b, double x) { return unit(b + x); }, 1e-3},
    {"SpringTune", mod::kSpringTune, 0.25, ringingBody, springPitchHeard,
     [](double b, double x) { return plusSemitones(b, 24.0 * x); }, 0.05},
    {"SpringDecay", mod::kSpringDecay, 0.2, harmonicBody, springDecayHeard,
     [](double b, double x) { return unit(b + x); }, 0.02},
    {"SpringDecayClampsAtZero", mod::kSpringDecay, -0.5, harmonicBody, springDecayHeard,
     [](double b, double x) { return unit(b + x); }, 0.02},
    {"SpringTone", mod::kSpringTone, 0.3, toneBody, springToneHeard,
     [](double b, double x) { return unit(b + x); }, 0.03},
    {"Cutoff1", mod::kCutoff1, 0.125, lowPass1, cutoffHeard, [](double b, double x) { return b + 8.0 * x; },
     0.01},
    {"Cutoff1Shown", mod::kCutoff1, -0.2, defaults, cutoff1Shown,
     [](double b, double x) { return b + 8.0 * x; }, 1e-4},
    {"Reso1", mod::kReso1, 0.4, resonant1, [](VoiceRig r) { return resonanceHeard(r, 1.96); },
     [](double b, double x) { return unit(b + x); }, 0.005},
    {"Reso1ClampsAtOne", mod::kReso1, 1.2, resonant1, [](VoiceRig r) { return resonanceHeard(r, 1.96); },
     [](double b, double x) { return unit(b + x); }, 0.005},
    {"Drive", mod::kDrive, 0.3, driven1, driveHeard, [](double b, double x) { return unit(b + x); }, 0.01},
    {"DriveClampsAtOne", mod::kDrive, 1.0, driven1, driveHeard,
     [](double b, double x) { return unit(b + x); }, 0.01},
    {"Cutoff2", mod::kCutoff2, -0.125, lowPass2, cutoffHeard, [](double b, double x) { return b + 8.0 * x; },
     0.01},
    {"Reso2", mod::kReso2, 0.5, resonant2, [](VoiceRig r) { return resonanceHeard(r, 1.94); },
     [](double b, double x) { return unit(b + x); }, 0.005},
    {"Amp", mod::kAmp, 0.5, loadPlainSine, levelHeard,
     [](double b, double x) { return b + dB(std::clamp(1.0 + x, 0.0, 2.0)); }, 0.01},
    {"AmpClampsAtTwice", mod::kAmp, 1.5, loadPlainSine, levelHeard,
     [](double b, double x) { return b + dB(std::clamp(1.0 + x, 0.0, 2.0)); }, 0.01},
    {"Pan", mod::kPan, 0.4, spreadVoice, panHeard,
     [](double b, double x) { return std::clamp(b + x, -1.0, 1.0); }, 0.002},
    {"PanClampsAtTheRight", mod::kPan, 1.5, spreadVoice, panHeard,
     [](double b, double x) { return std::clamp(b + x, -1.0, 1.0); }, 0.002},
    {"Lfo1Rate", mod::kLfo1Rate, 0.25, lfos, [](VoiceRig r) { return lfoRateHeard(r, 0); },
     [](double b, double x) { return b + 4.0 * x; }, 0.01},
    {"Lfo2Rate", mod::kLfo2Rate, 0.25, lfos, [](VoiceRig r) { return lfoRateHeard(r, 1); },
     [](double b, double x) { return b + 4.0 * x; }, 0.01},
    {"AttackOfTheAmp", mod::kAttack, 1.0 / 3.0, ampAttack, ampAttackHeard,
     [](double b, double x) { return b + 3.0 * x; }, 0.01},
    {"AttackOfTheFilterEnvelope", mod::kAttack, -1.0 / 3.0, envelopes,
     [](VoiceRig r) { return envelopeAttack(r, Env::Filter); },
     [](double b, double x) { return b + 3.0 * x; }, 0.01},
    {"AttackLeavesTheModEnvelope", mod::kAttack, 1.0 / 3.0, envelopes,
     [](VoiceRig r) { return envelopeAttack(r, Env::Mod); }, [](double b, double) { return b; }, 1e-9},
    {"ReleaseOfTheAmp", mod::kRelease, 1.0 / 3.0, ampRelease, ampReleaseHeard,
     [](double b, double x) { return b + 3.0 * x; }, 0.01},
    {"ReleaseOfTheFilterEnvelope", mod::kRelease, -1.0 / 3.0, envelopes,
     [](VoiceRig r) { return envelopeRelease(r, Env::Filter); },
     [](double b, double x) { return b + 3.0 * x; }, 0.01},
    {"ReleaseLeavesTheModEnvelope", mod::kRelease, 1.0 / 3.0, envelopes,
     [](VoiceRig r) { return envelopeRelease(r, Env::Mod); }, [](double b, double) { return b; }, 1e-9},
    {"GeyserRate", mod::kGeyserRate, 0.25, noteGeyser, geyserGrowthHeard,
     [](double b, double x) { return b + 2.0 * x; }, 1e-3},
};

class MatrixDestination : public ::testing::TestWithParam<DestinationCase>
{
};

TEST_P(MatrixDestination, MovesWhatItDrivesByTheStatedAmount)
{
    const auto& c = GetParam();
    VoiceRig rig(kRate);
    c.patch(rig);
    modulate(rig, c.destination, 0.0);
    const double before = c.measure(rig);
    modulate(rig, c.destination, c.x);
    const double after = c.measure(rig);
    EXPECT_NEAR(after, c.expected(before, c.x), c.tolerance) << "unmodulated " << before;
}

INSTANTIATE_TEST_SUITE_P(Voice, MatrixDestination, ::testing::ValuesIn(kDestinations),
                         [](const auto& info) { return std::string(info.param.name); });

// Every per-voice destination appears in the table above.
TEST(MatrixDestinations, EveryPerVoiceDestinationIsMeasured)
{
    for (int d = 1; d < mod::kNumVoiceDestinations; ++d)
        EXPECT_TRUE(std::any_of(std::begin(kDestinations), std::end(kDestinations),
                                [d](const DestinationCase& c) { return c.destination == d; }))
            << "destination " << d;
}

TEST(MatrixDestinations, AmpAtMinusOneOrBelowSilencesTheVoice)
{
    for (const double x : {-1.0, -1.5})
    {
        VoiceRig rig(kRate);
        loadPlainSine(rig);
        modulate(rig, mod::kAmp, x);
        const auto out = rig.play(60, 0.1);
        EXPECT_EQ(sig::peak(out.left), 0.0) << x;
        EXPECT_EQ(sig::peak(out.right), 0.0) << x;
    }
}

// --- destinations that offset a parameter -----------------------------------

// Every source of sound and both filters at work, so that any parameter is heard.
void everythingOn(VoiceRig& r)
{
    r.set(pid::a_wmode, 3.0f); // MIRROR
    r.set(pid::a_warp, 0.2f);
    r.set(pid::b_on, 1.0f);
    r.set(pid::b_wmode, 1.0f); // BEND
    r.set(pid::b_warp, 0.5f);
    r.set(pid::b_voices, 3.0f);
    r.set(pid::a_voices, 3.0f);
    r.set(pid::sub_level, 0.3f);
    r.set(pid::ring_level, 0.3f);
    r.set(pid::st_on, 1.0f);
    r.set(pid::st_focus, 0.4f);
    r.set(pid::sp_on, 1.0f);
    r.set(pid::sp_model, 2.0f);
    r.set(pid::f1_type, 1.0f);
    r.set(pid::f1_cutoff, 3000.0f);
    r.set(pid::f1_drive, 0.1f);
    r.set(pid::f2_on, 1.0f);
    r.set(pid::f2_route, 1.0f);
    r.set(pid::f2_type, 1.0f);
    r.set(pid::f2_cutoff, 800.0f);
}

struct OffsetCase
{
    const char* name;
    int destination;
    int param;
    float base;
    float x;
    float lowest, highest; // the clamp of the sum
};

void PrintTo(const OffsetCase& c, std::ostream* os)
{
    *os << c.name;
}

const OffsetCase kOffsets[] = {
    {"AMorph", mod::kAMorph, pid::a_morph, 0.4f, 0.9f, 0.0f, 1.0f},
    {"BMorph", mod::kBMorph, pid::b_morph, 0.6f, -0.8f, 0.0f, 1.0f},
    {"AWarp", mod::kAWarp, pid::a_warp, 0.2f, 0.5f, 0.0f, 1.0f},
    {"BWarp", mod::kBWarp, pid::b_warp, 0.5f, 0.9f, 0.0f, 1.0f},
    {"ALevel", mod::kALevel, pid::a_level, 0.8f, 1.0f, 0.0f, 1.5f},
    {"BLevel", mod::kBLevel, pid::b_level, 0.6f, -0.8f, 0.0f, 1.5f},
    {"ADetune", mod::kADetune, pid::a_detune, 0.25f, 0.5f, 0.0f, 1.0f},
    {"BDetune", mod::kBDetune, pid::b_detune, 0.25f, 1.0f, 0.0f, 1.0f},
    {"SubLevel", mod::kSubLevel, pid::sub_level, 0.3f, 1.5f, 0.0f, 1.5f},
    {"SteamLevel", mod::kSteamLevel, pid::st_level, 0.3f, 0.4f, 0.0f, 1.5f},
    {"RingLevel", mod::kRingLevel, pid::ring_level, 0.3f, -0.5f, 0.0f, 1.5f},
    {"SpringMix", mod::kSpringMix, pid::sp_mix, 0.5f, 0.8f, 0.0f, 1.0f},
    {"SpringDecay", mod::kSpringDecay, pid::sp_decay, 0.5f, -0.3f, 0.0f, 1.0f},
    {"SpringTone", mod::kSpringTone, pid::sp_tone, 0.6f, 0.6f, 0.0f, 1.0f},
    {"Reso1", mod::kReso1, pid::f1_reso, 0.1f, 0.5f, 0.0f, 1.0f},
    {"Drive", mod::kDrive, pid::f1_drive, 0.1f, 1.2f, 0.0f, 1.0f},
    {"Reso2", mod::kReso2, pid::f2_reso, 0.1f, 1.2f, 0.0f, 1.0f},
};

class MatrixOffset : public ::testing::TestWithParam<OffsetCase>
{
};

// Modulation that adds to a parameter sounds exactly like the parameter moved
// by the same amount, clamped to the destination's range.
TEST_P(MatrixOffset, SoundsLikeTheParameterMovedWithinItsClamp)
{
    const auto& c = GetParam();
    VoiceRig modulated(kRate);
    everythingOn(modulated);
    modulated.set(c.param, c.base);
    VoiceRig plain = modulated, moved = modulated;
    modulate(modulated, c.destination, c.x);
    moved.set(c.param, std::clamp(c.base + c.x, c.lowest, c.highest));

    const auto a = modulated.play(57, 0.15), b = moved.play(57, 0.15), unmoved = plain.play(57, 0.15);
    double difference = 0.0, change = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        difference = std::max(
            {difference, (double)std::abs(a.left[i] - b.left[i]), (double)std::abs(a.right[i] - b.right[i])});
        change = std::max(change, (double)std::abs(a.left[i] - unmoved.left[i]));
    }
    const double scale = sig::peak(a.left);
    EXPECT_LE(difference, 1e-6 * scale);
    EXPECT_GT(change, 1e-3 * scale) << "the parameter is not heard in this patch";
}

INSTANTIATE_TEST_SUITE_P(Voice, MatrixOffset, ::testing::ValuesIn(kOffsets),
                         [](const auto& info) { return std::string(info.param.name); });

// Destinations beyond the voice's belong to the effects: a voice ignores them.
TEST(MatrixDestinations, EffectDestinationsLeaveTheVoiceAlone)
{
    VoiceRig plain(kRate);
    everythingOn(plain);
    VoiceRig routed = plain;
    routed.set(pid::macro1, 1.0f);
    for (int d = mod::kFxDrive; d < mod::kNumDestinations; ++d)
        routed.route(d - mod::kFxDrive, mod::kMacro1, d, 1.0f);
    const auto a = plain.play(60, 0.1), b = routed.play(60, 0.1);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

// --- the sources ------------------------------------------------------------

struct SourceCase
{
    const char* name;
    int source;
    int note;
    float velocity;
    void (*setUp)(VoiceRig&); // before the note
    // The value the source should have had when the last step evaluated the
    // matrix; ampBefore is the amp envelope before that step.
    double (*value)(const VoiceRig&, double ampBefore);
};

void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int kSourceSteps = 12;

void nothing(VoiceRig&)
{
}
void envelopesRising(VoiceRig& r)
{
    // Different lengths, so that no envelope can stand in for another.
    r.set(pid::amp_a, 0.05f);
    r.set(pid::fe_a, 0.02f);
    r.set(pid::me_a, 0.03f);
    r.set(pid::me_vel, 0.5f);
}
void globalLfos(VoiceRig& r)
{
    r.set(pid::l1_mode, 2.0f);
    r.set(pid::l2_mode, 2.0f);
    r.context.globalLfo1 = 0.37f;
    r.context.globalLfo2 = -0.61f;
}
void voiceLfos(VoiceRig& r)
{
    r.set(pid::l1_mode, 0.0f);
    r.set(pid::l2_mode, 1.0f);
    r.set(pid::l1_phase, 0.2f);
    r.context.globalLfo1 = 0.37f;
    r.context.globalLfo2 = -0.61f;
}
void sharedGeyser(VoiceRig& r)
{
    r.context.geyserOutput = 0.8f;
    r.context.geyserPressure = 0.45f;
}
void ownGeyser(VoiceRig& r, int mode)
{
    sharedGeyser(r);
    r.set(pid::gy_on, 1.0f);
    r.set(pid::gy_trig, (float)mode);
}
void controllers(VoiceRig& r)
{
    r.context.modWheel = 0.6f;
    r.context.aftertouch = 0.3f;
    r.context.pitchBend = -0.4f;
}
void macros(VoiceRig& r)
{
    for (int m = 0; m < pl::kNumMacros; ++m)
        r.set(pid::macro1 + m, 0.05f + 0.09f * (float)m);
}

// The first draw of the voice's generator: a note's random value.
double firstDraw()
{
    pl::dsp::Rng rng(VoiceRig::kDefaultSeed);
    return rng.bipolar();
}

const SourceCase kSources[] = {
    {"GlobalLfo1", mod::kLfo1, 60, 1.0f, globalLfos, [](const VoiceRig&, double) { return 0.37; }},
    {"GlobalLfo2", mod::kLfo2, 60, 1.0f, globalLfos, [](const VoiceRig&, double) { return -0.61; }},
    {"VoiceLfo1", mod::kLfo1, 60, 1.0f, voiceLfos,
     [](const VoiceRig& r, double) { return (double)r.voice.lfoValue(0); }},
    {"VoiceLfo2", mod::kLfo2, 60, 1.0f, voiceLfos,
     [](const VoiceRig& r, double) { return (double)r.voice.lfoValue(1); }},
    {"FilterEnvelope", mod::kFilterEnv, 60, 1.0f, envelopesRising,
     [](const VoiceRig& r, double) { return (double)r.voice.filterEnvelope(); }},
    {"AmpEnvelope", mod::kAmpEnv, 60, 1.0f, envelopesRising,
     [](const VoiceRig&, double before) { return before; }},
    {"ModEnvelopeScaledByVelocity", mod::kModEnv, 60, 0.6f, envelopesRising,
     [](const VoiceRig& r, double) { return r.voice.modEnvelope() * (1.0 - 0.5 + 0.5 * 0.6); }},
    {"SharedGeyser", mod::kGeyser, 60, 1.0f, sharedGeyser, [](const VoiceRig&, double) { return 0.8; }},
    {"SharedPressure", mod::kPressure, 60, 1.0f, sharedGeyser, [](const VoiceRig&, double) { return 0.45; }},
    {"OwnGeyser", mod::kGeyser, 60, 1.0f, [](VoiceRig& r) { ownGeyser(r, 2); },
     [](const VoiceRig& r, double) { return (double)r.voice.geyserOutput(); }},
    {"OwnPressure", mod::kPressure, 60, 1.0f, [](VoiceRig& r) { ownGeyser(r, 1); },
     [](const VoiceRig& r, double) { return (double)r.voice.geyserPressure(); }},
    {"Velocity", mod::kVelocity, 60, 0.7f, nothing, [](const VoiceRig&, double) { return 0.7; }},
    {"NoteAboveMiddleC", mod::kNote, 84, 1.0f, nothing, [](const VoiceRig&, double) { return 0.5; }},
    {"NoteClampsLow", mod::kNote, 0, 1.0f, nothing, [](const VoiceRig&, double) { return -1.0; }},
    {"NoteClampsHigh", mod::kNote, 127, 1.0f, nothing, [](const VoiceRig&, double) { return 1.0; }},
    {"ModWheel", mod::kModWheel, 60, 1.0f, controllers, [](const VoiceRig&, double) { return 0.6; }},
    {"ChannelAftertouchAbovePoly", mod::kAftertouch, 60, 1.0f,
     [](VoiceRig& r)
     {
         controllers(r);
         r.context.aftertouch = 0.8f;
     },
     [](const VoiceRig&, double) { return 0.8; }},
    {"PolyAftertouchAboveChannel", mod::kAftertouch, 60, 1.0f, controllers,
     [](const VoiceRig&, double) { return 0.55; }},
    {"PitchBend", mod::kPitchBend, 60, 1.0f, controllers, [](const VoiceRig&, double) { return -0.4; }},
    {"Random", mod::kRandom, 60, 1.0f, nothing, [](const VoiceRig&, double) { return firstDraw(); }},
    {"Macro1", mod::kMacro1, 60, 1.0f, macros, [](const VoiceRig&, double) { return 0.05; }},
    {"Macro4", mod::kMacro1 + 3, 60, 1.0f, macros, [](const VoiceRig&, double) { return 0.05 + 0.09 * 3; }},
    {"Macro10", mod::kMacro1 + 9, 60, 1.0f, macros, [](const VoiceRig&, double) { return 0.05 + 0.09 * 9; }},
};

class MatrixSource : public ::testing::TestWithParam<SourceCase>
{
protected:
    // Plays the case's note for a few steps with `route` applied and returns
    // the summed A MORPH modulation against what the source should give.
    std::pair<double, double> evaluate(void (*route)(VoiceRig&, int source))
    {
        const auto& c = GetParam();
        VoiceRig rig(kRate);
        c.setUp(rig);
        route(rig, c.source);
        rig.start(c.note, c.velocity);
        rig.voice.setPolyAftertouch(0.55f);
        rig.render((kSourceSteps - 1) * VoiceRig::kStep);
        const double ampBefore = rig.voice.ampEnvelope();
        rig.render(VoiceRig::kStep);
        return {rig.voice.modulation(mod::kAMorph), c.value(rig, ampBefore)};
    }
};

constexpr float kAmount = -0.7f;

TEST_P(MatrixSource, ReadsItsValue)
{
    const auto [got, value] =
        evaluate([](VoiceRig& r, int source) { r.route(0, source, mod::kAMorph, kAmount); });
    EXPECT_GT(std::abs(value), 0.01) << "a source at 0 would prove nothing";
    EXPECT_NEAR(got, kAmount * value, 1e-6);
}

TEST_P(MatrixSource, ScalesAnotherSourceAsVia)
{
    const auto [got, value] = evaluate(
        [](VoiceRig& r, int source)
        {
            r.set(pid::macro2, 0.5f);
            r.route(0, mod::kMacro1 + 1, mod::kAMorph, kAmount, source);
        });
    const double macro2 = GetParam().source == mod::kMacro1 + 1 ? value : 0.5;
    EXPECT_NEAR(got, kAmount * macro2 * value, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Voice, MatrixSource, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixSources, SlotsOntoOneDestinationAddUp)
{
    VoiceRig rig(kRate);
    rig.context.modWheel = 0.5f;
    rig.set(pid::macro3, 0.25f);
    rig.route(2, mod::kModWheel, mod::kCutoff2, 0.4f);
    rig.route(7, mod::kMacro1 + 2, mod::kCutoff2, -0.6f, mod::kVelocity);
    rig.route(11, mod::kNone, mod::kCutoff2, 1.0f, mod::kModWheel); // no source: nothing, whatever the via
    rig.play(60, 0.01, 0.8f);
    EXPECT_NEAR(rig.voice.modulation(mod::kCutoff2), 0.4 * 0.5 - 0.6 * 0.25 * 0.8, 1e-6);
}

} // namespace
