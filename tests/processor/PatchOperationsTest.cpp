// Operations on the current sound: load, step, init, mutate, save, compare,
// undo, programs and the stored reference that state restores.

#include "patches/Categories.h"
#include "patches/PatchFile.h"
#include "processor/PluginProcessor.h"
#include "support/TempFolder.h"
#include "surface/Surface.h"

#include <gtest/gtest.h>

#include <set>

namespace pid = pl::pid;

namespace
{

// Drives one processor through loading, stepping, saving, mutating, comparing, undo and state
// restore, on a bank of two patches per category. smallBank gives each factory patch a cutoff that
// follows from its place, so a single value tells which stored patch is playing. The fixture puts
// a library over a temporary user folder and a processor on top; tests change the sound through
// the processor and the files through the library, then look at current(), values and counters.
// The modified flag and the end of a comparison are brought up to date by timerCallback, which the
// tests call by hand.
constexpr int kPerCategory = 2;

// A small factory bank: two patches per category, each with its own cutoff.
void smallBank(std::vector<pl::Patch>& bank)
{
    for (int c = 0; c < pl::kNumFactoryCategories; ++c)
        for (int i = 0; i < kPerCategory; ++i)
        {
            auto p = pl::Patch::init();
            p.name = juce::String(pl::kCategoryNames[(size_t)c]) + " " + juce::String(i);
            p.category = c;
            p.isFactory = true;
            // Category 5, index 1 is place 5 * 2 + 1 = 11 and gets 100 + 110 = 210. Several tests
            // repeat this sum, so a change here has to be made there too.
            p.values[pid::f1_cutoff] = 100.0f + 10.0f * (float)(c * kPerCategory + i);
            p.macroNames[0] = "C" + juce::String(c);
            bank.push_back(p);
        }
}

class PatchOperations : public ::testing::Test
{
protected:
    // Saves straight to the library, leaving the processor's current patch alone. A failed ASSERT
    // in a helper returns only from the helper, so the test itself would go on.
    void addUserPatches(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            auto p = pl::Patch::init();
            p.name = name;
            ASSERT_GE(library.saveUser(p, {}), 0);
        }
    }

    void at(int category, int index) { processor.loadPatch(category, index); }
    // An index of -1 means that the sound has no place in the library's lists, as after initPatch
    // or when its user file is gone.
    std::pair<int, int> where() const { return {processor.current().category, processor.current().index}; }

    // The order matters: the library needs the folder and the processor needs the library.
    // Destruction runs in reverse, so the processor goes while its library still exists.
    juce::ScopedJuceInitialiser_GUI juce;
    pl::test::TempFolder folder;
    pl::PatchLibrary library{folder.get(), smallBank};
    pl::PumicelightProcessor processor{library};
};

} // namespace

TEST_F(PatchOperations, ConstructionLoadsTheFirstFactoryPatch)
{
    EXPECT_EQ(processor.current().name, "Pads 0");
    EXPECT_EQ(where(), std::make_pair(0, 0));
    EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), 100.0f);
    EXPECT_EQ(processor.getNumPrograms(), pl::kNumFactoryCategories * kPerCategory);
    EXPECT_FALSE(processor.undoManager.canUndo()) << "nothing before the first patch to undo to";
}

TEST_F(PatchOperations, SteppingWrapsThroughCategoriesAndSkipsAnEmptyUserList)
{
    struct Case
    {
        std::pair<int, int> from;
        int delta;
        std::pair<int, int> to;
    };
    // Each category holds two patches, so index 1 is the last: a step from 3/1 gives 4/0. With no
    // user patches, 15/1 and 0/0 are neighbours.
    const Case withoutUser[] = {
        {{15, 1}, 1, {0, 0}},  // last Cinematic to the first Pads
        {{0, 0}, -1, {15, 1}}, // and back
        {{3, 0}, 1, {3, 1}},
        {{3, 1}, 1, {4, 0}},
    };
    for (const auto& c : withoutUser)
    {
        at(c.from.first, c.from.second);
        processor.stepPatch(c.delta);
        EXPECT_EQ(where(), c.to) << c.from.first << "/" << c.from.second << " by " << c.delta;
    }

    processor.initPatch();
    // The init sound counts as standing just before the first patch of category 0. A step forward
    // gives 0/0, and a step back wraps to 15/1.
    EXPECT_EQ(where(), std::make_pair(0, -1));
    processor.stepPatch(1);
    EXPECT_EQ(where(), std::make_pair(0, 0));
    processor.initPatch();
    processor.stepPatch(-1);
    EXPECT_EQ(where(), std::make_pair(15, 1)) << "from init backwards: the last patch before Pads";

    // With user patches present, their list comes between 15/1 and 0/0. Stepping forwards enters
    // it at its first patch, stepping backwards at its last, index 2 of three.
    addUserPatches({"One", "Two", "Three"});
    at(15, 1);
    processor.stepPatch(1);
    EXPECT_EQ(where(), std::make_pair(pl::kUserCategory, 0));
    at(0, 0);
    processor.stepPatch(-1);
    EXPECT_EQ(where(), std::make_pair(pl::kUserCategory, 2));
}

