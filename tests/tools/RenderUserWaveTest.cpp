// The renderer plays the user's own tables: by name from the Wavetables
// folder, from a patch that carries one where the file is missing, and a
// damaged stored one as the built-in table with a note.

#include "render/Renderer.h"
#include "render/SoundChoice.h"
#include "render/UserWaves.h"

#include "dsp/oscillators/WavetableBank.h"

#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"
#include "support/Measure.h"
#include "support/TempFolder.h"
#include "support/WavBytes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pl::render
{
namespace
{

// Renders one short note at a time through the renderer and compares the resulting WAV files
// sample by sample. The fixture points the shared PatchLibrary at a temporary folder, with table
// files in a Wavetables folder beside the user folder, and the tests rescan after changing what
// lies there so that names resolve to the current files. Renders go through one helper that fixes
// the note and its length, so two outputs differ only by patch and settings. The samples are then
// read back from disk, which puts the file writing under test too.
class RenderUserWave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library outlives the test, so its earlier folder is kept here for TearDown to put
        // back; without that, later tests in the same process would go on using this one's.
        previousUserFolder = PatchLibrary::get().userFolder();
        folder.child("user").createDirectory();
        PatchLibrary::get().setUserFolder(folder.child("user"));
    }
    // Runs before the fixture's members are destroyed, so the library has let go of the temporary
    // folder by the time `folder` goes.
    void TearDown() override { PatchLibrary::get().setUserFolder(previousUserFolder); }

    // One 1024-sample sine cycle as a 16-bit file, as the simplest tools write.
    void addSineTable(const juce::String& name)
    {
        std::vector<float> cycle(1024);
        // Dividing by the full 1024 stops the last sample one step short of the start, so the
        // cycle repeats without a doubled point.
        for (size_t i = 0; i < cycle.size(); ++i)
            cycle[i] = 0.7f * (float)std::sin(2.0 * std::numbers::pi * (double)i / 1024.0);
        const auto bytes = test::wavBytes(cycle, test::wavLayout(test::WavSample::Pcm16));
        const auto tables = folder.child("Wavetables");
        tables.createDirectory();
        // A failed assertion here leaves only this helper: the failure is recorded, the rescan is
        // skipped and the calling test runs on.
        ASSERT_TRUE(tables.getChildFile(name + ".wav").replaceWithData(bytes.data(), bytes.size()));
        PatchLibrary::get().rescanUser();
    }

    // `patch` a patch's name, or a patch file's full path.
    RenderResult render(const juce::String& patch, const juce::StringArray& settings, const juce::String& out)
    {
        RenderRequest request;
        request.output = folder.child(out);
        request.noteList = "60:0:0.5";
        request.tailSeconds = 0.0;
        // An empty `patch` is not an absolute path, so it takes the name branch and leaves the
        // request with an empty patch name.
        if (juce::File::isAbsolutePath(patch))
            request.patchFile = juce::File(patch);
        else
            request.patch = patch;
        request.settings = settings;
        // Added to whatever the caller asks for, so both sides of a comparison carry it.
        request.settings.add("rv_on=0");
        return renderToFile(request);
    }

    // Returns the first channel, or an empty vector if the file can't be read. Two unreadable
    // files would therefore compare equal, which is why callers first assert that both renders
    // succeeded.
    std::vector<float> left(const juce::String& out)
    {
        std::unique_ptr<juce::AudioFormatReader> reader(
            juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(folder.child(out)), true));
        if (reader == nullptr) return {};
        juce::AudioBuffer<float> buffer((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read(&buffer, 0, (int)reader->lengthInSamples, 0, true, true);
        // Copies the samples out, since the buffer they lie in ends with this function.
        return {buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples()};
    }

    test::TempFolder folder;
    juce::File previousUserFolder;
};

TEST_F(RenderUserWave, PlaysATableOfTheFolderByNameInTune)
{
    addSineTable("Pure Sine");
    // The name is given in lower case although the file is "Pure Sine.wav", so the look-up has to
    // ignore case.
    const auto result = render({}, {"a_wave=pure sine", "f1_on=0"}, "sine.wav");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(render({}, {"f1_on=0"}, "basalt.wav").ok);
    const auto sine = left("sine.wav"), basalt = left("basalt.wav");
    ASSERT_EQ(sine.size(), basalt.size());
    // Shows that the setting took effect: had the name been dropped silently, both renders would
    // match and the pitch check below could still pass.
    EXPECT_NE(sine, basalt);
    const int from = 2400, length = 19200; // 50 ms to 450 ms
    const double hz = test::zeroCrossingFrequency(sine.data() + from, length, 48000.0);
    // Note 60 is 440 * 2^(-9/12) = 261.63 Hz, and 0.3% of that allows about 0.78 Hz either way,
    // far less than a semitone.
    EXPECT_NEAR(hz, 261.63, 261.63 * 0.003);
}

TEST_F(RenderUserWave, RefusesAnUnknownOrUnreadableTableInOneLine)
{
    const auto tables = folder.child("Wavetables");
    tables.createDirectory();
    // Starts like a WAV file but holds no usable header, so the name is present in the folder
    // while its contents can't be read.
    tables.getChildFile("Broken.wav").replaceWithText("RIFF....WAVEnothing");
    PatchLibrary::get().rescanUser();
    for (const char* setting : {"a_wave=No Such Table", "b_wave=broken"})
    {
        const auto result = render({}, {setting}, "refused.wav");
        EXPECT_FALSE(result.ok) << setting;
        EXPECT_FALSE(result.error.containsChar('\n')) << result.error;
        // Takes the text after "=", so the message must name the table that was asked for; case is
        // ignored because the file is "Broken" and the setting says "broken".
        EXPECT_TRUE(
            result.error.containsIgnoreCase(juce::String(setting).fromFirstOccurrenceOf("=", false, false)))
            << result.error;
        EXPECT_FALSE(folder.child("refused.wav").exists()) << setting;
    }
}

TEST_F(RenderUserWave, APatchCarryingItsTableSoundsTheSameWithoutTheFile)
{
    addSineTable("Carried");
    ASSERT_TRUE(render({}, {"a_wave=Carried"}, "from-folder.wav").ok);

    // The patch as a musician would save it, then the file goes away.
    auto patch = Patch::init();
    patch.name = "Carries A Table";
    ParamSetting setting;
    juce::String error;
    // Resolves the name while the file still exists; the table it finds is then stored in the
    // patch's first slot, the one for oscillator A.
    ASSERT_TRUE(parseSetting("a_wave=Carried", setting, error)) << error;
    patch.waves[0] = setting.wave;
    const auto file = folder.child("carries.plpatch");
    ASSERT_TRUE(writePatchFile(patch, file));
    // With the file gone and the library rescanned, the table can only come from the patch file.
    folder.child("Wavetables").deleteRecursively();
    PatchLibrary::get().rescanUser();

    const auto result = render(file.getFullPathName(), {}, "from-patch.wav");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.warnings.isEmpty());
    // Exact equality, so storing the table in the patch must lose nothing. It also needs the empty
    // patch name used for the first render to give the same sound as Patch::init().
    EXPECT_EQ(left("from-patch.wav"), left("from-folder.wav"));
}

