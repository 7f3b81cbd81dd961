// The engine's block rendering: requests, sample-accurate MIDI, control steps
// at the internal rate, decimation, silence detection and display values.

#include "dsp/engine/Engine.h"

#include "dsp/core/Control.h"
#include "dsp/oscillators/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace pl::dsp
{
namespace
{

// Time constant of the controller smoother: a jump is about 63% done after 6 ms and 95% done after
// 18 ms.
constexpr float kControllerSmoothingSeconds = 0.006f;
constexpr double kSleepAfterSeconds = 1.5;
// About -100 dB relative to full scale, compared with the peak after the effects.
constexpr float kSilenceThreshold = 0.00001f;
// Applied once per block, not per second, so the meters fall faster with small blocks. From 1.0,
// ten silent blocks leave about 0.43.
constexpr float kPeakFall = 0.92f;
constexpr int kMixMargin = 64;
constexpr std::uint32_t kVoiceSeedBase = 1374496523u;
// Voice i is seeded with base - i * stride in unsigned arithmetic, which wraps modulo 2^32: voice
// 1 gets 4028932284. The stride is odd, so no two voices share a seed.
constexpr std::uint32_t kVoiceSeedStride = 1640531535u;

} // namespace

void Engine::prepare(double newSampleRate, int maxBlockSize, bool highQuality)
{
    // The wavetables are built here, off the audio thread, if nobody asked yet.
    WavetableBank::get();

    // Zero, negative and NaN rates all fail this test and become 48 kHz. isPreparedFor repeats
    // this rule and the minimum block of 16, so the three must change together.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    factor = oversamplingFor(sampleRate, highQuality);
    internalRate = sampleRate * factor;
    maxBlock = std::max(maxBlockSize, 16);

    for (int i = 0; i < kNumVoices; ++i)
    {
        voices[(size_t)i].prepare((float)internalRate, kVoiceSeedBase - (std::uint32_t)i * kVoiceSeedStride);
        voices[(size_t)i].setUserWaves(&userWaves);
    }

    // process() clamps its block to maxBlock, so the mix never outgrows this size. A block of 512
    // at factor 2 needs 1024 samples and gets 1088.
    mixL.assign((size_t)(maxBlock * factor + kMixMargin), 0.0f);
    mixR.assign((size_t)(maxBlock * factor + kMixMargin), 0.0f);
    decimatorL.reset();
    decimatorR.reset();
    effects.prepare(sampleRate, maxBlock);

    globalLfo1.reset();
    globalLfo2.reset();
    geyser.reset();
    // Assigned in place because the arpeggiator driver holds a reference to this generator. A
    // fresh one makes a prepared engine repeat the same random sequence.
    rng = Rng();
    ctx = StepContext{};
    bendTarget = wheelTarget = aftertouchTarget = 0.0f;
    macroTargets = {};
    eruptionPending = false;

    // The count of notes started picks each note's place in the unison
    // spread: it starts again, so that a prepared engine plays as a new one.
    noteCounter = 0;
    keyDown = {};
    sustained = {};
    heldByHold = {};
    keyVelocity = {};
    sustainPedal = false;
    // Taken over directly rather than through applyHold: the keys were just cleared, so there is
    // nothing to latch or let go.
    holdOn = hold.load(std::memory_order_relaxed);
    monoStack.clear();
    // Room for one entry per MIDI note, reserved here so that the audio thread need not allocate.
    monoStack.reserve(kNumNotes);
    hasLastPitch = false;

    arp.reset(sampleRate);

    beatPosition = 0.0;
    silentSamples = 0;
    asleep = false;
    prepared = true;
}

int Engine::activeVoiceCount() const noexcept
{
    return (int)std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.isActive(); });
}