TEST_F(PatchOperations, LoadingClampsAndIgnoresWhatIsNotThere)
{
    // An index that is too high is cut to the last one in its category, here 1.
    at(5, 99);
    EXPECT_EQ(where(), std::make_pair(5, 1));
    // A category that does not exist or holds no patches is ignored, and the sound loaded before
    // stays: 5/1, which is program 5 * 2 + 1 = 11.
    at(40, 0);
    at(pl::kUserCategory, 0); // no user patches
    at(-1, 0);
    EXPECT_EQ(where(), std::make_pair(5, 1));
    EXPECT_EQ(processor.getCurrentProgram(), 5 * kPerCategory + 1);
}

TEST_F(PatchOperations, SavedNamesAreTrimmedCutAndMadeUnique)
{
    addUserPatches({"bass", "Bass 2"});
    struct Case
    {
        juce::String asked, saved;
    };
    // Names are compared without regard to case, so "bass" and "Bass 2" are both taken and "Bass"
    // becomes "Bass 3". A name of spaces alone trims to nothing and becomes "Untitled", and 45
    // characters are cut to 40.
    const Case cases[] = {
        {"Bass", "Bass 3"},
        {"   ", "Untitled"},
        {"  Wide Pad  ", "Wide Pad"},
        {juce::String::repeatedString("x", 45), juce::String::repeatedString("x", 40)},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(processor.saveCurrentAsUser(c.asked, false)) << c.asked;
        EXPECT_EQ(processor.current().name, c.saved);
        EXPECT_EQ(processor.current().category, pl::kUserCategory);
        EXPECT_TRUE(juce::File(processor.current().userFile).existsAsFile());
        EXPECT_FALSE(processor.isModified());
    }
}

TEST_F(PatchOperations, OverwriteReplacesOnlyTheLibrarysOwnUserFile)
{
    at(2, 1);
    ASSERT_TRUE(processor.saveCurrentAsUser("Keys 1", true)) << "a factory patch is never overwritten";
    EXPECT_EQ(processor.current().category, pl::kUserCategory);
    const auto ownFile = juce::File(processor.current().userFile);
    // Counted after the first save has made the user file, so saving again under that name with
    // overwrite on must leave the number as it is.
    const int before = library.count(pl::kUserCategory);

    processor.setValue(pid::f1_cutoff, 3000.0f);
    ASSERT_TRUE(processor.saveCurrentAsUser("Keys 1", true));
    EXPECT_EQ(library.count(pl::kUserCategory), before);
    pl::Patch reread;
    // The path was noted before the second save, so finding the new cutoff there shows that the
    // same file was rewritten.
    ASSERT_TRUE(pl::readPatchFile(ownFile, reread));
    EXPECT_FLOAT_EQ(reread.values[pid::f1_cutoff], 3000.0f);

    // A project from someone else names a file outside the user folder.
    pl::test::TempFolder elsewhere;
    const auto victim = elsewhere.get().getChildFile("important.plpatch");
    ASSERT_TRUE(victim.replaceWithText("precious"));
    // The state is built by hand so that it can name any path, then packed with the framework's
    // own function so that it is read like a real one.
    juce::XmlElement state("PumicelightState");
    state.setAttribute("patchName", "Trojan");
    state.setAttribute("category", pl::kUserCategory);
    state.setAttribute("index", 0);
    state.setAttribute("userFile", victim.getFullPathName());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);
    processor.setStateInformation(blob.getData(), (int)blob.getSize());

    // Overwriting is asked for, but the path in the state lies outside the user folder. The save
    // therefore makes a new patch in the folder, which raises the count by one.
    ASSERT_TRUE(processor.saveCurrentAsUser("Trojan", true));
    EXPECT_EQ(victim.loadFileAsString(), "precious");
    EXPECT_EQ(juce::File(processor.current().userFile).getParentDirectory(), folder.get());
    EXPECT_EQ(library.count(pl::kUserCategory), before + 1);
}

