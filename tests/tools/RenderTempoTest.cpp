// The render's transport: tempo-synced sound follows the MIDI file's tempo
// map from the sample each change falls on, and --bpm sets the tempo of a
// note list or of a file that sets none.

#include "RenderTestSupport.h"
#include "render/Renderer.h"
#include "render/TempoMap.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace pl::render
{
namespace
{

using namespace test_support;

constexpr int kPpq = 960;

// An arpeggio of quarter notes, each sounding half its step and released
// at once, so that every step starts out of silence.
void arpeggiateQuarters(RenderRequest& request)
{
    request.settings.addArray(
        {"arp_on=1", "arp_rate=1/4", "arp_gate=0.5", "amp_r=0.005", "amp_a=0.001", "rv_on=0", "dl_on=0"});
    request.tailSeconds = 0.0;
    request.blockSize = 512; // no change below falls on a block's edge
}

// Where the sound starts out of silence: windows of one millisecond, an
// onset at the first sample above a thousandth of the loudest window in a
// window that follows a silent one (or starts the file). The steps' gaps are
// silent, while a sounding step's level swings with its detuned voices.
std::vector<double> onsets(const Wav& wav)
{
    const int window = wav.at(0.001);
    std::vector<double> levels;
    for (int i = 0; i + window <= (int)wav.mid.size(); i += window)
        levels.push_back(test::rms(wav.mid.data() + i, window));
    const double silence = 0.001 * *std::max_element(levels.begin(), levels.end());
    std::vector<double> found;
    for (size_t w = 0; w < levels.size(); ++w)
        if (levels[w] > silence && (w == 0 || levels[w - 1] <= silence))
        {
            int i = (int)w * window;
            while (std::abs(wav.mid[(size_t)i]) <= silence)
                ++i;
            found.push_back((double)i / wav.sampleRate);
        }
    return found;
}

juce::File writeMidi(const juce::File& file, const std::vector<std::pair<int, double>>& tempoAtBeat,
                     double heldBeats)
{
    juce::MidiMessageSequence track;
    for (const auto& [beat, bpm] : tempoAtBeat)
        track.addEvent(
            juce::MidiMessage::tempoMetaEvent((int)std::lround(60.0e6 / bpm)).withTimeStamp(beat * kPpq));
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100).withTimeStamp(0));
    track.addEvent(juce::MidiMessage::noteOff(1, 60).withTimeStamp(std::round(heldBeats * kPpq)));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(kPpq);
    midi.addTrack(track);
    juce::FileOutputStream stream(file);
    EXPECT_TRUE(stream.openedOk() && midi.writeTo(stream));
    return file;
}

TEST(RenderTempo, AnArpeggioFollowsTheFilesTempo)
{
    for (const double bpm : {60.0, 120.0, 180.0})
    {
        SCOPED_TRACE(bpm);
        test::TempFolder folder;
        RenderRequest request;
        request.output = folder.child("arp.wav");
        request.midiFile = writeMidi(folder.child("arp.mid"), {{0, bpm}}, 6);
        arpeggiateQuarters(request);
        ASSERT_TRUE(renderToFile(request).ok);

        const auto found = onsets(readWav(request.output));
        ASSERT_EQ(found.size(), 6u);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], (double)i * 60.0 / bpm, 0.0005) << i;
    }
}

// Two beats at 60, then 180 from the third beat on: the steps after the
// change follow the new tempo to the sample, also where the change falls
// inside what would have been one block (8192 samples from 1.877 s), which
// a block's single tempo would have played at 60 to its end.
TEST(RenderTempo, ATempoChangeTakesHoldWhereItFalls)
{
    struct Case
    {
        const char* rate;
        double beatsPerStep, heldBeats;
        int blockSize;
    };
    for (const auto& c : {Case{"1/4", 1.0, 5.0, 512}, Case{"1/32", 0.125, 2.3, 8192}})
    {
        SCOPED_TRACE(c.rate);
        test::TempFolder folder;
        RenderRequest request;
        request.output = folder.child("change.wav");
        request.midiFile = writeMidi(folder.child("change.mid"), {{0, 60.0}, {2, 180.0}}, c.heldBeats);
        arpeggiateQuarters(request);
        request.settings.add("arp_rate=" + juce::String(c.rate));
        request.blockSize = c.blockSize;
        ASSERT_TRUE(renderToFile(request).ok);

        std::vector<double> expected;
        for (double beat = 0.0; beat < c.heldBeats - 1.0e-9; beat += c.beatsPerStep)
            expected.push_back(beat <= 2.0 ? beat : 2.0 + (beat - 2.0) / 3.0);
        const auto found = onsets(readWav(request.output));
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], expected[i], 0.0005) << i;
    }
}

