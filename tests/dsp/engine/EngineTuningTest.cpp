// The engine in a tuning: every key at the pitch its table gives, measured
// on the rendered sound at both qualities; unmapped keys silent; tuning
// change messages moving a sounding note on their sample; standard tuning
// exactly as ever; nothing allocated on the way.

#include "dsp/tuning/KeyboardMap.h"
#include "dsp/tuning/Scale.h"
#include "dsp/tuning/TuningTable.h"
#include "dsp/tuning/TuningFixtures.h"
#include "support/AllocationCounter.h"
#include "support/EnginePlayer.h"
#include "support/MtsBytes.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>

using pl::dsp::KeyboardMap;
using pl::dsp::Scale;
using pl::dsp::TuningTable;
using pl::test::EnginePlayer;
namespace fixture = pl::test::tuning;
namespace pid = pl::pid;

namespace
{

constexpr double kRate = 48000.0;

// An empty text selects the standard scale or keyboard map. Any other text must parse, because the
// result of read is dereferenced directly.
TuningTable tableOf(const std::string& scl, const std::string& kbm = {})
{
    const auto scale = scl.empty() ? Scale::standard() : *Scale::read(scl).value;
    const auto map = kbm.empty() ? KeyboardMap::standard() : *KeyboardMap::read(kbm).value;
    std::string error;
    return TuningTable::build(scale, map, error).value();
}

// A voice that is one sine: the sub oscillator alone, an octave below the
// voice's pitch, with no filter, drift or reverb to move it.
void pureSub(EnginePlayer& player)
{
    auto& s = player.snapshot;
    s[pid::a_on] = s[pid::b_on] = s[pid::f1_on] = s[pid::f2_on] = s[pid::rv_on] = 0.0f;
    s[pid::v_drift] = 0.0f;
    s[pid::sub_level] = 1.0f;
    s[pid::sub_wave] = 0.0f; // sine
    s[pid::sub_oct] = 0.0f;  // one octave down
}

// The voice's frequency over [from, from + length) seconds of a render.
double voiceHz(const pl::test::StereoRender& out, double from, double length)
{
    const int start = (int)(from * kRate);
    // The sub sounds an octave low, so the measured frequency is doubled: key 69 at 440 Hz arrives
    // as a 220 Hz sine and is reported as 440.
    return 2.0 * pl::test::zeroCrossingFrequency(out.left.data() + start, (int)(length * kRate), kRate);
}

// Builds a fresh player for one key, so no voice or tuning carries over between measurements. The
// table is set before the note, and the first 0.1 s is left out: of 28800 rendered samples, 4800
// are skipped and the remaining 24000 measured.
double playedHz(const TuningTable& table, int key, bool highQuality)
{
    EnginePlayer player(kRate, 256, highQuality);
    pureSub(player);
    player.engine().setTuning(table);
    player.noteOn(0, key);
    return voiceHz(player.render((int)(0.6 * kRate)), 0.1, 0.5);
}

double cents(double hz, double referenceHz)
{
    return 1200.0 * std::log2(hz / referenceHz);
}

} // namespace

