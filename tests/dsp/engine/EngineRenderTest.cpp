// Block rendering: sample-accurate events, quality, requests, silence and
// sleep, display values, and what the audio thread must never do.

#include "support/AllocationCounter.h"
#include "support/EnginePlayer.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>

using pl::test::EnginePlayer;
namespace pid = pl::pid;

namespace
{

// The comparison is exact, so the faintest sample counts as sound. Silent or empty input gives -1,
// which cannot equal an expected start of 17 plus a latency, so a silent render fails the check.
int firstNonZero(const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f) return (int)i;
    return -1;
}

} // namespace

TEST(EngineRender, ANoteStartsOnItsSample)
{
    // Sample 17 falls inside the first block at each of these sizes and not on a boundary. An
    // engine that began notes at block starts would sound at the latency alone and fail.
    for (int block : {32, 64, 256})
    {
        EnginePlayer player(48000.0, block);
        player.noteOn(17, 60);
        const auto out = player.render(512);
        // Everything leaves through the limiter's look-ahead, a fixed delay.
        const int latency = player.engine().latencySamples();
        EXPECT_EQ(firstNonZero(out.left), 17 + latency) << "block " << block;
        EXPECT_EQ(firstNonZero(out.right), 17 + latency) << "block " << block;
    }
}

TEST(EngineRender, HighQualityDoublesOnlyBelow70kHz)
{
    struct Case
    {
        double rate;
        bool highQuality;
        int factor;
    };
    // The last case repeats 48 kHz with the flag off, so the factor there hangs on the flag alone,
    // while 88.2 kHz and 96 kHz keep a factor of 1 even with it on. At 44.1 kHz the internal rate
    // becomes 44100 × 2 = 88200 Hz.
    for (auto [rate, highQuality, factor] : {Case{44100, true, 2}, Case{48000, true, 2}, Case{88200, true, 1},
                                             Case{96000, true, 1}, Case{48000, false, 1}})
    {
        pl::dsp::Engine engine;
        engine.prepare(rate, 512, highQuality);
        EXPECT_EQ(engine.getOversampling(), factor) << rate;
        EXPECT_DOUBLE_EQ(engine.getInternalRate(), rate * factor);
    }
}