// Works out what stays fixed for the block. The context keeps a pointer to the caller's snapshot,
// which publish() reads again at the end, so the snapshot must outlive the whole process() call.
void Engine::beginBlock(const Snapshot& snapshot, const HostInfo& host) noexcept
{
    const double bpm = host.tempo();
    ctx.snapshot = &snapshot;
    ctx.lfo1Rate =
        Lfo::rateHz(on(snapshot[pid::l1_sync]), snapshot[pid::l1_div], snapshot[pid::l1_rate], bpm);
    ctx.lfo2Rate =
        Lfo::rateHz(on(snapshot[pid::l2_sync]), snapshot[pid::l2_div], snapshot[pid::l2_rate], bpm);
    ctx.geyser = Geyser::Settings::fromSnapshot(snapshot, bpm);
    ctx.geyserPerVoice = on(snapshot[pid::gy_on]) && Geyser::runsPerVoice(ctx.geyser.mode);
    ctx.loadSlots(snapshot);
    for (int k = 0; k < kNumMacros; ++k)
        macroTargets[(size_t)k] = snapshot[pid::macro(k)];
    // beatPosition still holds the beat where the previous block ended; process() advances it
    // after rendering.
    arp.beginBlock(host, beatPosition, sampleRate);
}

void Engine::process(float* outL, float* outR, int numSamples, const juce::MidiBuffer& midi,
                     const Snapshot& snapshot, const HostInfo& host) noexcept
{
    if (!prepared)
    {
        std::fill_n(outL, std::max(numSamples, 0), 0.0f);
        std::fill_n(outR, std::max(numSamples, 0), 0.0f);
        return;
    }
    const int n = std::clamp(numSamples, 0, maxBlock);
    voiceSoundedThisBlock = false;
    // New tunings and user tables come in before any note of the block starts, so its first note
    // already uses them.
    takeTuning();
    userWaves.adopt();

    // exchange reads and clears in one step, so a request made just after it stays set for the
    // next block.
    if (panic.exchange(false)) killAll();
    if (eruptionRequest.exchange(false)) eruptionPending = true;
    // Hold is a lasting state, not a one-shot request, so it is compared with the last one applied
    // and acted on when it changes.
    if (const bool wantHold = hold.load(std::memory_order_relaxed); wantHold != holdOn)
        applyHold(wantHold, snapshot);

    beginBlock(snapshot, host);

    // The first sample not yet rendered. A MidiBuffer is sorted by time, so this never moves
    // backwards.
    int cursor = 0;
    for (const auto metadata : midi)
    {
        // Events past the prepared block size land on n: they take effect after the rendered sound
        // instead of being lost.
        const int position = std::clamp(metadata.samplePosition, 0, n);
        // Every other message the engine acts on fits in three bytes. SysEx
        // is read as bytes (as a juce::MidiMessage it would go on the heap),
        // and only a tuning change cuts the block: the sound before it is
        // rendered in the old tuning.
        if (metadata.numBytes > 3)
        {
            if (metadata.data[0] == 0xF0 &&
                MtsMessage::decode(metadata.data + 1, metadata.numBytes - 1, tuningChange))
            {
                renderRange(cursor, position, snapshot);
                cursor = position;
                applyTuningMessage(tuningChange);
            }
            continue;
        }
        // Render up to the event before applying it, so the change is heard from its own sample
        // on. Two events on one sample give an empty range between them.
        renderRange(cursor, position, snapshot);
        cursor = position;
        handleMidi(metadata.getMessage(), snapshot);
    }
    // These land on the sample of the last MIDI event, or on 0 without one. There is one slot per
    // direction, with -1 for empty, so a second request before the block replaces the first. On
    // goes before off, so a pair in one block ends with the release.
    if (const int note = noteOnRequest.exchange(-1); note >= 0 && note < kNumNotes)
        noteOn(note, 0.8f, snapshot);
    if (const int note = noteOffRequest.exchange(-1); note >= 0 && note < kNumNotes) noteOff(note, snapshot);
    renderRange(cursor, n, snapshot);

    // At 120 BPM and 48 kHz a beat is 24000 samples, so 480 samples advance 0.02 beats. While the
    // host plays, its position is the base, so our own beat carries on from there once it stops.
    const double samplesPerBeat = 60.0 * sampleRate / host.tempo();
    beatPosition = (host.isPlaying ? host.ppqPosition : beatPosition) + n / samplesPerBeat;

    // Counted after rendering, so a note started in this block wakes the chain in time for its
    // first samples to be heard.
    const bool anyActive = activeVoiceCount() > 0;
    if (anyActive) asleep = false;
    if (asleep)
    {
        std::fill_n(outL, n, 0.0f);
        std::fill_n(outR, n, 0.0f);
    }
    else if (factor == 2)
    {
        // Reads 2n samples of the mix and writes n, bringing the voices back to the host rate
        // before the effects.
        decimatorL.process(mixL.data(), outL, n);
        decimatorR.process(mixR.data(), outR, n);
    }
    else
    {
        std::copy_n(mixL.data(), n, outL);
        std::copy_n(mixR.data(), n, outR);
    }
    // Effects and master run at the host rate; asleep, the chain is skipped.
    if (!asleep) effects.process(snapshot, Effects::modulation(ctx), host.tempo(), outL, outR, n);
    display.limiterReduction.store(asleep ? 0.0f : effects.limiterReduction(), std::memory_order_relaxed);

    // With 512 prepared and 1024 asked for, this clears the last 512. A negative count gives n = 0
    // and an empty range.
    std::fill(outL + n, outL + std::max(numSamples, n), 0.0f);
    std::fill(outR + n, outR + std::max(numSamples, n), 0.0f);

    float blockPeak = 0.0f;
    for (int i = 0; i < n; ++i)
        blockPeak = std::max({blockPeak, std::abs(outL[i]), std::abs(outR[i])});
    // The peak is taken after the effects, so a sounding tail keeps the chain awake. An active
    // voice does too, even while it is still too quiet to pass the threshold.
    if (voiceSoundedThisBlock || blockPeak >= kSilenceThreshold)
        silentSamples = 0;
    else
        silentSamples += n;
    // At 48 kHz this needs more than 72000 silent samples, which blocks of 512 reach at the 141st.
    if (!anyActive && !asleep && silentSamples > (std::int64_t)(kSleepAfterSeconds * sampleRate))
    {
        // Whatever is left in the lines is far below hearing: clear it now,
        // so that the next note wakes a chain that starts from silence.
        asleep = true;
        effects.reset();
        decimatorL.reset();
        decimatorR.reset();
    }

    publish(outL, outR, n);
}