TEST(EngineTuning, ScalesLandWithinHalfACentAcrossTheKeyboard)
{
    struct Case
    {
        const char* name;
        std::string scl;
        int steps;                        // scale degrees per period
        double periodRatio;               // the period as a frequency ratio
        std::vector<double> degreeRatios; // empty: equal steps
        // Strides of 7 and 5 share no factor with 19, 7 or 13 degrees, so the sampled keys spread
        // over the scale's degrees instead of landing on the same few.
        int lowKey, highKey, keyStep;
    };
    std::vector<double> just(std::begin(fixture::kJustRatios), std::end(fixture::kJustRatios));
    const Case cases[] = {
        {"19-tone equal", fixture::equal19Scale(), 19, 2.0, {}, 30, 110, 7},
        {"5-limit just", fixture::kJustScale, 7, 2.0, just, 36, 96, 5},
        {"Bohlen-Pierce", fixture::kBohlenPierceScale, 13, 3.0, {}, 40, 95, 5},
    };
    for (const Case& c : cases)
    {
        const TuningTable table = tableOf(c.scl);
        // Degree 0 on key 60, and key 69 held at 440 Hz.
        auto ratioOf = [&](int degreesUp)
        {
            // floor, not truncation, keeps within from going negative below key 60. Key 36 in the
            // seven-note scale is −24 degrees: floor gives period −4 and within 4, while
            // truncation would give −3 and −3, an index outside the ratios.
            const int period = (int)std::floor(degreesUp / (double)c.steps);
            const int within = degreesUp - period * c.steps;
            const double step = c.degreeRatios.empty() ? std::pow(c.periodRatio, within / (double)c.steps)
                                                       : c.degreeRatios[(size_t)within];
            return std::pow(c.periodRatio, period) * step;
        };
        // Key 69 is nine degrees above key 60 whatever the scale, so dividing out that ratio gives
        // the pitch expected of key 60. In 19 equal steps this is 440 / 2^(9/19), about 317 Hz.
        const double middle = 440.0 / ratioOf(9);
        for (bool highQuality : {false, true})
            for (int key = c.lowKey; key <= c.highKey; key += c.keyStep)
            {
                const double expected = middle * ratioOf(key - 60);
                EXPECT_NEAR(cents(playedHz(table, key, highQuality), expected), 0.0, 0.5)
                    << c.name << ", key " << key << (highQuality ? ", high quality" : "");
            }
    }
}

TEST(EngineTuning, AMapWithA432TunesEveryKeyDown)
{
    const TuningTable table = tableOf({}, fixture::k432Map);
    for (bool highQuality : {false, true})
        for (int key : {45, 60, 69, 81, 93})
            EXPECT_NEAR(cents(playedHz(table, key, highQuality), 432.0 * std::exp2((key - 69) / 12.0)), 0.0,
                        0.5)
                << key;
}

TEST(EngineTuning, UnmappedKeysMakeNoSound)
{
    const TuningTable table = tableOf(fixture::kJustScale, fixture::kWhiteKeysMap);
    for (int key : {61, 63, 66})
    {
        EnginePlayer player(kRate, 256);
        pureSub(player);
        player.engine().setTuning(table);
        player.noteOn(0, key);
        const auto out = player.render(4800);
        // Exact zero is required, not just a low level, and the next check wants no voice in use:
        // an unmapped key must not start a silent voice that takes up a slot.
        EXPECT_EQ(pl::test::peak(out.left), 0.0f) << key;
        EXPECT_EQ(player.engine().activeVoiceCount(), 0) << key;
    }
    // A white key beside them sounds, at its just pitch: 3/2 above key 60.
    EXPECT_NEAR(cents(playedHz(table, 67, false), 1.5 * table.frequency(60)), 0.0, 0.5);
}

TEST(EngineTuning, PitchBendIsAddedInSemitonesAfterTheTuning)
{
    const TuningTable table = tableOf(fixture::equal19Scale());
    EnginePlayer player(kRate, 256);
    pureSub(player);
    player.engine().setTuning(table);
    player.noteOn(0, 72);
    player.add(0, juce::MidiMessage::pitchWheel(1, 16383)); // full up: v_bend semitones
    // The wheel at the top is worth a whole number of 100-cent semitones, not scale steps, which
    // here are 1200 / 19, about 63 cents. The bend therefore multiplies the tuned frequency of key
    // 72 by 2^(bend / 12).
    const double bend = std::round(player.snapshot[pid::v_bend]);
    const auto out = player.render((int)(0.6 * kRate));
    EXPECT_NEAR(cents(voiceHz(out, 0.1, 0.5), table.frequency(72) * std::exp2(bend / 12.0)), 0.0, 0.5);
}