TEST_F(PatchOperations, FailedSaveChangesNothing)
{
    // This is a copy, since plain auto drops any reference, so it keeps the name and category from
    // before the failed save.
    const auto before = processor.current();
    // A user folder that cannot exist: its parent is a plain file.
    const auto blocker = folder.get().getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    library.setUserFolder(blocker.getChildFile("patches"));
    EXPECT_FALSE(processor.saveCurrentAsUser("Nope", false));
    EXPECT_EQ(processor.current().name, before.name);
    EXPECT_EQ(processor.current().category, before.category);
}

TEST_F(PatchOperations, MutateKeepsWhatMustNotMove)
{
    const auto& table = pl::params();
    auto values = [&]
    {
        std::vector<float> v;
        for (int i = 0; i < pl::kNumParams; ++i)
            v.push_back(processor.getValue(i));
        return v;
    };

    const auto before = values();
    processor.mutate(0.0f);
    const auto still = values();
    // The tolerance grows with the value: 5000 may be off by 0.5, and anything of size 1 or less
    // by 0.0001.
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_NEAR(still[i], before[i], 1e-4f * std::max(1.0f, std::abs(before[i]))) << table[i].id;

    // Collects the id of each parameter that changed in at least one of the five rounds. Each
    // round is compared with its own start, so a value that moves and later returns is still
    // caught.
    std::set<juce::String> moved;
    for (int round = 0; round < 5; ++round)
    {
        const auto a = values();
        processor.mutate(1.0f);
        const auto b = values();
        for (size_t i = 0; i < table.size(); ++i)
            if (a[i] != b[i]) moved.insert(table[i].id);
    }
    // Switches, modulation sources and targets, play settings and the master volume are among the
    // ids that must stay put even at full strength.
    for (const char* fixed : {"a_on", "st_on", "me_loop", "l1_sync", "m1_src", "m16_dst", "macro3", "v_poly",
                              "v_mode", "v_gmode", "v_bend", "v_oct", "mst_volume", "arp_on"})
        EXPECT_EQ(moved.count(fixed), 0u) << fixed;
    // The two counts are added, so it is enough that one of these parameters moved.
    EXPECT_GT(moved.count("a_morph") + moved.count("f1_cutoff"), 0u)
        << "a full mutation moves continuous values";
    // The modified flag follows on a timer tick, so one is run by hand. Mutation changes values
    // only; the patch keeps its name.
    processor.timerCallback();
    EXPECT_TRUE(processor.isModified());
    EXPECT_EQ(processor.current().name, "Pads 0");
}

TEST_F(PatchOperations, CompareSwitchesBetweenEditAndStoredAndAnEditEndsIt)
{
    processor.setValue(pid::f1_cutoff, 5000.0f);
    processor.setCompare(true);
    // 100 is the cutoff stored in the first factory patch, which construction loaded.
    EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), 100.0f);
    processor.setCompare(false);
    EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), 5000.0f);

    processor.setCompare(true);
    // The edit starts from the stored values that are playing, not from the sound that was set
    // aside. The cutoff therefore stays at 100 once the comparison ends, and 5000 does not come
    // back.
    processor.setValue(pid::a_morph, 0.9f); // a knob turn while comparing
    processor.timerCallback();
    EXPECT_FALSE(processor.isComparing());
    EXPECT_FLOAT_EQ(processor.getValue(pid::a_morph), 0.9f);
    EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), 100.0f) << "the edit made while comparing is kept";
}

