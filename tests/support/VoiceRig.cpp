#include "support/VoiceRig.h"

#include "dsp/modulators/Lfo.h"

namespace pl::test
{
namespace
{
constexpr double kBpm = 120.0; // the engine's tempo when the host has none
} // namespace

// The defaults must be in the snapshot before refreshContext(), which derives the matrix slots,
// macros, LFO rates and geyser settings from it.
VoiceRig::VoiceRig(float sampleRate, std::uint32_t seed) : rate(sampleRate)
{
    const auto& table = pl::params();
    for (int i = 0; i < kNumParams; ++i)
        params[i] = table[(size_t)i].defaultValue;
    voice.prepare(sampleRate, seed);
    refreshContext();
}

VoiceRig::VoiceRig(const VoiceRig& other)
    : params(other.params), context(other.context), voice(other.voice), rate(other.rate), serial(other.serial)
{
    // The copied context still holds the address of other's snapshot; left so, this rig would read
    // the other's parameters, or freed memory once that rig is gone.
    context.snapshot = &params;
}

VoiceRig& VoiceRig::operator=(const VoiceRig& other)
{
    params = other.params;
    context = other.context;
    voice = other.voice;
    rate = other.rate;
    serial = other.serial;
    // Must follow the context assignment, which overwrites the pointer.
    context.snapshot = &params;
    return *this;
}

// Writes the snapshot only; the matrix sees the slot at the next refreshContext(), through
// loadSlots().
void VoiceRig::route(int slot, int source, int destination, float amount, int via) noexcept
{
    params[pid::modSlotSource(slot)] = (float)source;
    params[pid::modSlotVia(slot)] = (float)via;
    params[pid::modSlotDest(slot)] = (float)destination;
    params[pid::modSlotAmount(slot)] = amount;
}

// Overwrites only the fields set here, so controllers and other context values a test has set
// survive. Switches are stored as floats and count as on above 0.5.
void VoiceRig::refreshContext() noexcept
{
    context.snapshot = &params;
    context.loadSlots(params);
    for (int m = 0; m < kNumMacros; ++m)
        context.macros[(size_t)m] = params[pid::macro1 + m];
    context.lfo1Rate =
        dsp::Lfo::rateHz(params[pid::l1_sync] > 0.5f, params[pid::l1_div], params[pid::l1_rate], kBpm);
    context.lfo2Rate =
        dsp::Lfo::rateHz(params[pid::l2_sync] > 0.5f, params[pid::l2_div], params[pid::l2_rate], kBpm);
    context.geyser = dsp::Geyser::Settings::fromSnapshot(params, kBpm);
    context.geyserPerVoice = params[pid::gy_on] > 0.5f && dsp::Geyser::runsPerVoice(context.geyser.mode);
}

void VoiceRig::start(int note, float velocity, bool hardStart, float glideFrom, float glideTime)
{
    refreshContext();
    voice.start(note, (float)note, velocity, ++serial, context, glideFrom, glideTime, hardStart);
}

// The note is still held when this returns; a test that wants the tail calls release() and renders
// again.
Stereo VoiceRig::play(int note, double seconds, float velocity)
{
    start(note, velocity);
    return render(samples(seconds));
}

Stereo VoiceRig::render(int samples)
{
    // Shares the loop of the template overload with a callback that does nothing. Its buffers
    // start at zero, so whatever follows the voice's end is silence.
    return render(samples, [] {});
}

void VoiceRig::renderInto(float* left, float* right, int samples) noexcept
{
    // The last step takes the remainder, so nothing is written past `samples`.
    for (int at = 0; at < samples && voice.isActive(); at += kStep)
        step(left + at, right + at, std::min(kStep, samples - at));
}

void VoiceRig::step(float* left, float* right, int n) noexcept
{
    refreshContext();
    voice.render(context, n, left, right);
    context.eruptionRequest = false; // a request lasts one step
}

// Changes just these parameters, so the snapshot should hold the defaults beforehand; other
// settings left over from a test would still colour the tone.
void loadPlainSine(Snapshot& p)
{
    p[pid::a_morph] = 0.0f; // the first frame of the first table is a sine
    p[pid::a_detune] = 0.0f;
    p[pid::v_drift] = 0.0f;
    p[pid::f1_on] = 0.0f;
    p[pid::amp_s] = 1.0f;
    p[pid::amp_curve] = 0.0f;
}

void loadHeavyPatch(Snapshot& p)
{
    namespace mod = dsp::mod;
    p[pid::a_voices] = 8.0f;
    p[pid::a_wmode] = 1.0f; // BEND
    p[pid::a_warp] = 0.4f;
    p[pid::b_on] = 1.0f;
    p[pid::b_wave] = 5.0f;
    p[pid::b_voices] = 8.0f;
    p[pid::b_wmode] = 5.0f; // FM, from the sub
    p[pid::b_warp] = 0.3f;
    p[pid::b_semi] = 7.0f;
    p[pid::sub_level] = 0.4f;
    p[pid::sub_wave] = 3.0f;
    p[pid::ring_level] = 0.3f;
    p[pid::st_on] = 1.0f;
    p[pid::st_focus] = 0.5f;
    p[pid::st_crackle] = 0.6f;
    p[pid::st_bubbles] = 0.7f;
    p[pid::sp_on] = 1.0f;
    p[pid::sp_model] = 2.0f; // BELL
    p[pid::f1_type] = 0.0f;  // LP 24
    p[pid::f1_cutoff] = 2500.0f;
    p[pid::f1_reso] = 0.4f;
    p[pid::f1_drive] = 0.3f;
    p[pid::f1_env] = 0.4f;
    p[pid::f1_spread] = 0.3f;
    p[pid::f2_on] = 1.0f;
    p[pid::f2_route] = 1.0f; // PARALLEL
    p[pid::f2_type] = 1.0f;  // BP 12
    p[pid::f2_cutoff] = 1200.0f;
    p[pid::me_loop] = 1.0f;
    p[pid::gy_on] = 1.0f;
    p[pid::gy_trig] = 1.0f;  // AUTO VOICE: a geyser in every voice
    p[pid::l1_shape] = 5.0f; // S&H
    p[pid::l2_mode] = 0.0f;  // NOTE

    // Every slot busy, each source and most destinations at least once.
    for (int s = 0; s < kNumModSlots; ++s)
    {
        // Adding 1 keeps index 0 out, and the modulo wraps back to 1 instead of running past the
        // last index. Destinations advance by two per slot, every third slot gets the mod wheel as
        // via, and amounts climb from 0.05 by 0.01 a slot.
        p[pid::modSlotSource(s)] = (float)(1 + s % (mod::kNumSources - 1));
        p[pid::modSlotVia(s)] = (float)(s % 3 == 0 ? mod::kModWheel : mod::kNone);
        p[pid::modSlotDest(s)] = (float)(1 + (2 * s) % (mod::kNumVoiceDestinations - 1));
        p[pid::modSlotAmount(s)] = 0.05f + 0.01f * (float)s;
    }
}

} // namespace pl::test