void Engine::renderRange(int start, int end, const Snapshot& snapshot) noexcept
{
    // The arpeggiator's steps and gate-offs cut the range, so each one takes
    // effect on its own sample.
    arp.followSettings(snapshot);
    // An event may fall on start itself: nothing is rendered, it is applied, and the search
    // repeats from the same sample, so a gate-off and a step can share one. An event at end is
    // left for the next range.
    for (int at = arp.nextEvent(start, end, snapshot); at < end; at = arp.nextEvent(start, end, snapshot))
    {
        if (at > start) renderInternal(start, at - start, snapshot);
        start = at;
        arp.applyEvent(at, snapshot);
    }
    if (end > start) renderInternal(start, end - start, snapshot);
    // A key handled after this range starts its pattern on the beat of this sample.
    arp.renderedTo(end);
}

void Engine::smoothControllers(float stepSeconds) noexcept
{
    // The coefficient comes from the elapsed time, so a short last step moves the values by a
    // matching smaller share. A step of 1 ms covers about 15% of the remaining distance.
    const float k = 1.0f - std::exp(-stepSeconds / kControllerSmoothingSeconds);
    ctx.pitchBend += (bendTarget - ctx.pitchBend) * k;
    ctx.modWheel += (wheelTarget - ctx.modWheel) * k;
    ctx.aftertouch += (aftertouchTarget - ctx.aftertouch) * k;
    for (size_t i = 0; i < ctx.macros.size(); ++i)
        ctx.macros[i] += (macroTargets[i] - ctx.macros[i]) * k;
}

