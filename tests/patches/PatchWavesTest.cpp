// A patch carrying its oscillators' own tables: they survive the file, a
// damaged one falls back with a message and takes nothing else with it, and
// a patch without one is written exactly as before.

#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"
#include "patches/PatchWaves.h"
#include "patches/WavetableFiles.h"
#include "params/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace pl;

namespace
{

// Cycles as a tool might draw them, noisy enough to be a hard case for the
// compression: a saw per frame with a little seeded noise.
std::shared_ptr<const std::vector<float>> noisyCycles(std::uint32_t seed)
{
    // One flat block holds all the frames, one after another.
    std::vector<float> cycles((size_t)UserWave::kCycleFloats);
    // The seed fixes the noise, so every run packs the same data, and seeds 1 and 2 give two
    // tables that differ.
    juce::Random random((juce::int64)seed);
    for (size_t i = 0; i < cycles.size(); ++i)
    {
        // Climbs from 0 to just under 1 and starts again with each frame.
        const float x = (float)(i % UserWave::kCycleSize) / UserWave::kCycleSize;
        // The saw spans -0.8 to 0.8 and the noise adds at most 0.025 either way, so the samples
        // stay within about 0.825.
        cycles[i] = 0.8f * (2.0f * x - 1.0f) + 0.05f * (random.nextFloat() - 0.5f);
    }
    return std::make_shared<const std::vector<float>>(std::move(cycles));
}

Patch patchWithWaves()
{
    auto patch = Patch::init();
    patch.name = "OWN WAVES";
    patch.values[(size_t)pid::a_wave] = 7;
    // The empty third field is the problem text: nothing is wrong with this table.
    patch.waves[0] = {"My Saw", noisyCycles(1), {}};
    patch.waves[1] = {"Vocal Sweep", noisyCycles(2), {}};
    return patch;
}

Patch readBack(const juce::MemoryBlock& bytes)
{
    Patch out;
    // A failed read is reported but the patch is still returned, so the caller's own comparisons
    // go on and fail too.
    EXPECT_TRUE(patchFromText(bytes.toString(), out));
    return out;
}

TEST(PatchWaves, SurviveTheFileExactly)
{
    const auto patch = patchWithWaves();
    const auto bytes = patchFileBytes(patch);
    EXPECT_LT((std::int64_t)bytes.getSize(), kMaxPatchFileBytes) << "two noisy tables must fit a patch file";
    // Puts the size into the test report, where it can be watched as it nears the limit.
    RecordProperty("bytes", (int)bytes.getSize());
    const auto back = readBack(bytes);
    // The tables read back are new blocks of memory, so this equality rests on the samples
    // themselves; packing may not lose any precision.
    EXPECT_EQ(back.waves, patch.waves);
    EXPECT_EQ(back.values, patch.values);

    // Only picks an unused name; the file comes into being with the write below.
    const auto file = juce::File::createTempFile(kPatchFileExtension);
    ASSERT_TRUE(writePatchFile(patch, file));
    Patch fromDisk;
    EXPECT_TRUE(readPatchFile(file, fromDisk));
    EXPECT_EQ(fromDisk.waves, patch.waves);
    file.deleteFile();
}

TEST(PatchWaves, APatchWithoutThemIsWrittenAsBefore)
{
    auto patch = Patch::init();
    // A wave counts as set through its cycles, not its name.
    patch.waves[1].name = "named but never read"; // not set: nothing to store
    EXPECT_EQ(patchFileBytes(patch), patchFileBytes(Patch::init()));
    EXPECT_FALSE(patchFileBytes(patch).toString().contains(kWavetableTag));
}

juce::String deflatedBase64(const void* data, size_t size)
{
    juce::MemoryOutputStream deflated;
    {
        // The compressor writes its last bytes when it is destroyed. The inner block ends its life
        // before the result is read; without it the data would be cut short.
        juce::GZIPCompressorOutputStream zip(deflated, 9);
        zip.write(data, size);
    }
    return juce::Base64::toBase64(deflated.getData(), deflated.getDataSize());
}

TEST(PatchWaves, ADamagedTableFallsBackWithAMessageAndLosesNothingElse)
{
    const auto good = patchWithWaves();
    // The packed text of a good table, reused where only the length or an attribute is to be
    // wrong.
    const auto goodText = userWaveToXml(good.waves[0], 0)->getAllSubText();
    std::vector<float> nan((size_t)UserWave::kCycleFloats, 0.25f);
    // One bad sample among good ones is enough to refuse the table.
    nan[77] = std::numeric_limits<float>::quiet_NaN();
    // Deflates and unpacks without trouble, but yields only 1000 bytes, so nothing but the length
    // check can refuse it.
    const std::vector<unsigned char> shortTable(1000, 1);

    // One kind of damage: the text to put into the element, an attribute to change or null for
    // none, and a part of the message expected.
    struct Case
    {
        const char* what;
        juce::String text;
        const char* attribute;
        const char* value;
        const char* messageHas;
    };
    // Each case passes the checks before the one it aims at. Half of the good text is still
    // accepted as base64 and fails by its length, and the last two carry undamaged samples, so
    // only the frame count or size can be at fault.
    const std::vector<Case> cases = {
        {"not base64", "!!!! ####", nullptr, nullptr, "not base64"},
        {"no text", "", nullptr, nullptr, "not base64"},
        {"cut short", goodText.substring(0, goodText.length() / 2), nullptr, nullptr, "wrong length"},
        {"not deflated", juce::Base64::toBase64("plain text, not zlib", 20), nullptr, nullptr,
         "wrong length"},
        {"too few samples", deflatedBase64(shortTable.data(), shortTable.size()), nullptr, nullptr,
         "wrong length"},
        {"a NaN",
         userWaveToXml({"NaN", std::make_shared<const std::vector<float>>(nan), {}}, 0)->getAllSubText(),
         nullptr, nullptr, "out of range"},
        {"foreign frame count", goodText, "frames", "64", "not 32 frames"},
        {"foreign frame size", goodText, "size", "1024", "not 32 frames"},
    };
    for (const auto& c : cases)
    {
        // A fresh document for each case, so the damage does not add up.
        auto doc = patchToXml(good);
        for (auto* child : doc->getChildIterator())
            if (child->hasTagName(kWavetableTag) && child->getStringAttribute("osc") == "A")
            {
                // The old text has to go first, or the new one would be added behind it. For the
                // case without text the element stays empty.
                child->deleteAllTextElements();
                if (c.text.isNotEmpty()) child->addTextElement(c.text);
                if (c.attribute != nullptr) child->setAttribute(c.attribute, c.value);
            }
        Patch read;
        // A damaged table does not make the patch unreadable; the trouble is reported in the wave
        // alone.
        ASSERT_TRUE(patchFromXml(*doc, read)) << c.what;
        EXPECT_FALSE(read.waves[0].isSet()) << c.what;
        // The name stays with the wave although its samples were refused.
        EXPECT_EQ(read.waves[0].name, "My Saw") << c.what;
        EXPECT_TRUE(read.waves[0].problem.contains(c.messageHas)) << c.what << ": " << read.waves[0].problem;
        // The message must fit on one line.
        EXPECT_FALSE(read.waves[0].problem.containsChar('\n')) << c.what;
        EXPECT_EQ(read.waves[1], good.waves[1]) << c.what;
        EXPECT_EQ(read.values, good.values) << c.what;
        EXPECT_EQ(read.name, good.name) << c.what;
    }
}

TEST(PatchWaves, AnElementForNoOscillatorIsIgnored)
{
    auto doc = patchToXml(patchWithWaves());
    // Moves both elements to an oscillator that does not exist. Such an element is passed over
    // without a message, unlike a damaged table, which leaves one.
    for (auto* child : doc->getChildIterator())
        if (child->hasTagName(kWavetableTag)) child->setAttribute("osc", "C");
    Patch read;
    ASSERT_TRUE(patchFromXml(*doc, read));
    EXPECT_FALSE(read.waves[0].isSet());
    EXPECT_TRUE(read.waves[0].name.isEmpty());
    EXPECT_TRUE(read.waves[0].problem.isEmpty());
}

// A folder that lives as long as the object. The destructor removes it even when a failed ASSERT
// leaves the test early.
struct Scratch
{
    Scratch() : root(juce::File::createTempFile("pl-waves")) { root.createDirectory(); }
    ~Scratch() { root.deleteRecursively(); }
    juce::File root;
};

TEST(WavetableFolder, IsListedBesideTheUserPatches)
{
    Scratch scratch;
    const auto patches = scratch.root.getChildFile("User Patches");
    patches.createDirectory();
    // The library is given only the patch folder and has to find this one beside it by name.
    const auto tables = scratch.root.getChildFile("Wavetables");
    tables.createDirectory();
    // The contents are no real tables, which shows that listing goes by file name and does not
    // open the files. The mixed case covers both the extension and the sorting.
    for (const char* name : {"Saw 10.wav", "saw 2.WAV", "Formant.wav", "notes.txt", "Pad.plpatch"})
        tables.getChildFile(name).replaceWithText("x");
    // A folder with the right extension must be neither listed nor found.
    tables.getChildFile("Folder.wav").createDirectory();

    PatchLibrary library(patches, {});
    EXPECT_EQ(library.wavetableFolder(), tables);
    // Extensions are dropped, and numbers sort by value, so "saw 2" comes before "Saw 10".
    EXPECT_EQ(library.userWavetables(), juce::StringArray({"Formant", "saw 2", "Saw 10"}));
    // The lookup ignores case but returns the file as it is spelled on disk.
    EXPECT_EQ(library.userWavetableFile("SAW 2"), tables.getChildFile("saw 2.WAV"));
    EXPECT_EQ(library.userWavetableFile("Folder"), juce::File());

    // Added files show after the next rescan, as user patches do.
    tables.getChildFile("Bell.wav").replaceWithText("x");
    library.rescanUser();
    // "Bell" sorts before "Formant", so the new file takes the first row.
    EXPECT_EQ(library.userWavetables()[0], "Bell");
}

TEST(WavetableFiles, RefuseWhatIsNoTableBeforeReadingIt)
{
    Scratch scratch;
    juce::MemoryBlock bytes;
    juce::String error;
    EXPECT_FALSE(readWavetableFile(scratch.root.getChildFile("missing.wav"), bytes, error));
    EXPECT_TRUE(error.startsWith("no wavetable file")) << error;

    const auto empty = scratch.root.getChildFile("empty.wav");
    empty.create();
    EXPECT_FALSE(readWavetableFile(empty, bytes, error));
    EXPECT_TRUE(error.contains("empty")) << error;

    // 200 MB without writing them: a sparse file.
    const auto huge = scratch.root.getChildFile("huge.wav");
    huge.create();
    // The cast comes before the shift, so 200 << 20 = 209715200 bytes is worked out in the wide
    // type that the call takes.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), (std::uintmax_t)200 << 20);
    EXPECT_FALSE(readWavetableFile(huge, bytes, error));
    EXPECT_TRUE(error.contains("too large")) << error;
    // Nothing was loaded: the file is refused by its size before its contents are read.
    EXPECT_EQ(bytes.getSize(), 0u);

    // A folder exists and can be opened by path, but it is not a table.
    EXPECT_FALSE(readWavetableFile(scratch.root, bytes, error));
    EXPECT_TRUE(error.contains("not a regular file")) << error;

    // The slash must not turn the name into a subfolder, so the result has to lie directly in the
    // given folder.
    const auto file = wavetableFileFor(scratch.root.getChildFile("Wavetables"), "A/B: saw?");
    EXPECT_EQ(file.getParentDirectory(), scratch.root.getChildFile("Wavetables"));
    // The "Wavetables" folder does not exist yet, so the write has to create it.
    ASSERT_TRUE(writeWavetableFile(file, "RIFF", 4));
    // Four bytes are no complete wave file, yet reading succeeds: this step checks the file and
    // its size, not the format inside.
    EXPECT_TRUE(readWavetableFile(file, bytes, error)) << error;
    EXPECT_EQ(bytes.getSize(), 4u);
}

} // namespace