TEST(EngineTuning, GlideRunsBetweenTunedPitches)
{
    const TuningTable table = tableOf(fixture::equal19Scale());
    EnginePlayer player(kRate, 256);
    pureSub(player);
    player.snapshot[pid::v_mode] = 1.0f;  // mono
    player.snapshot[pid::v_gmode] = 1.0f; // always
    player.snapshot[pid::v_glide] = 0.1f;
    player.engine().setTuning(table);
    player.noteOn(0, 60);
    // The second key arrives at sample 24000 while the first is still held, so the voice has a
    // pitch to glide from. The first measuring window, 0.1 to 0.45 s, ends before it and sees key
    // 60 alone.
    player.noteOn((int)(0.5 * kRate), 66);
    const auto out = player.render((int)(1.2 * kRate));
    EXPECT_NEAR(cents(voiceHz(out, 0.1, 0.35), table.frequency(60)), 0.0, 0.5);
    // Halfway through the glide, halfway between the two tuned pitches.
    const double halfway = std::sqrt(table.frequency(60) * table.frequency(66));
    // The 20 ms window is centred on 0.55 s. The six-step glide covers about 379 cents, so the
    // pitch moves by roughly 76 cents inside the window, which is why the tolerance is 10 cents
    // instead of 0.5.
    EXPECT_NEAR(cents(voiceHz(out, 0.54, 0.02), halfway), 0.0, 10.0);
    EXPECT_NEAR(cents(voiceHz(out, 0.7, 0.45), table.frequency(66)), 0.0, 0.5);
}

TEST(EngineTuning, ANewTableMovesSoundingNotesAndReleasesTheKeysItUnmaps)
{
    EnginePlayer player(kRate, 256);
    pureSub(player);
    player.noteOn(0, 69);
    player.noteOn(0, 61);
    player.render((int)(0.3 * kRate));
    player.engine().setTuning(tableOf({}, fixture::kWhiteKeysMap));
    player.render(256);
    int releasing = 0;
    for (int i = 0; i < pl::dsp::Engine::kNumVoices; ++i)
    {
        const auto& v = player.engine().voice(i);
        if (!v.isActive()) continue;
        // The equality works both ways: key 61 must be releasing and key 69 must not be.
        EXPECT_EQ(v.getNote() == 61, v.isReleasing()) << v.getNote(); // 61 is a black key: unmapped
        releasing += v.isReleasing() ? 1 : 0;
    }
    // Without this count the loop would pass even if the voice for key 61 had been cut off at
    // once.
    EXPECT_EQ(releasing, 1);

    // A note sounding when A moves to 432 Hz moves with it.
    EnginePlayer a432(kRate, 256);
    pureSub(a432);
    a432.noteOn(0, 57);
    a432.render((int)(0.3 * kRate));
    a432.engine().setTuning(tableOf({}, fixture::k432Map));
    const auto out = a432.render((int)(0.6 * kRate));
    EXPECT_NEAR(cents(voiceHz(out, 0.1, 0.45), 216.0), 0.0, 0.5);
}

TEST(EngineTuning, TheArpeggiatorClimbsTheTuningsOctave)
{
    EnginePlayer player(kRate, 256);
    player.snapshot[pid::arp_on] = 1.0f;
    player.snapshot[pid::arp_oct] = 3.0f;
    player.engine().setTuning(tableOf(fixture::equal19Scale()));
    player.noteOn(0, 50);
    player.render(512);
    const auto& arp = player.engine().arpeggiator();
    // Going up an octave adds the tuning's 19 keys, not 12, so three octaves from key 50 give 50,
    // 69 and 88. The length is asserted first because the entries are read by index.
    ASSERT_EQ(arp.getPatternLength(), 3);
    EXPECT_EQ(arp.getPatternEntry(0).note, 50);
    EXPECT_EQ(arp.getPatternEntry(1).note, 69);
    EXPECT_EQ(arp.getPatternEntry(2).note, 88);
}

TEST(EngineTuning, ASingleNoteChangeMovesASoundingNoteOnItsSample)
{
    constexpr int kAt = 24000 + 17; // inside a block, off the control grid
    auto render = [](bool change)
    {
        EnginePlayer player(kRate, 256);
        pureSub(player);
        player.noteOn(0, 69);
        if (change)
        {
            const auto body = pl::test::mtsSingleNote({{69, {70, 0x40, 0}}}); // 70.5: 150 cents up
            player.add(kAt, juce::MidiMessage::createSysExMessage(body.data(), (int)body.size()));
        }
        return player.render(48000);
    };
    const auto moved = render(true), still = render(false);
    const int latency = EnginePlayer(kRate, 256).engine().latencySamples();

    int firstDifference = -1;
    for (int i = 0; i < moved.size() && firstDifference < 0; ++i)
        if (moved.left[(size_t)i] != still.left[(size_t)i]) firstDifference = i;
    // Samples must match bit for bit up to the message plus the engine's latency, and differ no
    // later than one sample beyond. If no sample differs, firstDifference stays −1 and this check
    // fails.
    EXPECT_GE(firstDifference, kAt + latency);
    EXPECT_LE(firstDifference, kAt + latency + 1);

    EXPECT_NEAR(cents(voiceHz(moved, 0.1, 0.39), 440.0), 0.0, 0.5);
    EXPECT_NEAR(cents(voiceHz(moved, 0.55, 0.44), 440.0), 150.0, 0.5);
}