TEST_F(PatchOperations, UndoOfALoadBringsThePreviousPatchBackWhole)
{
    // 3/0 is place 3 * 2 = 6 in the bank, so its stored cutoff is 160; the next patch, place 7,
    // has 170.
    const float storedCutoff = 100.0f + 10.0f * 6;
    at(3, 0);
    const auto name = processor.current().name;
    const auto program = processor.getCurrentProgram();
    processor.setValue(pid::f1_cutoff, 4321.0f); // an unsaved edit, not yet in the tree
    // Loading over the unsaved edit must leave two steps to undo: first the load, then the edit
    // itself.
    processor.stepPatch(1);
    ASSERT_EQ(where(), std::make_pair(3, 1));
    const auto loadedName = processor.current().name;

    struct Expected
    {
        const char* step;
        juce::String name;
        std::pair<int, int> at;
        float cutoff;
        bool modified;
    };
    auto check = [&](const Expected& e)
    {
        // copyState first writes parameter values that are still waiting into the tree, so the
        // checks see what remains after that, not a value about to be overwritten.
        processor.parameters.copyState();
        EXPECT_EQ(processor.current().name, e.name) << e.step;
        EXPECT_EQ(where(), e.at) << e.step;
        EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), e.cutoff) << e.step;
        // The tick brings the modified flag up to date with the values that undo or redo has just
        // put back.
        processor.timerCallback();
        EXPECT_EQ(processor.isModified(), e.modified) << e.step;
    };

    const auto loadedCutoff = 100.0f + 10.0f * 7;
    const Expected edited{"one undo: the edit, under its own name", name, {3, 0}, 4321.0f, true};
    const Expected stored{"two undos: the stored patch", name, {3, 0}, storedCutoff, false};
    const Expected loaded{"redo twice: the loaded patch", loadedName, {3, 1}, loadedCutoff, false};

    ASSERT_TRUE(processor.undoManager.undo());
    check(edited);
    EXPECT_EQ(processor.getCurrentProgram(), program);
    // Comparing here must not disturb the history: the undo that follows still has to reach the
    // stored patch.
    processor.setCompare(true);
    EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), storedCutoff) << "COMPARE plays the stored patch";
    processor.setCompare(false);

    // The second undo takes back the edit, so the cutoff is 160 again and the patch counts as
    // unmodified.
    ASSERT_TRUE(processor.undoManager.undo());
    check(stored);
    ASSERT_TRUE(processor.undoManager.redo());
    check({"one redo: the edit again", name, {3, 0}, 4321.0f, true});
    // The second redo repeats the load, which also moves the program number on by one.
    ASSERT_TRUE(processor.undoManager.redo());
    check(loaded);
    EXPECT_EQ(processor.getCurrentProgram(), program + 1);
}

TEST_F(PatchOperations, UndoOfALoadMadeWhileComparingBringsTheEditBack)
{
    at(3, 0);
    processor.setValue(pid::f1_cutoff, 4321.0f);
    processor.setCompare(true);
    // At this moment the stored cutoff of 160 is playing and the edit is set aside. Undoing the
    // load has to return the edit's 4321, with the comparison ended.
    at(9, 1);
    ASSERT_TRUE(processor.undoManager.undo());
    processor.parameters.copyState();
    EXPECT_EQ(where(), std::make_pair(3, 0));
    EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), 4321.0f);
    EXPECT_FALSE(processor.isComparing());
    EXPECT_TRUE(processor.isModified());
}

TEST_F(PatchOperations, UndoBackToAUserPatchFollowsItsFile)
{
    addUserPatches({"Alpha", "Beta"});
    at(pl::kUserCategory, 0);
    const auto file = juce::File(processor.current().userFile);
    at(2, 0);
    // Read before the undo, so that the change of patch can be seen as a higher count.
    const auto counter = processor.getPatchCounter();
    ASSERT_TRUE(processor.undoManager.undo());
    EXPECT_EQ(processor.current().name, "Alpha");
    EXPECT_EQ(juce::File(processor.current().userFile), file);
    EXPECT_GT(processor.getPatchCounter(), counter) << "the screens hear of the change of name";
    // Goes forward to patch 2/0 again, so that the same undo can be run a second time, now with
    // the file gone.
    ASSERT_TRUE(processor.undoManager.redo());

    // The undo step still refers to a user file that no longer exists. The sound and its name come
    // back, but without an index or a path.
    ASSERT_TRUE(file.deleteFile());
    library.rescanUser();
    ASSERT_TRUE(processor.undoManager.undo());
    EXPECT_EQ(processor.current().name, "Alpha") << "kept as an unsaved sound";
    EXPECT_EQ(processor.current().index, -1);
    EXPECT_TRUE(processor.current().userFile.isEmpty()) << "SAVE must not write to a file that is gone";
}