// Runs before the voices in each control step, because they read these results from the shared
// context.
void Engine::tickGlobalModulators(const Snapshot& s, float dt) noexcept
{
    if (choiceOf(s, pid::l1_mode) == Lfo::kGlobal)
        ctx.globalLfo1 =
            globalLfo1.tick(ctx.lfo1Rate * dt, choiceOf(s, pid::l1_shape), s[pid::l1_smooth], dt, 0.0f, rng);
    if (choiceOf(s, pid::l2_mode) == Lfo::kGlobal)
        ctx.globalLfo2 =
            globalLfo2.tick(ctx.lfo2Rate * dt, choiceOf(s, pid::l2_shape), s[pid::l2_smooth], dt, 0.0f, rng);

    const bool shared = on(s[pid::gy_on]) && !ctx.geyserPerVoice;
    if (shared)
    {
        // Erupts before the tick, so the eruption already shows in this step's output.
        if (ctx.eruptionRequest) geyser.erupt(ctx.geyser, rng);
        geyser.tick(dt, ctx.geyser, 1.0f, rng);
    }
    // Zeroed when the shared geyser is not running, so its last value does not linger in the
    // modulation.
    ctx.geyserOutput = shared ? geyser.getOutput() : 0.0f;
    ctx.geyserPressure = shared ? geyser.getPressure() : 0.0f;
}

void Engine::renderInternal(int start, int count, const Snapshot& snapshot) noexcept
{
    // Host samples become internal ones: at factor 2, start 100 and count 50 fill mix samples 200
    // to 299.
    const int first = start * factor;
    const int total = count * factor;
    std::fill_n(mixL.data() + first, total, 0.0f);
    std::fill_n(mixR.data() + first, total, 0.0f);

    for (int done = 0; done < total;)
    {
        // The last step takes whatever remains, and dt shrinks with it, so modulators keep time
        // however events cut the block.
        const int step = std::min(kControlStep, total - done);
        const float dt = (float)step / (float)internalRate;
        ctx.eruptionRequest = eruptionPending;

        smoothControllers(dt);
        tickGlobalModulators(snapshot, dt);

        // Each voice's step up to its Steam; then the Steam of all of them
        // together, in vector lanes; then each voice up to its first filter,
        // and those of all of them together; then up to the second filters,
        // and those together; then the rest of each voice, added to the mix
        // in the same order as ever.
        int steams = 0;
        for (auto& v : voices)
            if (v.isActive())
            {
                voiceSoundedThisBlock = true;
                // Each call writes its jobs at the current end of the list and returns how many it
                // added, which packs them without gaps for processMany. The batch must finish
                // before springStep goes on with the voices.
                steams += v.beginStep(ctx, step, steamJobs.data() + steams);
            }
        Steam::processMany(steamJobs.data(), steams, step);
        int filter1s = 0;
        for (auto& v : voices)
            if (v.isActive()) filter1s += v.springStep(ctx, step, filter1Jobs.data() + filter1s);
        Filter1::processMany(filter1Jobs.data(), filter1s, step);
        int filter2s = 0;
        for (auto& v : voices)
            if (v.isActive()) filter2s += v.continueStep(ctx, step, filter2Jobs.data() + filter2s);
        Filter2::processMany(filter2Jobs.data(), filter2s, step);
        float* left = mixL.data() + first + done;
        float* right = mixR.data() + first + done;
        // Voices add to the buffers, which is why the range was zeroed above.
        for (auto& v : voices)
            if (v.isActive()) v.endStep(ctx, step, left, right);

        // Cleared after one step, so a request causes one eruption. A block that renders no
        // samples leaves it pending.
        eruptionPending = false;
        ctx.eruptionRequest = false;
        done += step;
    }
}