TEST_F(RenderUserWave, ADamagedStoredTablePlaysTheBuiltInOneWithANote)
{
    auto patch = Patch::init();
    patch.name = "Damaged Table";
    // The element is added to the XML by hand, because the patch in memory has no table to write.
    auto doc = patchToXml(patch);
    auto* wave = doc->createNewChildElement("Wavetable");
    wave->setAttribute("osc", "A");
    wave->setAttribute("name", "Lost Saw");
    wave->setAttribute("frames", 32);
    wave->setAttribute("size", 2048);
    // The attributes promise 32 * 2048 = 65536 samples, far more than these few characters can
    // hold.
    wave->addTextElement("bm90IGEgdGFibGU=");
    const auto file = folder.child("damaged.plpatch");
    ASSERT_TRUE(file.replaceWithText(doc->toString()));
    ASSERT_TRUE(writePatchFile(patch, folder.child("plain.plpatch")));

    const auto damaged = render(file.getFullPathName(), {}, "damaged.wav");
    ASSERT_TRUE(damaged.ok) << damaged.error;
    ASSERT_EQ(damaged.warnings.size(), 1);
    EXPECT_TRUE(damaged.warnings[0].contains("Lost Saw")) << damaged.warnings[0];
    ASSERT_TRUE(render(folder.child("plain.plpatch").getFullPathName(), {}, "plain.wav").ok);
    // The plain patch differs only in lacking the Wavetable element, so equal samples mean the
    // damaged table left no trace in the sound.
    EXPECT_EQ(left("damaged.wav"), left("plain.wav"));
}

} // namespace
} // namespace pl::render

namespace pl::render
{
namespace
{

TEST_F(RenderUserWave, ExportsAnyTableAsAFileThatReadsBackToIt)
{
    addSineTable("Pure Sine");
    const auto tables = folder.child("Wavetables");
    juce::String error;
    // Exporting straight into the Wavetables folder lets the rescan below pick the copies up as
    // user tables.
    ASSERT_TRUE(exportWave("pure sine", tables.getChildFile("Sine Again.wav"), error)) << error;
    ASSERT_TRUE(exportWave("basalt", tables.getChildFile("Basalt Copy.wav"), error)) << error;
    PatchLibrary::get().rescanUser();

    UserWave original, again, basalt;
    ASSERT_TRUE(userWaveByName("Pure Sine", original, error)) << error;
    ASSERT_TRUE(userWaveByName("Sine Again", again, error)) << error;
    // Dereferenced on both sides, so the samples are compared and not the pointers to them.
    EXPECT_EQ(*again.cycles, *original.cycles);

    // A built-in table's export is its top level, frame by frame.
    ASSERT_TRUE(userWaveByName("Basalt Copy", basalt, error)) << error;
    const auto& bank = dsp::WavetableBank::get();
    // Frames lie end to end, so sample i of frame f is at f * kCycleSize + i. Steps of 97 sample
    // each frame sparsely, and the comparison is exact.
    for (int f = 0; f < UserWave::kNumFrames; ++f)
        for (int i = 0; i < UserWave::kCycleSize; i += 97)
            ASSERT_EQ((*basalt.cycles)[(size_t)(f * UserWave::kCycleSize + i)], bank.frame(0, 0, f)[i]);

    EXPECT_FALSE(exportWave("No Such", tables.getChildFile("x.wav"), error));
    EXPECT_TRUE(error.contains("No Such")) << error;
    EXPECT_FALSE(tables.getChildFile("x.wav").exists());
}

} // namespace
} // namespace pl::render