TEST(EngineRender, HighQualityDelaysByTheDecimatorAndKeepsThePitch)
{
    EnginePlayer normal(48000.0, 256, false), high(48000.0, 256, true);
    for (auto* p : {&normal, &high})
    {
        p->snapshot[pid::rv_on] = 0.0f; // the voice alone
        // These two are zeroed so that both renders carry the same waveform and differ only
        // through the quality setting.
        p->snapshot[pid::v_drift] = 0.0f;
        p->snapshot[pid::a_random] = 0.0f;
        p->noteOn(17, 69);
    }
    const auto a = normal.render(48000), b = high.render(48000);

    // 39 internal samples of decimator latency are 19.5 host samples: the
    // high-quality render lines up best with the plain one 19 or 20 samples late.
    int bestLag = -1;
    double best = -1.0;
    // The lag with the largest sum of products is where the two renders line up. A 440 Hz period
    // is about 109 samples, so lags 0 to 40 hold a single alignment and a neighbouring period
    // cannot be mistaken for it.
    for (int lag = 0; lag <= 40; ++lag)
    {
        double sum = 0.0;
        for (int i = 2000; i < 6000; ++i)
            sum += (double)a.left[(size_t)i] * b.left[(size_t)(i + lag)];
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_TRUE(bestLag == 19 || bestLag == 20) << bestLag;
    // The first 4800 samples are skipped; the 38400 after them are 0.8 s, or 352 periods of 440
    // Hz. Pitch worked out for the host rate but run at the doubled rate would land an octave
    // away.
    const double fa = pl::test::zeroCrossingFrequency(a.left.data() + 4800, 38400, 48000.0);
    const double fb = pl::test::zeroCrossingFrequency(b.left.data() + 4800, 38400, 48000.0);
    EXPECT_NEAR(fa, 440.0, 1.0);
    EXPECT_NEAR(fb, 440.0, 1.0);
}

TEST(EngineRender, RendersAreRepeatable)
{
    // Each call builds a fresh player, so no state passes from one render to the next, and the
    // results are compared sample for sample with no tolerance.
    auto render = []
    {
        EnginePlayer player(48000.0, 128, true);
        player.snapshot[pid::st_on] = 1.0f;
        player.snapshot[pid::st_crackle] = 0.5f;
        for (int n = 0; n < 4; ++n)
            player.noteOn(100 * n, 48 + 7 * n);
        // Sample 3000 lies 56 samples into a block, since 23 × 128 = 2944, so the controller
        // change arrives mid-block.
        player.controller(3000, 1, 90);
        return player.render(9600);
    };
    const auto a = render(), b = render();
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(EngineRender, PanicSilencesWithin3ms)
{
    EnginePlayer player(48000.0, 64);
    player.snapshot[pid::rv_on] = 0.0f; // a panic leaves effect tails running
    for (int note : {48, 55, 60, 64, 67})
        player.noteOn(0, note);
    // 4800 samples are exactly 75 blocks of 64, so the panic set next is met by the first block of
    // the following render.
    player.render(4800);
    player.engine().panic = true;
    const auto out = player.render(4800);
    // Requests are taken at the start of a block; 3 ms is 144 samples, heard
    // after the limiter's look-ahead.
    const int silentFrom = 150 + player.engine().latencySamples();
    // The start index of 150 leaves six samples of margin over the 144, and the limit is a tiny
    // level instead of exact zero.
    EXPECT_LT(pl::test::peak(out.left.data() + silentFrom, 4800 - silentFrom), 1e-6f);
    EXPECT_EQ(player.engine().activeVoiceCount(), 0);
}

TEST(EngineRender, NoteRequestsFromTheInterface)
{
    EnginePlayer player;
    auto& engine = player.engine();
    // A request slot holds one note number, or -1 when nothing is waiting.
    engine.noteOnRequest = 60;
    player.render(256);
    EXPECT_EQ(engine.display.activeVoices.load(), 1);
    // The request carries only a note number, so the engine itself supplies the velocity of 0.8.
    EXPECT_NEAR(engine.voice(0).getVelocity(), 0.8f, 1e-6f);
    engine.noteOffRequest = 60;
    player.render(256);
    EXPECT_TRUE(engine.voice(0).isReleasing());

    engine.noteOnRequest = 128; // out of range: ignored
    engine.noteOffRequest = -7;
    player.render(256);
    // A rejected request must still be taken out of its slot. Left there, 128 would be looked at
    // again in each block.
    EXPECT_EQ(engine.noteOnRequest.load(), -1);
}

TEST(EngineRender, SleepsAfterSilenceAndWakesOnANote)
{
    EnginePlayer player(48000.0, 512);
    player.snapshot[pid::amp_r] = 0.01f;
    player.snapshot[pid::rv_on] = 0.0f; // no tail to wait for
    player.noteOn(0, 60);
    player.noteOff(2400, 60);
    // The note is released after 50 ms and this render ends at 500 ms, which is too soon for the
    // effects to sleep.
    player.render(24000);
    EXPECT_FALSE(player.engine().effectsAsleep());
    player.render(48000 + 24000); // 1.5 s of silence after the voice ended
    EXPECT_TRUE(player.engine().effectsAsleep());

    // Event times count from the player's start, so position() + 10 means ten samples into the
    // next render.
    player.noteOn(player.position() + 10, 64);
    const auto out = player.render(512);
    EXPECT_FALSE(player.engine().effectsAsleep());
    // Waking may not cost time: the first note after sleep starts on its sample just as it does in
    // an engine that never slept.
    EXPECT_EQ(firstNonZero(out.left), 10 + player.engine().latencySamples());
}

TEST(EngineRender, PublishesDisplayValuesAndTheScope)
{
    EnginePlayer player(48000.0, 256);
    player.snapshot[pid::rv_on] = 0.0f; // the peaks below fall only once the output is silent
    auto& engine = player.engine();
    player.noteOn(0, 60);
    player.noteOn(0, 67);
    const auto start = engine.scope.position();
    const auto out = player.render(2560);
    EXPECT_EQ(engine.display.activeVoices.load(), 2);
    // Voices are taken in order, so the first note sits in slot 0 and the second in slot 1; -1
    // marks a slot with no note.
    EXPECT_EQ(engine.display.voiceNote[0].load(), 60);
    EXPECT_EQ(engine.display.voiceNote[1].load(), 67);
    EXPECT_EQ(engine.display.voiceNote[2].load(), -1);
    EXPECT_GT(engine.display.voiceAmp[0].load(), 0.1f);
    EXPECT_GT(engine.display.ampEnv.load(), 0.1f);
    // The displayed cutoff is that of voice 1, the one started last.
    EXPECT_NEAR(engine.display.cutoff1.load(), engine.voice(1).cutoff1(), 1e-3f);
    // The scope is a ring whose position wraps, so the difference is masked. The expected 2560 is
    // masked too, because it may exceed the ring's length.
    EXPECT_EQ((engine.scope.position() - start) & pl::dsp::OutputScope::kMask,
              2560u & pl::dsp::OutputScope::kMask);
    // position() names the slot written next, so the newest sample is one before it, and the mask
    // turns 0 - 1 into the last slot. The scope stores the mean of both channels.
    const auto newest = (engine.scope.position() - 1) & pl::dsp::OutputScope::kMask;
    EXPECT_FLOAT_EQ(engine.scope.sample(newest), 0.5f * (out.left.back() + out.right.back()));

    // Peaks fall by 0.92 a block once the sound has stopped.
    engine.panic = true;
    // This block takes the panic and can still hold the fade-out. The next one is silent, so its
    // peak shows exactly one step of 0.92, while the level, which is not held, already reads 0.
    player.render(256);
    const float peak = engine.display.peakL.load();
    player.render(256);
    EXPECT_NEAR(engine.display.peakL.load(), 0.92f * peak, 1e-6f);
    EXPECT_FLOAT_EQ(engine.display.level.load(), 0.0f);
    EXPECT_FLOAT_EQ(engine.display.ampEnv.load(), 0.0f);
}

TEST(EngineRender, SteadyStateAllocatesNothing)
{
    EnginePlayer player(48000.0, 256, true);
    player.snapshot[pid::st_on] = 1.0f;
    player.snapshot[pid::sp_on] = 1.0f;
    player.snapshot[pid::f2_on] = 1.0f;
    for (int effect : {pid::dr_on, pid::ch_on, pid::dl_on, pid::rv_on})
        player.snapshot[effect] = 1.0f;
    player.snapshot[pid::mst_glue] = 0.5f;
    player.render(2048); // first use of everything
    auto& engine = player.engine();

    // Every block's MIDI is built before counting: the buffers themselves allocate.
    std::vector<juce::MidiBuffer> blocks(8);
    // Even blocks start notes 40 to 63 seven samples apart, with controllers, pitch bend and
    // pressure landing among them. Odd blocks release the same notes and lift the sustain pedal,
    // controller 64, that the even ones pressed.
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& midi = blocks[b];
        if (b % 2 == 0)
        {
            for (int n = 0; n < 24; ++n)
                midi.addEvent(juce::MidiMessage::noteOn(1, 40 + n, (juce::uint8)(30 + n)), 7 * n);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 100);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 120);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 130);
            midi.addEvent(juce::MidiMessage::channelPressureChange(1, 80), 140);
            midi.addEvent(juce::MidiMessage::aftertouchChange(1, 45, 100), 150);
        }
        else
        {
            for (int n = 0; n < 24; ++n)
                midi.addEvent(juce::MidiMessage::noteOff(1, 40 + n), 5 * n);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 200);
        }
    }
    std::vector<float> left(256), right(256);

    pl::test::AllocationCounter allocations;
    for (int round = 0; round < 6; ++round)
    {
        // Over six rounds the mode runs through 0, 1, 2 twice while hold alternates, so each mode
        // meets hold both on and off: mode 0 has it on in round 0 and off in round 3. Panic joins
        // in the last round only.
        player.snapshot[pid::v_mode] = (float)(round % 3);
        engine.hold = round % 2 == 0;
        engine.eruptionRequest = true;
        engine.noteOnRequest = 72;
        engine.panic = round == 5;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            if (b == 4) engine.noteOffRequest = 72;
            engine.process(left.data(), right.data(), 256, blocks[b], player.snapshot, player.host);
        }
    }
    EXPECT_EQ(allocations.count(), 0);
}