TEST_F(PatchOperations, LeavingUnsavedEditsSaysThatUndoBringsThemBack)
{
    juce::int64 now = 100000;
    // The clock reads this local variable, so the test moves time by adding to it instead of
    // waiting.
    processor.setClock([&now] { return now; });
    auto& surface = processor.getSurface();
    // The view is made afresh at each call, so the overlay shows the processor and the clock as
    // they are at that moment.
    auto overlay = [&] { return surface.makeView(surface.now()).overlay; };

    at(3, 0);
    // Patch 3/0 was left without an edit, so no notice may appear.
    processor.stepPatch(1);
    EXPECT_TRUE(processor.getLeftEditsName().isEmpty()) << "nothing was left behind";
    EXPECT_NE(overlay().title, "EDITS KEPT");

    const auto edited = processor.current().name;
    processor.setValue(pid::f1_cutoff, 4321.0f);
    processor.stepPatch(1);
    EXPECT_EQ(processor.getLeftEditsName(), edited);
    ASSERT_TRUE(overlay().showing);
    EXPECT_EQ(overlay().title, "EDITS KEPT");
    EXPECT_EQ(overlay().text, edited + ": UNDO brings them back");
    // The notice still stands 3999 after the step and is gone at exactly 4000.
    now += 3999;
    EXPECT_EQ(processor.getLeftEditsName(), edited);
    now += 1;
    EXPECT_TRUE(processor.getLeftEditsName().isEmpty()) << "a short notice";

    processor.setValue(pid::f1_cutoff, 1234.0f);
    processor.stepPatch(1);
    ASSERT_TRUE(processor.getLeftEditsName().isNotEmpty());
    // The clock has not moved since the step, so it is the undo and not the time limit that
    // removes the notice.
    processor.undoManager.undo();
    EXPECT_TRUE(processor.getLeftEditsName().isEmpty()) << "once they are back, the notice goes";
}

TEST_F(PatchOperations, UserPatchesThatMoveOrVanishAreFollowed)
{
    addUserPatches({"Alpha", "Beta"});
    at(pl::kUserCategory, 1);
    const auto file = juce::File(processor.current().userFile);
    const auto counter = processor.getPatchCounter();

    // The file goes behind the processor's back. rescanUser brings the library up to date, and the
    // refresh then makes the processor look for its patch again; the sound stays under its name,
    // without a place or a file.
    ASSERT_TRUE(file.deleteFile());
    library.rescanUser();
    processor.refreshCurrentFromLibrary();
    EXPECT_EQ(processor.current().index, -1);
    EXPECT_TRUE(processor.current().userFile.isEmpty());
    EXPECT_EQ(processor.current().name, "Beta");
    EXPECT_GT(processor.getPatchCounter(), counter);

    at(3, 0);
    // Taken after the load, which may itself raise the counter, so that only the refresh is
    // measured.
    const auto factoryCounter = processor.getPatchCounter();
    processor.refreshCurrentFromLibrary();
    EXPECT_EQ(processor.getPatchCounter(), factoryCounter) << "a factory patch has nothing to follow";
}

TEST_F(PatchOperations, ProgramsAreTheFactoryBank)
{
    // Program 3 is 3 / 2 = category 1 with remainder 1, so index 1. Its name is the category's
    // short form, a dash and the patch name.
    EXPECT_EQ(processor.getProgramName(3), juce::String(pl::kCategoryShort[1]) + " - Atmospheres 1");
    // Asking for the name of a program past the end gives that of the last one, whereas selecting
    // such a program is ignored.
    EXPECT_EQ(processor.getProgramName(100000),
              processor.getProgramName(pl::kNumFactoryCategories * kPerCategory - 1));
    processor.setCurrentProgram(-1);
    processor.setCurrentProgram(100000);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // 9 / 2 gives category 4 with remainder 1, so index 1.
    processor.setCurrentProgram(9);
    EXPECT_EQ(processor.getCurrentProgram(), 9);
    EXPECT_EQ(where(), std::make_pair(4, 1));
}