TEST(RenderTempo, BpmSetsTheTempoOfANoteListAndOfAFileWithoutOne)
{
    test::TempFolder folder;
    constexpr double bpm = 96.0, step = 60.0 / bpm; // 0.625 s, exactly

    RenderRequest list;
    list.output = folder.child("list.wav");
    list.noteList = "60:0:" + juce::String(4 * step);
    list.bpm = bpm;
    arpeggiateQuarters(list);
    ASSERT_TRUE(renderToFile(list).ok);

    // A file without a tempo plays its beats at --bpm, notes and arpeggio alike.
    RenderRequest file = list;
    file.output = folder.child("file.wav");
    file.noteList.clear();
    file.midiFile = writeMidi(folder.child("untimed.mid"), {}, 4);
    ASSERT_TRUE(renderToFile(file).ok);

    for (const auto& output : {list.output, file.output})
    {
        SCOPED_TRACE(output.getFileName().toStdString());
        const auto wav = readWav(output);
        EXPECT_EQ(wav.length, expectedLength(4 * step, 0.0, wav.sampleRate));
        const auto found = onsets(wav);
        ASSERT_EQ(found.size(), 4u);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], (double)i * step, 0.0005) << i;
    }

    // A file with a tempo of its own at its start keeps it; --bpm there is refused.
    RenderRequest timed = file;
    timed.midiFile = writeMidi(folder.child("timed.mid"), {{0, 150.0}}, 4);
    const auto refused = renderToFile(timed);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains("tempo")) << refused.error;
}

// What the processor's play head is told: the position in quarter notes and
// the bar, across a tempo change and a change of metre.
TEST(RenderTempo, TheMapGivesThePositionAsAHostWould)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(1000000).withTimeStamp(0));       // 60
    track.addEvent(juce::MidiMessage::timeSignatureMetaEvent(3, 4).withTimeStamp(0));  // 3/4
    track.addEvent(juce::MidiMessage::tempoMetaEvent(500000).withTimeStamp(4 * kPpq)); // 120 at 4 s
    track.addEvent(juce::MidiMessage::timeSignatureMetaEvent(6, 8).withTimeStamp(6 * kPpq));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(kPpq);
    midi.addTrack(track);
    midi.convertTimestampTicksToSeconds();
    const auto map = TempoMap::fromMidiFile(midi, TempoMap::kDefaultBpm);

    struct Case
    {
        double seconds, ppq, bpm, barStart;
        int numerator, denominator;
    };
    for (const auto& c :
         {Case{0.5, 0.5, 60.0, 0.0, 3, 4}, Case{3.5, 3.5, 60.0, 3.0, 3, 4}, Case{4.5, 5.0, 120.0, 3.0, 3, 4},
          Case{5.0, 6.0, 120.0, 6.0, 6, 8}, Case{6.75, 9.5, 120.0, 9.0, 6, 8}})
    {
        SCOPED_TRACE(c.seconds);
        const auto position = map.positionAt(c.seconds, 0);
        EXPECT_TRUE(position.getIsPlaying());
        EXPECT_NEAR(*position.getPpqPosition(), c.ppq, 1e-9);
        EXPECT_DOUBLE_EQ(*position.getBpm(), c.bpm);
        EXPECT_NEAR(*position.getPpqPositionOfLastBarStart(), c.barStart, 1e-9);
        EXPECT_EQ(position.getTimeSignature()->numerator, c.numerator);
        EXPECT_EQ(position.getTimeSignature()->denominator, c.denominator);
    }
    EXPECT_DOUBLE_EQ(*map.nextChangeAfter(0.0), 4.0);
    EXPECT_DOUBLE_EQ(*map.nextChangeAfter(4.0), 5.0);
    EXPECT_FALSE(map.nextChangeAfter(5.0).has_value());
}

} // namespace
} // namespace pl::render