void Engine::publish(const float* outL, const float* outR, int n) noexcept
{
    // Relaxed order is enough for separate display values; a reader may see some from this block
    // and some from the last.
    constexpr auto relaxed = std::memory_order_relaxed;
    int active = 0;
    const Voice* newest = nullptr;
    for (int i = 0; i < kNumVoices; ++i)
    {
        const Voice& v = voices[(size_t)i];
        if (v.isActive())
        {
            ++active;
            // The highest serial wins: the single-voice displays follow the most recently started
            // voice still active.
            if (newest == nullptr || v.getSerial() > newest->getSerial()) newest = &v;
        }
        if (i < EngineDisplay::kVoiceSlots)
        {
            display.voiceAmp[(size_t)i].store(v.isActive() ? v.ampEnvelope() : 0.0f, relaxed);
            display.voiceNote[(size_t)i].store(v.isActive() ? v.getNote() : -1, relaxed);
        }
    }
    display.activeVoices.store(active, relaxed);

    std::array<std::uint64_t, 2> latched{};
    // One bit per note in two 64-bit words: note 69 sets bit 5 of word 1.
    for (size_t n = 0; n < heldByHold.size(); ++n)
        if (heldByHold[n]) latched[n / 64] |= std::uint64_t{1} << (n % 64);
    for (size_t w = 0; w < latched.size(); ++w)
        display.latchedNotes[w].store(latched[w], relaxed);

    if (newest != nullptr)
    {
        display.lfo1.store(newest->lfoValue(0), relaxed);
        display.lfo2.store(newest->lfoValue(1), relaxed);
        display.filterEnv.store(newest->filterEnvelope(), relaxed);
        display.ampEnv.store(newest->ampEnvelope(), relaxed);
        display.modEnv.store(newest->modEnvelope(), relaxed);
        display.morphA.store(newest->morphA(), relaxed);
        display.morphB.store(newest->morphB(), relaxed);
        display.cutoff1.store(newest->cutoff1(), relaxed);
    }
    else
    {
        // Without a voice the envelopes drop to zero, while the LFO, morph and cutoff displays
        // keep their last values.
        display.filterEnv.store(0.0f, relaxed);
        display.ampEnv.store(0.0f, relaxed);
        display.modEnv.store(0.0f, relaxed);
    }

    const Snapshot& s = *ctx.snapshot;
    const bool geyserOn = on(s[pid::gy_on]);
    const bool perVoice = ctx.geyserPerVoice && newest != nullptr;
    display.geyserOutput.store(!geyserOn  ? 0.0f
                               : perVoice ? newest->geyserOutput()
                                          : geyser.getOutput(),
                               relaxed);
    display.geyserPressure.store(!geyserOn  ? 0.0f
                                 : perVoice ? newest->geyserPressure()
                                            : geyser.getPressure(),
                                 relaxed);

    float peakL = 0.0f, peakR = 0.0f;
    double sumSquares = 0.0;
    for (int i = 0; i < n; ++i)
    {
        peakL = std::max(peakL, std::abs(outL[i]));
        peakR = std::max(peakR, std::abs(outR[i]));
        // The level is the RMS of the mono sum, so opposite signals in left and right cancel here
        // though both peaks show them.
        const double mid = 0.5 * ((double)outL[i] + outR[i]);
        sumSquares += mid * mid;
    }
    display.peakL.store(std::max(peakL, kPeakFall * display.peakL.load(relaxed)), relaxed);
    display.peakR.store(std::max(peakR, kPeakFall * display.peakR.load(relaxed)), relaxed);
    // The floor of 1 avoids dividing by zero on an empty block, which then reads as level 0.
    display.level.store((float)std::sqrt(sumSquares / std::max(n, 1)), relaxed);

    scope.write(outL, outR, n);
}

} // namespace pl::dsp
