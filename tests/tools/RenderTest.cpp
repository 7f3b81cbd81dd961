// The offline renderer: what it writes for a note list and a MIDI file, how
// a patch and settings reach the sound, and that every bad input fails with
// one line and leaves the output's name as it was.

#include "RenderTestSupport.h"
#include "render/Renderer.h"
#include "render/SoundChoice.h"

#include "params/Params.h"
#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"
#include "support/TempFolder.h"
#include "support/Measure.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace pl::render
{
namespace
{

using namespace test_support;

// ---------------------------------------------------------------------------
// A note list, across the file formats.

struct FormatCase
{
    // Becomes the last part of the test's name through the lambda at the instantiation below, so
    // each label must be unique and hold only letters, digits and underscores: googletest refuses
    // other characters and duplicate names.
    const char* label;
    double sampleRate;
    SampleFormat format;
    bool highQuality;
    // Samples per processing block. The same expectations hold for 512 and for 16, so a result
    // that shifts with the block size fails in one of the cases.
    int blockSize;
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.label;
}

// googletest builds a new fixture for each parameter, so every format writes into an empty folder
// of its own, and a file left by one case cannot satisfy the checks of the next.
class RenderNoteList : public ::testing::TestWithParam<FormatCase>
{
protected:
    test::TempFolder folder;
};

TEST_P(RenderNoteList, WritesTheFormatAndSoundsTheNoteWhereItIs)
{
    const auto& c = GetParam();
    constexpr int note = 69;
    // The note sounds from 0.25 to 0.75 s and the tail runs to 1.5 s, which is 66150 samples at
    // 44100 Hz and 144000 at 96000 Hz. The windows measured below are derived from these three
    // values, so they move along when one is changed.
    constexpr double start = 0.25, length = 0.5, tail = 0.75;

    RenderRequest request;
    request.output = folder.child("notes.wav");
    request.noteList = juce::String(note) + ":" + juce::String(start) + ":" + juce::String(length);
    request.sampleRate = c.sampleRate;
    request.format = c.format;
    request.highQuality = c.highQuality;
    request.tailSeconds = tail;
    request.blockSize = c.blockSize;
    request.settings.add("rv_on=0"); // the voice alone: pitch and release, no reverb tail

    const auto result = renderToFile(request);
    // An ASSERT rather than an EXPECT, since everything after it reads the file: after a failed
    // render the test ends here with the renderer's own message.
    ASSERT_TRUE(result.ok) << result.error;

    const auto wav = readWav(request.output);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, c.sampleRate);
    EXPECT_EQ(wav.bits, bitsPerSample(c.format));
    // The bit depth alone would not tell 32-bit float from 32-bit integer samples, so the kind of
    // sample is checked separately.
    EXPECT_EQ(wav.isFloat, c.format == SampleFormat::float32);
    EXPECT_EQ(wav.length, expectedLength(start + length, tail, c.sampleRate));
    EXPECT_EQ(result.samples, wav.length);

    // Silent before the note, sounding from its start (the processor's
    // latency is not in the file), at its pitch, and released in the tail.
    const double during = wav.rmsBetween(start + 0.05, start + length);
    // The window opens 50 ms into the note, past its attack. The level measured here is also the
    // yardstick for the tail: the last 0.1 s, from 1.4 to 1.5 s, must lie below a hundredth of it,
    // which is 40 dB down.
    EXPECT_GT(during, 0.01);
    EXPECT_LT(wav.rmsBetween(0.0, start - 0.01), 1.0e-4);
    // A tenth of a millisecond is about 4 samples at 44100 Hz. The note starts there at sample
    // 11025, which is 273 samples into a block of 512, so a note moved to the start of its block
    // would sound some 6 ms early and fail.
    EXPECT_NEAR(wav.onset(), start, 0.0001);
    // Half a percent is about 9 cents, or 2.2 Hz at the 440 Hz of note 69. A neighbouring semitone
    // is nearly 6 percent away, so a wrong note cannot pass.
    EXPECT_NEAR(wav.pitchBetween(start + 0.05, start + length), noteHz(note), noteHz(note) * 0.005);
    EXPECT_LT(wav.rmsBetween(start + length + tail - 0.1, start + length + tail), 0.01 * during);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderNoteList,
    ::testing::Values(FormatCase{"rate44k_16bit_normal", 44100.0, SampleFormat::int16, false, 512},
                      FormatCase{"rate48k_24bit_high", 48000.0, SampleFormat::int24, true, 512},
                      FormatCase{"rate96k_float_high", 96000.0, SampleFormat::float32, true, 512},
                      FormatCase{"rate48k_smallBlocks", 48000.0, SampleFormat::int24, true, 16}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A standard MIDI file.

TEST(RenderMidiFile, FollowsTheTempoMapAndReleasesHeldNotesForTheTail)
{
    test::TempFolder folder;
    // Ticks per quarter note. Every timestamp below is a beat times this number, and the file must
    // declare the same value through setTicksPerQuarterNote, or all the times would scale.
    constexpr int ppq = 960;
    constexpr int first = 57, second = 64;

    // One beat at 60 bpm, then 120 bpm: beat b (from 1) starts at 1 + (b - 1) / 2 seconds.
    juce::MidiMessageSequence track;
    // A tempo event holds microseconds per quarter note: 1000000 makes a beat last one second, and
    // 500000, one beat later, makes it half a second.
    track.addEvent(juce::MidiMessage::tempoMetaEvent(1000000).withTimeStamp(0));
    track.addEvent(juce::MidiMessage::tempoMetaEvent(500000).withTimeStamp(1 * ppq));
    track.addEvent(juce::MidiMessage::noteOn(1, first, (juce::uint8)100).withTimeStamp(2 * ppq));
    track.addEvent(juce::MidiMessage::noteOff(1, first).withTimeStamp(3 * ppq));
    track.addEvent(
        juce::MidiMessage::noteOn(2, second, (juce::uint8)100).withTimeStamp(4 * ppq)); // never released
    // Puts the end of the file a beat after the last note-on. Without it the last event would be
    // that note-on at beat 4, leaving the second note no time to be held before the tail begins.
    track.addEvent(juce::MidiMessage::endOfTrack().withTimeStamp(5 * ppq));
    // Valid from beat 1 on, where the second tempo holds: beat 2 falls at 1.5 s, beat 3 at 2 s,
    // beat 4 at 2.5 s and beat 5 at 3 s.
    const auto secondsAtBeat = [](double beat) { return 1.0 + (beat - 1.0) / 2.0; };

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote(ppq);
    midiFile.addTrack(track);
    const auto midiPath = folder.child("song.mid");
    {
        // The inner scope closes the stream before the render opens the file. FileOutputStream
        // buffers what it is given and writes the rest in its destructor, so a stream still open
        // here could leave the renderer with a file cut short.
        juce::FileOutputStream stream(midiPath);
        ASSERT_TRUE(stream.openedOk() && midiFile.writeTo(stream));
    }

    RenderRequest request;
    request.output = folder.child("song.wav");
    request.midiFile = midiPath;
    request.tailSeconds = 1.0;
    request.settings.add("rv_on=0"); // the voice alone: pitch and release, no reverb tail
    const auto result = renderToFile(request);
    ASSERT_TRUE(result.ok) << result.error;

    const auto wav = readWav(request.output);
    const double end = secondsAtBeat(5);
    EXPECT_EQ(wav.sampleRate, request.sampleRate);
    EXPECT_EQ(wav.length, expectedLength(end, request.tailSeconds, request.sampleRate));

    // Tells a followed tempo map from a fixed tempo: the first note is due at 1.5 s, while 60 bpm
    // throughout would put it at 2 s and 120 bpm throughout at 1 s.
    EXPECT_NEAR(wav.onset(), secondsAtBeat(2), 0.0001);
    EXPECT_NEAR(wav.pitchBetween(secondsAtBeat(2) + 0.05, secondsAtBeat(3)), noteHz(first),
                noteHz(first) * 0.005);
    EXPECT_NEAR(wav.pitchBetween(secondsAtBeat(4) + 0.05, end), noteHz(second), noteHz(second) * 0.005);

    // The held note is let go where the file ends, so the tail dies away.
    const double held = wav.rmsBetween(secondsAtBeat(4) + 0.05, end);
    EXPECT_GT(held, 0.01);
    EXPECT_LT(wav.rmsBetween(end + request.tailSeconds - 0.1, end + request.tailSeconds), 0.01 * held);
}

// ---------------------------------------------------------------------------
// The sound: patch files, user patches by name, settings over them.

struct SoundCase
{
    const char* label;
    int patchSemitones;    // the patch's transposition; 0 renders without a patch
    bool patchByName;      // a user patch by name rather than a patch file
    juce::String settings; // space-separated id=value
    int expectedSemitones;
};

void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.label;
}

// The patch library is one object shared by the whole process. The fixture points it at a folder
// inside the temporary one for the length of a test, so that a saved patch does not land in the
// real user folder, and puts the old path back afterwards.
class RenderSound : public ::testing::TestWithParam<SoundCase>
{
protected:
    void SetUp() override
    {
        // Read before it is replaced on the next line, as this is the only record of the earlier
        // path. TearDown runs before the members are destroyed, so the library lets go of the
        // temporary folder while that still exists.
        previousUserFolder = PatchLibrary::get().userFolder();
        PatchLibrary::get().setUserFolder(folder.child("user"));
    }
    void TearDown() override { PatchLibrary::get().setUserFolder(previousUserFolder); }

    test::TempFolder folder;
    juce::File previousUserFolder;
};

TEST_P(RenderSound, PatchAndSettingsReachTheSound)
{
    const auto& c = GetParam();
    constexpr int note = 60;

    RenderRequest request;
    request.output = folder.child("sound.wav");
    request.noteList = juce::String(note) + ":0:0.5";
    request.tailSeconds = 0.0;
    request.settings.add("rv_on=0"); // the voice's pitch, without the reverb's
    // Splits at spaces and keeps the order, because order counts: "a_semi=5 a_semi=-7" becomes two
    // settings, and the case expects the later one to win with -7 rather than the sum of -2.
    request.settings.addTokens(c.settings, " ", {});
    request.settings.removeEmptyStrings();
    if (c.patchSemitones != 0)
    {
        // The number is part of the name, so the case with -12 saves "Render Check -12" and asks
        // for "render check -12", a spelling found only if the lookup ignores case.
        const auto patch = transposed("Render Check " + juce::String(c.patchSemitones), c.patchSemitones);
        if (c.patchByName)
        {
            folder.child("user").createDirectory();
            ASSERT_GE(PatchLibrary::get().saveUser(patch, {}), 0);
            request.patch = patch.name.toLowerCase(); // names match ignoring case
        }
        else
        {
            const auto file = folder.child("transposed.plpatch");
            ASSERT_TRUE(writePatchFile(patch, file));
            request.patchFile = file;
        }
    }

    const auto result = renderToFile(request);
    ASSERT_TRUE(result.ok) << result.error;
    // The offset counts from note 60, so -12 expects note 48, about 130.8 Hz. In the case
    // "settingOverPatch" the patch says 7 and the setting 3: the expected 3 shows that a setting
    // replaces the patch's value, where adding them would give 10.
    const double expected = noteHz(note + c.expectedSemitones);
    EXPECT_NEAR(readWav(request.output).pitchBetween(0.05, 0.5), expected, expected * 0.005);
}

INSTANTIATE_TEST_SUITE_P(Sources, RenderSound,
                         ::testing::Values(SoundCase{"initSound", 0, false, "", 0},
                                           SoundCase{"setting", 0, false, "a_semi=12", 12},
                                           SoundCase{"settingsInOrder", 0, false, "a_semi=5 a_semi=-7", -7},
                                           SoundCase{"patchFile", 7, false, "", 7},
                                           SoundCase{"userPatchByName", -12, true, "", -12},
                                           SoundCase{"settingOverPatch", 7, false, "a_semi=3", 3}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A tuning from files: the renders play its pitches.

TEST(RenderTuning, PlaysTheScaleAndTheMapWithinHalfACent)
{
    test::TempFolder folder;
    // A Scala scale: a description, the number of notes, then one pitch a line. The format reads a
    // value with a decimal point as cents and one without as a ratio, so the six decimals matter.
    // The steps are about 63.16 cents apart and the last line, 1200.000000, is the octave.
    juce::String equal19 = "19-tone equal\n19\n";
    for (int i = 1; i <= 19; ++i)
        equal19 << juce::String(1200.0 * i / 19.0, 6) << "\n";
    folder.child("19edo.scl").replaceWithText(equal19);
    // A Scala keyboard map of size 0, which maps the keys one after another onto the scale's
    // steps. Key 60 is the middle note, key 69 is the reference at 432 Hz, and 19 is the scale
    // degree taken as the octave.
    folder.child("a432.kbm").replaceWithText("0\n0\n127\n60\n69\n432.0\n19\n");

    struct Case
    {
        const char* map;
        double referenceHz;
    };
    for (const Case c : {Case{nullptr, 440.0}, Case{"a432.kbm", 432.0}})
    {
        RenderRequest request;
        // Both cases write to this name. The second render replaces the first one's file, and each
        // is read before the next begins.
        request.output = folder.child("tuned.wav");
        request.scaleFile = folder.child("19edo.scl");
        if (c.map != nullptr) request.keyboardMapFile = folder.child(c.map);
        // Each note lasts 0.9 s and starts on a full second, so the window from 0.2 to 0.85 s
        // after each start holds a single pitch. The keys lie below, on and above the reference
        // key.
        request.noteList = "50:0:0.9,69:1:0.9,83:2:0.9";
        request.tailSeconds = 0.0;
        request.format = SampleFormat::float32;
        // One sine an octave below the voice: the sub alone, nothing to move its pitch.
        request.settings.addArray(
            {"a_on=0", "b_on=0", "f1_on=0", "rv_on=0", "v_drift=0", "sub_level=1", "sub_wave=0"});
        const auto result = renderToFile(request);
        ASSERT_TRUE(result.ok) << result.error;
        const auto wav = readWav(request.output);
        for (const auto& [key, at] : {std::pair{50, 0.0}, std::pair{69, 1.0}, std::pair{83, 2.0}})
        {
            // Nineteen keys make an octave here, not twelve. Key 50 is 19 below the reference and
            // so exactly half of it, 220 Hz for 440; key 83 is 14 above, about 733.3 Hz.
            const double expected = c.referenceHz * std::exp2((key - 69) / 19.0);
            // Doubled because the sub, the only source left on, sounds an octave below the key's
            // pitch.
            const double played = 2.0 * wav.pitchBetween(at + 0.2, at + 0.85);
            // The distance in cents, 1200 to the octave, which makes the tolerance equal for low
            // and high keys. Half a cent is about 0.13 Hz at 440 Hz.
            EXPECT_NEAR(1200.0 * std::log2(played / expected), 0.0, 0.5) << key << " " << c.referenceHz;
        }
    }
}

TEST(RenderSettings, ReadChoicesByNameAndKeepPlainValues)
{
    struct Case
    {
        const char* text;
        const char* id;
        float value;
    };
    // The expected values for a choice's name and for the lowest cutoff are taken from the
    // parameter table, so reordering the choices does not break the test. The cutoff of 20 checks
    // that the lower bound itself is accepted, while a value beyond the range is refused in
    // RenderBadInput.
    const auto& table = params();
    const int wave = indexOfParam("a_wave");
    const int cutoff = indexOfParam("f1_cutoff");
    for (const auto& c :
         {Case{"a_wave=SULFUR", "a_wave", (float)table[(size_t)wave].choices.indexOf("SULFUR")},
          Case{"a_wave = sulfur", "a_wave", (float)table[(size_t)wave].choices.indexOf("SULFUR")},
          Case{"a_wave=2", "a_wave", 2.0f}, Case{"f1_cutoff=800", "f1_cutoff", 800.0f},
          Case{"f1_cutoff=20", "f1_cutoff", table[(size_t)cutoff].minValue}})
    {
        ParamSetting setting;
        juce::String error;
        // Checked first, since the setting is compared only when the text has been parsed. The
        // spaces around the equals sign and the lower-case "sulfur" must give the same result as
        // the plain form.
        ASSERT_TRUE(parseSetting(c.text, setting, error)) << c.text << ": " << error;
        EXPECT_EQ(setting.index, indexOfParam(c.id)) << c.text;
        EXPECT_FLOAT_EQ(setting.value, c.value) << c.text;
    }
}

TEST(RenderRepeat, TheSameRequestWritesTheSameFile)
{
    test::TempFolder folder;
    RenderRequest request;
    // The three notes start 0.1 s apart and last 0.3 s, so all of them sound together from 0.2 to
    // 0.3 s, and the comparison covers overlapping voices too.
    request.noteList = "60:0:0.3,64:0.1:0.3,67:0.2:0.3";
    request.tailSeconds = 0.5;

    juce::MemoryBlock first, second;
    request.output = folder.child("first.wav");
    ASSERT_TRUE(renderToFile(request).ok);
    request.output = folder.child("second.wav");
    ASSERT_TRUE(renderToFile(request).ok);
    ASSERT_TRUE(folder.child("first.wav").loadFileAsData(first));
    ASSERT_TRUE(folder.child("second.wav").loadFileAsData(second));
    // Compared byte for byte, header included. Nothing in the file may depend on its name, on the
    // time of writing or on state left behind by the first render.
    EXPECT_TRUE(first == second);
}

TEST(RenderProgress, RisesToTheEndAndCanStopTheRender)
{
    test::TempFolder folder;
    RenderRequest request;
    request.output = folder.child("progress.wav");
    request.noteList = "60:0:0.5";
    request.blockSize = 256;

    std::vector<double> reports;
    ASSERT_TRUE(renderToFile(request,
                             [&reports](double fraction)
                             {
                                 // Returning true lets the render go on. The fractions are only
                                 // collected here and checked once the render has ended.
                                 reports.push_back(fraction);
                                 return true;
                             })
                    .ok);
    // An ASSERT because front() and back() below are undefined on an empty vector. More than one
    // report also shows that progress is told during the render and not just at its end.
    ASSERT_GT(reports.size(), 1u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GT(reports.front(), 0.0);
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);

    // Stopped half-way, the render fails and leaves neither the file nor its temporary sibling.
    request.output = folder.child("stopped.wav");
    // The first report of 0.5 or more returns false and stops the render.
    const auto stopped = renderToFile(request, [](double fraction) { return fraction < 0.5; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_FALSE(stopped.error.isEmpty());
    EXPECT_FALSE(request.output.exists());
    // The one entry left is progress.wav from the first render.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

// ---------------------------------------------------------------------------
// Bad input: one line, no file under the output's name, an old one intact.

const juce::String kOldContents = "an earlier render, to be kept";

// A folder holding an earlier output and some files that are not what
// their names promise.
class BadInputFolder
{
public:
    BadInputFolder()
    {
        // The old output is there before any render runs, so a case can tell an untouched file
        // from one that was removed, emptied or replaced.
        output().replaceWithText(kOldContents);
        child("text.mid").replaceWithText("not a MIDI file");
        child("text.plpatch").replaceWithText("not a patch");
        child("sub").createDirectory();
        // The ratio 0/1 stands on the fourth line, after the description, the count and 100.0, and
        // the message is expected to name that line.
        child("zero.scl").replaceWithText("broken\n2\n100.0\n0/1\n");
        child("short.kbm").replaceWithText("12\n0\n127\n60\n69\n");
        // The reference key 69 is nine keys above the middle key 60. The entries count from 0, so
        // 0 to 8 take the first nine places and the "x" sits at place 9, just where the reference
        // would need a pitch.
        child("unmapped.kbm").replaceWithText("12\n0\n127\n60\n69\n440\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\nx\n");
    }

    juce::File child(const juce::String& name) const { return folder.child(name); }
    juce::File output() const { return child("out.wav"); }

    // Every path in the folder, relative to it.
    std::set<juce::String> contents() const
    {
        // A set has an order of its own, so two listings compare equal whatever order the
        // directory is read in. It holds names only; what the old output contains has to be
        // checked apart from it.
        std::set<juce::String> names;
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder.get(), true, "*", juce::File::findFilesAndDirectories))
            names.insert(entry.getFile().getRelativePathFrom(folder.get()));
        return names;
    }

private:
    test::TempFolder folder;
};

struct BadInput
{
    const char* label;
    // Turns a request that would succeed into one with a single fault. It is given the folder too,
    // for the cases that need a path inside it.
    std::function<void(RenderRequest&, const BadInputFolder&)> spoil;
    const char* mentions; // a word the message must hold, so it names the problem
};

void PrintTo(const BadInput& c, std::ostream* os)
{
    *os << c.label;
}

class RenderBadInput : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(RenderBadInput, FailsInOneLineAndLeavesTheOutputAlone)
{
    const auto& c = GetParam();
    BadInputFolder folder;
    const auto before = folder.contents();

    RenderRequest request;
    request.output = folder.output();
    request.noteList = "60:0:0.25";
    request.tailSeconds = 0.1;
    // Applied last, so that it can override any of the valid values above, the output included.
    c.spoil(request, folder);

    const auto result = renderToFile(request);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.containsIgnoreCase(c.mentions)) << result.error;
    EXPECT_FALSE(result.error.containsAnyOf("\r\n")) << result.error;

    EXPECT_EQ(folder.output().loadFileAsString(), kOldContents);
    // Some cases point the output elsewhere, and then that name must hold no file either.
    // existsAsFile is used rather than exists, because in "outputIsAFolder" the path is a folder
    // that is there from the start.
    if (request.output != folder.output())
    {
        EXPECT_FALSE(request.output.existsAsFile());
    }
    EXPECT_EQ(folder.contents(), before); // no temporary file left behind either
}

void setNotes(RenderRequest& r, const juce::String& notes)
{
    r.noteList = notes;
}

// Limits are tested just past their edge where the code offers one: with N factory patches the
// number N is refused, blocks are one below kMinBlockSize, and the long render starts a one-second
// note at kMaxRenderSeconds. The value "nan" has a case of its own because every ordered
// comparison with it is false, so a plain range check can miss it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RenderBadInput,
    ::testing::Values(
        BadInput{"scaleWithAZeroRatio", [](auto& r, const auto& f) { r.scaleFile = f.child("zero.scl"); },
                 "line 4"},
        BadInput{"missingScale", [](auto& r, const auto& f) { r.scaleFile = f.child("missing.scl"); },
                 "missing.scl"},
        BadInput{"mapCutShort", [](auto& r, const auto& f) { r.keyboardMapFile = f.child("short.kbm"); },
                 "line 6"},
        BadInput{"mapWithAnUnmappedReference",
                 [](auto& r, const auto& f) { r.keyboardMapFile = f.child("unmapped.kbm"); }, "unmapped"},
        BadInput{"scaleIsAFolder", [](auto& r, const auto& f) { r.scaleFile = f.child("sub"); }, "sub"},
        BadInput{"missingMidiFile",
                 [](auto& r, const auto& f)
                 {
                     // The valid request already has notes, and notes together with a MIDI file
                     // are refused as "not both", even when that file is not MIDI, as
                     // "midiFileAndNotes" shows. Clearing them lets the fault of the file itself
                     // come to light.
                     r.noteList.clear();
                     r.midiFile = f.child("missing.mid");
                 },
                 "MIDI"},
        BadInput{"midiFileOfText",
                 [](auto& r, const auto& f)
                 {
                     r.noteList.clear();
                     r.midiFile = f.child("text.mid");
                 },
                 "MIDI"},
        BadInput{"midiFileIsAFolder",
                 [](auto& r, const auto& f)
                 {
                     r.noteList.clear();
                     r.midiFile = f.child("sub");
                 },
                 "MIDI"},
        BadInput{"unknownPatchName", [](auto& r, const auto&) { r.patch = "No Such Patch Anywhere"; },
                 "patch"},
        BadInput{"unknownPatchNumber",
                 [](auto& r, const auto&)
                 { r.patch = juce::String(PatchLibrary::get().factoryPatches().size()); },
                 "patch"},
        BadInput{"missingPatchFile", [](auto& r, const auto& f) { r.patchFile = f.child("missing.plpatch"); },
                 "patch"},
        BadInput{"patchFileOfText", [](auto& r, const auto& f) { r.patchFile = f.child("text.plpatch"); },
                 "patch"},
        BadInput{"unknownParameter",
                 [](auto& r, const auto&) {
                     // A valid setting comes first, so the unknown one has to stop the render
                     // although part of the list could be applied.
                     r.settings = {"a_semi=2", "no_such_id=1"};
                 },
                 "parameter"},
        BadInput{"valueNotANumber", [](auto& r, const auto&) { r.settings = {"f1_cutoff=bright"}; }, "value"},
        BadInput{"valueNotFinite", [](auto& r, const auto&) { r.settings = {"f1_cutoff=nan"}; }, "value"},
        BadInput{"valueOutOfRange", [](auto& r, const auto&) { r.settings = {"f1_cutoff=1e6"}; }, "value"},
        BadInput{"unknownChoice", [](auto& r, const auto&) { r.settings = {"a_wave=GRANITE"}; }, "value"},
        BadInput{"settingWithoutValue", [](auto& r, const auto&) { r.settings = {"f1_cutoff"}; }, "setting"},
        BadInput{"noteWithoutLength", [](auto& r, const auto&) { setNotes(r, "60:0"); }, "note"},
        BadInput{"noteOutOfRange", [](auto& r, const auto&) { setNotes(r, "60:0:1,128:0:1"); }, "note"},
        BadInput{"noteOfNoLength", [](auto& r, const auto&) { setNotes(r, "60:0:0"); }, "note"},
        BadInput{"noteBeforeTheStart", [](auto& r, const auto&) { setNotes(r, "60:-1:1"); }, "note"},
        BadInput{"noteOfNoVelocity", [](auto& r, const auto&) { setNotes(r, "60:0:1:0"); }, "note"},
        BadInput{"emptyNoteList", [](auto& r, const auto&) { setNotes(r, " , "); }, "note"},
        BadInput{"nothingToPlay", [](auto& r, const auto&) { setNotes(r, {}); }, "nothing"},
        BadInput{"midiFileAndNotes", [](auto& r, const auto& f) { r.midiFile = f.child("text.mid"); },
                 "not both"},
        BadInput{"unsupportedRate", [](auto& r, const auto&) { r.sampleRate = 22050.0; }, "sample rate"},
        BadInput{"negativeTail", [](auto& r, const auto&) { r.tailSeconds = -1.0; }, "tail"},
        BadInput{"tinyBlocks", [](auto& r, const auto&) { r.blockSize = kMinBlockSize - 1; }, "block"},
        BadInput{"tooLong",
                 [](auto& r, const auto&) { setNotes(r, "60:" + juce::String(kMaxRenderSeconds) + ":1"); },
                 "limit"},
        BadInput{"outputFolderMissing", [](auto& r, const auto& f) { r.output = f.child("missing/out.wav"); },
                 "write"},
        BadInput{"outputFolderIsAFile",
                 [](auto& r, const auto& f) { r.output = f.child("text.mid/out.wav"); }, "write"},
        BadInput{"outputIsAFolder", [](auto& r, const auto& f) { r.output = f.child("sub"); }, "write"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// The program itself, as a script runs it.

TEST(RenderTool, ExitsCleanlyOrWithOneLine)
{
    struct Case
    {
        const char* label;
        juce::StringArray args; // after --out FILE
        // 0 for a finished render, 1 when the request is well formed but cannot be carried out,
        // such as an unknown patch, and 2 when the command line itself is wrong. Scripts can tell
        // the two failures apart by this.
        int exitCode;
    };
    const Case cases[] = {
        {"success", {"--notes", "60:0:0.2", "--tail", "0.1"}, 0},
        {"quietSuccess", {"--notes", "60:0:0.2", "--tail", "0.1", "--quiet"}, 0},
        {"unknownPatch", {"--notes", "60:0:0.2", "--patch", "No Such Patch Anywhere"}, 1},
        {"unknownParameter", {"--notes", "60:0:0.2", "--set", "no_such_id=1"}, 1},
        {"badValue", {"--notes", "60:0:0.2", "--set", "f1_cutoff=bright"}, 1},
        {"unknownOption", {"--notes", "60:0:0.2", "--loud"}, 2},
        // What the command line asks for is wrong before anything is read:
        {"unsupportedRate", {"--notes", "60:0:0.2", "--rate", "22050"}, 2},
        {"badTail", {"--notes", "60:0:0.2", "--tail", "-1"}, 2},
        {"badBlock", {"--notes", "60:0:0.2", "--block", "9000"}, 2},
        {"noNotes", {"--tail", "1"}, 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // New for each case, so the check that a failed run leaves no output cannot be upset by
        // the file of an earlier success.
        test::TempFolder folder;
        const auto output = folder.child("tool.wav");
        juce::StringArray args{"--out", output.getFullPathName()};
        args.addArray(c.args);

        const auto run = runTool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (c.exitCode == 0)
        {
            // No progress off a terminal; one summary line unless --quiet.
            if (c.args.contains("--quiet"))
                EXPECT_TRUE(run.output.isEmpty()) << run.output;
            else
            {
                EXPECT_TRUE(isOneErrorLine(run.output)) << run.output; // one line, the program's name first
                // The 0.30 s is the note's 0.2 s plus the tail of 0.1 s, and "INIT" is the name
                // shown when no patch is chosen.
                for (const auto* part : {"0.30 s of \"INIT\"", "tool.wav", " dBFS", " LUFS"})
                    EXPECT_TRUE(run.output.contains(part)) << part << " in " << run.output;
            }
            // No --rate is passed, so this also fixes the program's default of 48000 Hz: 0.3 s is
            // 14400 samples.
            EXPECT_EQ(readWav(output).length, expectedLength(0.2, 0.1, 48000.0));
        }
        else
        {
            EXPECT_TRUE(isOneErrorLine(run.output)) << run.output;
            EXPECT_FALSE(output.exists());
        }
    }
}

// The summary's figures are the file's, and a MIDI file without a note is
// rendered (its length may be wanted) with a warning.
TEST(RenderTool, SaysWhatItRenderedAndWarnsOfAFileWithoutNotes)
{
    test::TempFolder folder;
    RenderRequest request;
    request.output = folder.child("summary.wav");
    request.noteList = "60:0:0.5";
    const auto result = renderToFile(request);
    ASSERT_TRUE(result.ok) << result.error;
    const auto wav = readWav(request.output);
    EXPECT_NEAR(result.peak, test::peak(wav.mid), 0.1f); // the channels' mean peaks a little below either
    // Needed beside the check above, whose tolerance of 0.1 would let a peak of zero pass for a
    // quiet file.
    EXPECT_GT(result.peak, 0.0f);
    EXPECT_LT(result.loudness, 0.0);
    EXPECT_GT(result.loudness, -60.0);
    EXPECT_TRUE(result.warnings.isEmpty());
    // The request sets no tail, so the 2.50 s are the note's 0.5 s and a default tail of 2 s.
    EXPECT_TRUE(summaryLine(request, result).startsWith("2.50 s of \"INIT\" to "))
        << summaryLine(request, result);

    juce::MidiMessageSequence track;
    // A controller event gives the track something to hold without being a note. The end of the
    // track at tick 96, one quarter note, gives the file a length.
    track.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100).withTimeStamp(0));
    track.addEvent(juce::MidiMessage::endOfTrack().withTimeStamp(96));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(96);
    midi.addTrack(track);
    const auto silent = folder.child("silent.mid");
    {
        juce::FileOutputStream stream(silent);
        ASSERT_TRUE(stream.openedOk() && midi.writeTo(stream));
    }
    const auto run = runTool({"--out", folder.child("silent.wav").getFullPathName(), "--midi",
                              silent.getFullPathName(), "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Compared whole, so the warning must be the only output: --quiet drops the summary but not a
    // warning, and the exit code stays 0.
    EXPECT_EQ(run.output,
              "pumicelight-render: warning: the MIDI file " + silent.getFullPathName() + " holds no notes\n");
}

TEST(RenderTool, HelpDescribesEveryOption)
{
    const auto run = runTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Kept by hand, so a new option needs an entry here before its help text is tested.
    for (const auto* option :
         {"--out", "--midi", "--notes", "--bpm", "--patch", "--patch-file", "--list-patches", "--set",
          "--rate", "--bits", "--quality", "--tail", "--block", "--quiet"})
        EXPECT_TRUE(run.output.contains(option)) << option;
}

// A disk that fills up mid-render: the shell caps the size of any file the
// program writes and ignores the signal that would otherwise kill it, so the
// writes themselves fail, as they would on a full disk.
TEST(RenderTool, AFullDiskLeavesTheOldFileInPlace)
{
    BadInputFolder folder;
    const auto before = folder.contents();
    // The shell passes the tool's path as "$0" and the rest as "$@". An ignored signal and a size
    // limit both survive exec, and since exec replaces the shell, the exit code is the tool's own.
    // The limit of 16 counts blocks of 512 or 1024 bytes depending on the shell, at most 16 KiB,
    // while one second of 16-bit stereo at 48000 Hz takes 192000 bytes.
    const auto run =
        runCommand({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"", toolPath(), "--out",
                    folder.output().getFullPathName(), "--notes", "60:0:1"});

    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(isOneErrorLine(run.output)) << run.output;
    EXPECT_TRUE(run.output.contains("file too large"))
        << run.output; // the system's reason, not "cannot write"
    // The failure comes after writing has begun, so an intact old file shows that the samples went
    // to another name first. The listing below then shows that this other file was removed.
    EXPECT_EQ(folder.output().loadFileAsString(), kOldContents);
    EXPECT_EQ(folder.contents(), before);
}

} // namespace
} // namespace pl::render
