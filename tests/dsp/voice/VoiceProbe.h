#pragma once

// The voice as its own measuring instrument: a note's steady tone, heard per
// channel, and the gain the voice's filters give it.

#include "support/Measure.h"
#include "support/Signal.h"
#include "support/VoiceRig.h"

#include <cmath>
#include <numbers>

namespace pl::test
{

struct StereoAmplitude
{
    double left = 0.0, right = 0.0;
};

// Past the attack and the first steps' ramps.
inline constexpr double kProbeSettle = 0.05;

// Amplitude of the component at hz in each channel of a note, measured over
// 0.25 s once it has settled.
inline StereoAmplitude toneOfNote(VoiceRig rig, int note, double hz, float velocity = 1.0f)
{
    const auto out = rig.play(note, kProbeSettle + 0.25, velocity);
    const int from = rig.samples(kProbeSettle), n = (int)out.left.size() - from;
    return {toneAmplitude(out.left.data() + from, n, hz, rig.sampleRate()),
            toneAmplitude(out.right.data() + from, n, hz, rig.sampleRate())};
}

// The gain of each channel at the note's own frequency through the voice's
// filters, against the same voice with both filters off. The voice should
// play a plain sine in tune (loadPlainSine).
inline StereoAmplitude filterGain(const VoiceRig& rig, int note, float velocity = 1.0f)
{
    VoiceRig open = rig;
    open.set(pid::f1_on, 0.0f);
    open.set(pid::f2_on, 0.0f);
    const double hz = sig::noteHz(note);
    const auto through = toneOfNote(rig, note, hz, velocity), around = toneOfNote(open, note, hz, velocity);
    return {through.left / around.left, through.right / around.right};
}

// Pan position from the channel balance after `from`: the pan law puts the
// right/left ratio at tan((p + 1)·π/4).
inline double panOf(const Stereo& out, std::size_t from)
{
    return std::atan2(sig::rms(out.right, from), sig::rms(out.left, from)) * 4.0 / std::numbers::pi - 1.0;
}

} // namespace pl::test

// What every voice test names: the matrix's sources and destinations, the
// parameter ids, the signal helpers, the rig and the rate the rig runs at.
// A test file takes them with `using namespace pl::test::voice_tests;`.
namespace pl::test::voice_tests
{

namespace mod = pl::dsp::mod;
namespace pid = pl::pid;
namespace sig = pl::test::sig;
using pl::test::loadPlainSine;
using pl::test::Stereo;
using pl::test::VoiceRig;

inline constexpr float kRate = 48000.0f;

} // namespace pl::test::voice_tests