TEST_F(PatchOperations, RestoredStateFindsItsStoredPatchOnlyWhenTheNameStillMatches)
{
    // 6/1 is place 13 in the bank, so its stored cutoff is 230. The saved state carries 999
    // instead.
    at(6, 1);
    processor.setValue(pid::f1_cutoff, 999.0f);
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);

    pl::PumicelightProcessor restored{library};
    // The state holds the edited values, while the reference comes from the library, found by
    // place and name. That is why the restored sound counts as modified and COMPARE plays 230.
    restored.setStateInformation(blob.getData(), (int)blob.getSize());
    restored.timerCallback();
    EXPECT_TRUE(restored.isModified())
        << "the factory patch is the reference, and the cutoff differs from it";
    restored.setCompare(true);
    EXPECT_FLOAT_EQ(restored.getValue(pid::f1_cutoff), 100.0f + 10.0f * 13);

    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    // Only the name changes; category and index still point at 6/1. As the names no longer agree,
    // that patch is not used as the reference, and the restored values stand as their own.
    xml->setAttribute("patchName", "Renamed Since");
    juce::MemoryBlock renamed;
    juce::AudioProcessor::copyXmlToBinary(*xml, renamed);
    pl::PumicelightProcessor other{library};
    other.setStateInformation(renamed.getData(), (int)renamed.getSize());
    other.timerCallback();
    EXPECT_FALSE(other.isModified()) << "an unknown patch is its own reference";
    EXPECT_EQ(other.current().name, "Renamed Since");
}

TEST_F(PatchOperations, HostileStateBlobsChangeNothing)
{
    processor.setValue(pid::f1_cutoff, 2222.0f);
    const auto before = processor.current();

    // The fixed seed gives the same blobs on each run. Their sizes go from 0 to 399 bytes.
    juce::Random random(42);
    std::vector<juce::MemoryBlock> blobs;
    for (int n = 0; n < 50; ++n)
    {
        juce::MemoryBlock b((size_t)random.nextInt(400));
        random.fillBitsRandomly(b.getData(), b.getSize());
        blobs.push_back(b);
    }
    // Writes a fixed number, a length, the text and a closing zero byte. The length is passed
    // separately from the text, so a case can claim one that is wrong.
    auto wrapped = [](const juce::String& text, juce::uint32 length)
    {
        juce::MemoryOutputStream out;
        out.writeInt(0x21324356);
        out.writeInt((int)length);
        out << text;
        out.writeByte(0);
        return out.getMemoryBlock();
    };
    // 200000 elements, one inside the other, would take a parser that calls itself for each level
    // very deep into its stack.
    const juce::String deep =
        juce::String::repeatedString("<a>", 200000) + juce::String::repeatedString("</a>", 200000);
    blobs.push_back(wrapped("<PumicelightState/>", 0));
    blobs.push_back(wrapped("<PumicelightState patchName=\"x\"/>", 0xffffffffu));
    // The length of 14 is correct, so it is the content that must be turned down; the next blob is
    // well-formed with a correct 22, but has a different root element.
    blobs.push_back(wrapped("not xml at all", 14));
    blobs.push_back(wrapped("<Other patchName=\"x\"/>", 22));
    blobs.push_back(wrapped("<PumicelightState>" + deep + "</PumicelightState>", 0x7fffffff));
    // The entity contains itself twice, so expanding it would double the text at each round
    // without end.
    blobs.push_back(
        wrapped("<!DOCTYPE a [<!ENTITY b \"&b;&b;\">]><PumicelightState patchName=\"&b;\"/>", 200));

    // The same processor takes the blobs one after another, and the cutoff and name set before the
    // first must still be there after the last.
    for (const auto& blob : blobs)
        processor.setStateInformation(blob.getData(), (int)blob.getSize());
    EXPECT_FLOAT_EQ(processor.getValue(pid::f1_cutoff), 2222.0f);
    EXPECT_EQ(processor.current().name, before.name);
}