TEST(EngineTuning, ABulkDumpRetunesTheNotesThatFollow)
{
    // Every key a quarter tone above itself.
    const auto body = pl::test::mtsBulkDump([](int key) { return pl::test::MtsFrequency{key, 0x20, 0}; });

    EnginePlayer player(kRate, 256);
    pureSub(player);
    // The dump sits at sample 0 and the note at 100, so the note starts under the new table. 0x20
    // out of 128 is a quarter of a semitone, so key 57 is expected 25 cents above 220 Hz.
    player.add(0, juce::MidiMessage::createSysExMessage(body.data(), (int)body.size()));
    player.noteOn(100, 57);
    const auto out = player.render((int)(0.6 * kRate));
    EXPECT_NEAR(cents(voiceHz(out, 0.1, 0.5), 220.0), 25.0, 0.5);
    EXPECT_FALSE(player.engine().tuning().isStandard());
}

TEST(EngineTuning, StandardTuningRendersExactlyAsWithoutOne)
{
    auto render = [](bool setStandard)
    {
        EnginePlayer player(kRate, 128, true);
        player.snapshot[pid::v_mode] = 1.0f; // mono, with glide between the notes
        player.snapshot[pid::v_gmode] = 1.0f;
        player.snapshot[pid::v_glide] = 0.05f;
        if (setStandard) player.engine().setTuning(TuningTable{});
        // Keys 48 to 73 in fourths, 2000 samples apart, with the bend at 5000 falling between the
        // third and fourth notes, so the exact comparison covers pitches in motion as well as
        // steady ones.
        for (int n = 0; n < 6; ++n)
            player.noteOn(2000 * n, 48 + 5 * n);
        player.add(5000, juce::MidiMessage::pitchWheel(1, 12000));
        return player.render(16000);
    };
    const auto plain = render(false), standard = render(true);
    EXPECT_EQ(plain.left, standard.left);
    EXPECT_EQ(plain.right, standard.right);
}

TEST(EngineTuning, TuningsAndTheirMessagesAllocateNothing)
{
    EnginePlayer player(kRate, 256);
    auto& engine = player.engine();
    player.render(2048);
    const auto change = pl::test::mtsSingleNote({{60, {61, 0, 100}}});
    std::vector<juce::MidiBuffer> blocks(4);
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        blocks[b].ensureSize(1024);
        blocks[b].addEvent(juce::MidiMessage::noteOn(1, 60 + (int)b, (juce::uint8)100), 3);
        // The message is framed by hand with 0xF0 and 0xF7 here, so the array must hold two bytes
        // more than change.
        juce::uint8 sysex[16] = {0xF0};
        std::copy(change.begin(), change.end(), sysex + 1);
        sysex[change.size() + 1] = 0xF7;
        blocks[b].addEvent(sysex, (int)change.size() + 2, 40 + (int)b);
    }
    const TuningTable equal19 = tableOf(fixture::equal19Scale());
    std::vector<float> left(256), right(256);

    // Counting starts here, so the MIDI buffers, the 19-tone table and the output vectors are
    // built above. engine.process is called directly because the player's render returns newly
    // made buffers.
    pl::test::AllocationCounter allocations;
    for (int round = 0; round < 4; ++round)
    {
        engine.setTuning(round % 2 == 0 ? equal19 : TuningTable{});
        for (const auto& midi : blocks)
            engine.process(left.data(), right.data(), 256, midi, player.snapshot, player.host);
    }
    EXPECT_EQ(allocations.count(), 0);
}