TEST(EngineRender, BadInputBreaksNothing)
{
    EnginePlayer player(48000.0, 512);
    auto& engine = player.engine();

    juce::MidiBuffer flood;
    // i and i % 128 have the same parity, so note-ons use even notes and note-offs odd ones. No
    // release matches a started note, and 5000 note-ons compete for the voices. Positions run from
    // -50 to 649 against a block of 512.
    for (int i = 0; i < 10000; ++i)
    {
        const int note = i % 128;
        flood.addEvent(i % 2 == 0 ? juce::MidiMessage::noteOn(1 + i % 16, note, (juce::uint8)(1 + i % 127))
                                  : juce::MidiMessage::noteOff(1 + i % 16, note),
                       i % 700 - 50); // some before the block, some after it
    }
    // Raw data bytes above 127 cannot come from a well-formed stream; they must be ignored.
    flood.addEvent(juce::MidiMessage(0x90, 200, 100), 3);
    flood.addEvent(juce::MidiMessage(0xB0, 64, 255), 4);
    flood.addEvent(juce::MidiMessage(0xA0, 250, 90), 5);

    // Starting from 1 instead of 0 makes any sample that process() fails to write show up in the
    // silence check below.
    std::vector<float> left(4096, 1.0f), right(4096, 1.0f);
    pl::test::AllocationCounter allocations;
    engine.process(left.data(), right.data(), 512, flood, player.snapshot, player.host);
    for (int i = 0; i < 200; ++i)
        engine.process(left.data() + i, right.data() + i, 1, {}, player.snapshot, player.host);
    // A block larger than prepared renders what it can and silences the rest.
    engine.process(left.data(), right.data(), 4096, {}, player.snapshot, player.host);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_TRUE(pl::test::allFinite(left.data(), 4096));
    for (int i = 512; i < 4096; ++i)
        ASSERT_EQ(left[(size_t)i], 0.0f) << i;
    EXPECT_LE(engine.activeVoiceCount(), pl::dsp::Engine::kNumVoices);
}

TEST(EngineRender, SysExAmongNotesAllocatesNothingAndLosesNoNote)
{
    // Hosts pass SysEx through with the notes (a controller's display
    // traffic, a sound module's dumps). The framework stores any message
    // longer than eight bytes on the heap as soon as it is read as a
    // juce::MidiMessage, which the audio thread must never cause.
    EnginePlayer player(48000.0, 256);
    auto& engine = player.engine();
    player.render(256); // first use

    std::vector<juce::uint8> dump(300);
    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = (juce::uint8)(i % 128);
    // The framing bytes F0 and F7 bring these eight to ten, just past the length a message can
    // hold without the heap.
    const juce::uint8 shortSysEx[] = {0x7D, 0x51, 0x56, 0x01, 0x02, 0x03, 0x04, 0x05};
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::createSysExMessage(dump.data(), (int)dump.size()), 10);
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 20);
    midi.addEvent(juce::MidiMessage::createSysExMessage(shortSysEx, (int)sizeof(shortSysEx)), 30);
    midi.addEvent(juce::MidiMessage::noteOn(1, 67, (juce::uint8)100), 40);

    std::vector<float> left(256), right(256);
    pl::test::AllocationCounter allocations;
    engine.process(left.data(), right.data(), 256, midi, player.snapshot, player.host);
    EXPECT_EQ(allocations.count(), 0);
    // Each note directly follows a SysEx message, so a reader that stopped at one, or dropped the
    // event after it, would lose a voice here.
    EXPECT_EQ(engine.activeVoiceCount(), 2);
    EXPECT_EQ(firstNonZero(left), 20 + engine.latencySamples());
}

// prepare() is never called. The note comes both directly and as MIDI and must start no voice, and
// the buffers filled with 1 show that process() still writes silence instead of returning with
// them untouched.
TEST(EngineRender, UnpreparedEngineIsSilent)
{
    pl::dsp::Engine engine;
    const auto snapshot = pl::defaultSnapshot();
    engine.noteOn(60, 1.0f, snapshot);
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    engine.process(left.data(), right.data(), 64, midi, snapshot, {});
    EXPECT_EQ(pl::test::peak(left.data(), 64), 0.0f);
    EXPECT_EQ(engine.activeVoiceCount(), 0);
}

namespace
{

// A second of notes, pedal and a held chord on the given parameters, in
// blocks of `block`.
std::vector<float> perform(pl::dsp::Engine& engine, const pl::Snapshot& snapshot, int block, int blocks)
{
    pl::dsp::HostInfo host;
    std::vector<float> left((size_t)block), right((size_t)block), out;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b % 7 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 48 + b % 24, (juce::uint8)100), b % block);
        if (b % 11 == 3) midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (b - 3) % 24), 0);
        if (b == 5) midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 1);
        engine.process(left.data(), right.data(), block, midi, snapshot, host);
        out.insert(out.end(), left.begin(), left.end());
        out.insert(out.end(), right.begin(), right.end());
    }
    return out;
}

} // namespace

TEST(EngineRender, AnEnginePreparedAgainRendersAsANewOne)
{
    // Whatever a performance leaves behind (sounding and held voices, the
    // pedal, the arpeggiator, the effects' tails, the modulators' phases, a
    // request) goes with the next prepare, at any rate and quality: the
    // fuzz target for the engine prepares one engine again for every input
    // instead of building a new one, and a finding must replay alone.
    juce::Random random(42);
    pl::Snapshot wild = pl::defaultSnapshot();
    for (int i = 0; i < pl::kNumParams; ++i)
        if (random.nextInt(3) == 0)
            wild[i] = pl::sanitise(pl::params()[(size_t)i], (float)random.nextDouble() * 2000.0f - 100.0f);
    const pl::Snapshot plain = pl::defaultSnapshot();

    pl::dsp::Engine fresh;
    fresh.prepare(48000.0, 256, false);
    const auto expected = perform(fresh, plain, 256, 120);

    pl::dsp::Engine used;
    used.prepare(96000.0, 1024, true);
    perform(used, wild, 1024, 60);
    used.eruptionRequest = true;
    used.noteOnRequest = 64;
    perform(used, wild, 1024, 2);
    used.prepare(44100.0, 64, true);
    perform(used, wild, 64, 300);
    used.prepare(48000.0, 256, false);
    EXPECT_EQ(perform(used, plain, 256, 120), expected);
}
