// The user's guide (docs/guide) read against the program: the parameters,
// patches, pages, menu items, categories and folders it names are the
// program's, and the MIDI chart says what the engine does with each message.
// The commands and install paths are checked by guide_check.sh.

#include "dsp/engine/Engine.h"
#include "params/Pages.h"
#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/FactoryPatches.h"
#include "patches/PatchLibrary.h"
#include "processor/Settings.h"
#include "support/EnginePlayer.h"
#include "support/TestSupport.h"
#include "surface/ControllerMessages.h"
#include "surface/OwnerFile.h"
#include "surface/SurfaceTables.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace
{

juce::File guideFolder()
{
    return pl::test::sourceDir().getChildFile("docs/guide");
}

// A missing chapter is reported but does not stop the test: the text is then empty, and the
// caller's searches in it fail as well.
juce::String chapter(const char* name)
{
    const auto file = guideFolder().getChildFile(name);
    EXPECT_TRUE(file.existsAsFile()) << name;
    return file.loadFileAsString();
}

// Takes the Markdown files directly in the folder, not in subfolders. The added newline keeps the
// last line of one file from running into the first of the next.
juce::String wholeGuide()
{
    juce::String text;
    for (const auto& file : guideFolder().findChildFiles(juce::File::findFiles, false, "*.md"))
        text << file.loadFileAsString() << "\n";
    return text;
}

// Returns one capture group of each match, in text order with repeats kept. Group 0 would be the
// whole match.
std::vector<std::string> matches(const juce::String& text, const std::regex& pattern, int group = 1)
{
    std::vector<std::string> found;
    // The iterators point into this string, so it has to stay alive for the whole loop; iterating
    // over a temporary would leave them dangling.
    const auto s = text.toStdString();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[group].str());
    return found;
}

// The rows of the Markdown table that follows a line starting with `heading`:
// each row's cells, trimmed, header and rule left out.
std::vector<juce::StringArray> tableAfter(const juce::String& text, const juce::String& heading)
{
    std::vector<juce::StringArray> rows;
    auto lines = juce::StringArray::fromLines(text);
    int i = 0;
    // When the heading is the table's own header row, such as "| category |", the second search
    // stops on the same line. When it is not found, i reaches the end and the result is empty,
    // which callers must check for.
    while (i < lines.size() && !lines[i].startsWith(heading))
        ++i;
    while (i < lines.size() && !lines[i].startsWith("|"))
        ++i;
    for (i += 2; i < lines.size() && lines[i].startsWith("|"); ++i)
    {
        // Cuts off the outer bars first, so "| a | b |" becomes " a | b " and splits into two
        // cells, with no empty ones at the ends.
        auto cells = juce::StringArray::fromTokens(lines[i].substring(1, lines[i].lastIndexOf("|")), "|", "");
        cells.trim();
        rows.push_back(cells);
    }
    return rows;
}

std::set<juce::String> factoryNames()
{
    std::vector<pl::Patch> bank;
    pl::buildFactoryPatches(bank);
    std::set<juce::String> names;
    for (const auto& patch : bank)
        names.insert(patch.name);
    return names;
}

TEST(UserGuide, EveryParameterIdItNamesIsInTheTable)
{
    // Backticked lower-case words with an underscore, and the macros, are ids.
    const std::regex id("`((?:[a-z][a-z0-9]*_[a-z0-9_]+)|macro[0-9]+)`");
    const auto ids = matches(wholeGuide(), id);
    // A loop over no ids would pass without checking anything, so a pattern that stops matching
    // the guide has to fail here.
    ASSERT_FALSE(ids.empty());
    for (const auto& name : ids)
        EXPECT_GE(pl::indexOfParam(name), 0) << "the guide names `" << name << "`, which is no parameter";
}

TEST(UserGuide, EveryOrdinaryPageHasItsTableInTheSoundChapter)
{
    // The matrix pages are described as a whole; OSC B, UNISON B and LFO 2
    // as the twins of OSC A, UNISON A and LFO 1.
    const juce::StringArray twins{"OSC B", "UNISON B", "LFO 2"};
    const auto sound = chapter("03-the-sound.md");
    for (const auto& page : pl::pages())
    {
        if (page.kind != 0 || twins.contains(page.title)) continue;
        // The marker must match to the character, with the title in quotes, so renaming a page in
        // the program fails here until the chapter follows.
        EXPECT_TRUE(sound.contains("<!-- params: --page \"" + juce::String(page.title) + "\" -->"))
            << "03-the-sound.md has no table for the page " << page.title;
    }
    for (const auto& twin : twins)
        EXPECT_TRUE(sound.contains(twin)) << twin;
}

TEST(UserGuide, EveryPatchItSuggestsIsInTheFactoryBank)
{
    const auto bank = factoryNames();
    int named = 0;
    // "Try **A** (...), **B** ..." paragraphs of the sound chapter.
    for (const auto& paragraph : juce::StringArray::fromTokens(chapter("03-the-sound.md"), "\n\n", ""))
    {
        if (!paragraph.trimStart().startsWith("Try ")) continue;
        for (const auto& name : matches(paragraph.replace("\n", " "), std::regex(R"(\*\*([^*]+)\*\*)")))
        {
            ++named;
            EXPECT_TRUE(bank.count(juce::String(name))) << "03-the-sound.md suggests \"" << name << "\"";
        }
    }
    // The examples of each category in the patches chapter, in that category.
    std::vector<pl::Patch> patches;
    pl::buildFactoryPatches(patches);
    // The third cell holds the examples, separated by commas. A row with fewer cells gives an
    // empty string here, as StringArray checks its index, and so adds no examples.
    for (const auto& row : tableAfter(chapter("05-patches.md"), "| category |"))
        for (auto example : juce::StringArray::fromTokens(row[2], ",", ""))
        {
            ++named;
            example = example.trim();
            const auto it = std::find_if(patches.begin(), patches.end(),
                                         [&](const pl::Patch& p) { return p.name == example; });
            // Fatal, because the next line dereferences the iterator, which must not be done at
            // the end of the vector.
            ASSERT_NE(it, patches.end()) << "05-patches.md names \"" << example << "\"";
            EXPECT_EQ(juce::String(pl::kCategoryNames[(size_t)it->category]), row[0]) << example;
        }
    // Guards both loops above: if the chapters' layout changed and few names were picked out, the
    // checks would pass for want of anything to check.
    EXPECT_GT(named, 40);
}

TEST(UserGuide, TheCategoriesAreTheBanksInItsOrder)
{
    const auto rows = tableAfter(chapter("05-patches.md"), "| category |");
    // Fatal, because the loop uses the row number as an index into the name tables. The comparison
    // goes by position, so rows in another order fail.
    ASSERT_EQ(rows.size(), (size_t)pl::kNumFactoryCategories);
    for (size_t c = 0; c < rows.size(); ++c)
    {
        EXPECT_EQ(rows[c][0], juce::String(pl::kCategoryNames[c]));
        EXPECT_EQ(rows[c][1], juce::String(pl::kCategoryShort[c]));
    }
}

TEST(UserGuide, ThePagesAreTheControllersInTheirSections)
{
    const auto rows = tableAfter(chapter("04-the-controller.md"), "| section | pages |");
    ASSERT_EQ(rows.size(), (size_t)pl::kNumSections);
    size_t total = 0;
    for (int s = 0; s < pl::kNumSections; ++s)
    {
        EXPECT_EQ(rows[(size_t)s][0], juce::String(pl::kSectionNames[(size_t)s]));
        juce::StringArray expected;
        for (const auto& page : pl::pages())
            if (page.section == s) expected.add(page.title);
        auto listed = juce::StringArray::fromTokens(rows[(size_t)s][1], ",", "");
        listed.trim();
        // Comparing string arrays takes order into account, so the pages must be listed in the
        // program's order, not merely be present.
        EXPECT_EQ(listed, expected) << pl::kSectionNames[(size_t)s];
        total += (size_t)listed.size();
    }
    // Catches a page whose section number is outside the range looped over: it would be in no
    // expected list, and the row checks alone would miss it.
    EXPECT_EQ(total, pl::pages().size());
}

TEST(UserGuide, TheMenuIsTheControllersInItsOrder)
{
    const auto rows = tableAfter(chapter("04-the-controller.md"), "| item | does |");
    ASSERT_EQ(rows.size(), (size_t)pl::kNumMenuItems);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][0], juce::String(pl::kMenuItems[i]));
}

// The folders the guide names are where the program looks, written with ~
// for the home folder (the test runs in a scratch home).
juce::String underHome(const juce::File& file)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
    // Cuts by length without checking the prefix, so the file has to lie below the home folder:
    // with a home of /tmp/h, /tmp/h/a/b becomes ~/a/b.
    return "~" + file.getFullPathName().substring(home.length());
}

TEST(UserGuide, TheFoldersItNamesAreThePrograms)
{
    const auto guide = wholeGuide();
    const juce::String userFolder = underHome(pl::PatchLibrary::defaultUserFolder());
    const juce::String settings =
        underHome(pl::Settings::defaultFolder().getChildFile(pl::Settings::kFileName));
    const juce::String owner = underHome(pl::ownerFileIn(pl::defaultOwnerFolder()));
    for (const auto& path : {userFolder, settings, owner})
        EXPECT_TRUE(guide.contains(path)) << "the guide never names " << path;
    EXPECT_TRUE(guide.contains(pl::PatchLibrary::kUserFolderVariable));

    // And no other folder under ~/.config or ~/Documents.
    for (const auto& named : matches(guide, std::regex(R"(`(~/(?:\.config|Documents)/[^`]*)`)")))
        EXPECT_TRUE(juce::String(named) == userFolder || juce::String(named) == settings ||
                    juce::String(named) == owner || juce::String(named) == "~/.config/user-dirs.dirs")
            << "the guide names " << named;
}

// ---- the MIDI chart -----------------------------------------------------------

// A held chord with and without one message in the middle: whether the
// message changed a sample of the output.
bool changesTheSound(const juce::MidiMessage& message, const pl::Snapshot& snapshot)
{
    // Each render builds a new player, so no state carries over and the message is the one
    // difference between the two runs.
    const auto render = [&](bool withMessage)
    {
        pl::test::EnginePlayer player;
        player.snapshot = snapshot;
        player.noteOn(0, 60, 90);
        player.noteOn(0, 67, 90);
        // Sample 4800 lies half way between the note-ons at 0 and the note-offs at 9600, so the
        // message meets sounding notes. The render goes on to 48000 to take in the release, where
        // a held pedal shows.
        if (withMessage) player.add(4800, message);
        player.noteOff(9600, 60);
        player.noteOff(9600, 67);
        return player.render(48000);
    };
    const auto plain = render(false), with = render(true);
    // An exact comparison: it relies on the engine giving identical samples for identical input,
    // or every message would seem to change the sound.
    return plain.left != with.left || plain.right != with.right;
}

std::set<int> numbersAfter(const juce::String& text, const std::string& words)
{
    std::set<int> numbers;
    // The words go into the pattern as they are, so characters special to a regex would act as
    // such. The set drops repeated numbers.
    for (const auto& n : matches(text, std::regex(words + R"( ([0-9]+))")))
        numbers.insert(std::stoi(n));
    return numbers;
}

TEST(UserGuide, TheMidiChartSaysWhatTheEngineAnswers)
{
    const auto midi = chapter("06-midi.md");
    const auto answeredPart = midi.upToFirstOccurrenceOf("## What it ignores", false, false);
    const auto ignoredPart = midi.fromFirstOccurrenceOf("## What it ignores", false, false)
                                 .upToFirstOccurrenceOf("## Channel 15", false, false);

    const auto answered = numbersAfter(answeredPart, "Control change");
    EXPECT_EQ(answered, (std::set<int>{1, 64, 120, 123}));
    std::set<int> ignored;
    // The outer pattern takes a bold list up to its closing asterisks, the inner one each number
    // followed by a bracket: "7 (volume), 10 (pan)" gives 7 and 10.
    for (const auto& list : matches(ignoredPart, std::regex(R"(Control changes ([0-9 (),a-z]+)\*\*)")))
        for (const auto& n : matches(juce::String(list), std::regex(R"(([0-9]+) \()")))
            ignored.insert(std::stoi(n));
    EXPECT_EQ(ignored, (std::set<int>{7, 10, 11, 74}));
    EXPECT_TRUE(ignoredPart.contains("reset all controllers (121)"));

    // Aftertouch is heard once the matrix routes it somewhere.
    auto snapshot = pl::defaultSnapshot();
    // The same routing serves all the checks below, so where a pressure message is expected to
    // change nothing, a missing route cannot be the reason.
    snapshot[pl::pid::modSlotSource(0)] = 11; // AFTERTOUCH
    snapshot[pl::pid::modSlotDest(0)] = 20;   // CUTOFF 1
    snapshot[pl::pid::modSlotAmount(0)] = -1.0f;

    for (const int number : answered)
        for (const int value : {0, 127})
        {
            // Controller 64 at 127 holds the notes past their note-offs at 9600, so the tail
            // differs. 120 and 123 are expected to act at both values.
            const bool expected = number != 64 || value >= 64; // a pedal left up changes nothing
            if (number == 1 && value == 0) continue;           // the wheel is already down
            EXPECT_EQ(changesTheSound(juce::MidiMessage::controllerEvent(1, number, value), snapshot),
                      expected)
                << "control change " << number << " = " << value;
        }
    for (const int number : {7, 10, 11, 74, 121, 0, 32, 100, 101, 6})
        for (const int value : {0, 127})
            EXPECT_FALSE(changesTheSound(juce::MidiMessage::controllerEvent(1, number, value), snapshot))
                << "control change " << number << " = " << value;

    ASSERT_TRUE(answeredPart.contains("| Pitch bend |"));
    // The wheel's centre is 8192, so 12000 is a bend upwards; a message at the centre would leave
    // the pitch as it was.
    EXPECT_TRUE(changesTheSound(juce::MidiMessage::pitchWheel(1, 12000), snapshot));
    ASSERT_TRUE(answeredPart.contains("| Channel pressure (aftertouch) |"));
    EXPECT_TRUE(changesTheSound(juce::MidiMessage::channelPressureChange(1, 100), snapshot));
    ASSERT_TRUE(answeredPart.contains("| Polyphonic key pressure |"));
    EXPECT_TRUE(changesTheSound(juce::MidiMessage::aftertouchChange(1, 60, 100), snapshot));
    // The chord holds 60 and 67, so pressure on 62 has no voice to act on. The check before uses
    // 60, which sounds.
    EXPECT_FALSE(changesTheSound(juce::MidiMessage::aftertouchChange(1, 62, 100), snapshot))
        << "key pressure on a key not held";
    ASSERT_TRUE(
        answeredPart.contains("| MIDI Tuning Standard single-note tuning change (`F0 7F .. 08 02`) |"));
    // createSysExMessage adds the opening F0 and the closing F7 itself, so the array holds just
    // the bytes between them.
    const juce::uint8 retune[] = {0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 60, 61, 0x00, 0x00};
    EXPECT_TRUE(
        changesTheSound(juce::MidiMessage::createSysExMessage(retune, (int)sizeof(retune)), snapshot));
    ASSERT_TRUE(ignoredPart.contains("tuning messages above"));
    const juce::uint8 foreign[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00};
    EXPECT_FALSE(
        changesTheSound(juce::MidiMessage::createSysExMessage(foreign, (int)sizeof(foreign)), snapshot));
    ASSERT_TRUE(ignoredPart.contains("**Program change**"));
    EXPECT_FALSE(changesTheSound(juce::MidiMessage::programChange(1, 5), snapshot));

    // Every channel is heard alike.
    ASSERT_TRUE(midi.contains("listens on every MIDI channel"));
    // Note 64 is not in the chord, so it adds a voice of its own. Channel 15 is among them: the
    // controller's control changes there do not take its notes away.
    for (const int channel : {2, 10, 15, 16})
        EXPECT_TRUE(changesTheSound(juce::MidiMessage::noteOn(channel, 64, (juce::uint8)90), snapshot));
}

TEST(UserGuide, TheControllersChannel15MessagesAreTheOnesItNames)
{
    // "control changes on MIDI channel 15 (controllers 2 to 26 and 70 to 99)"
    const auto midi = chapter("06-midi.md");
    ASSERT_TRUE(midi.contains("channel 15 (controllers 2 to 26 and 70 to 99)"));
    // Goes through all 128 numbers, so the edges of both ranges are covered: 26 is taken and 27 is
    // not, 69 is not and 70 is. The same numbers on channel 14 must be left alone.
    for (int number = 0; number < 128; ++number)
    {
        const bool taken = (number >= 2 && number <= 26) || (number >= 70 && number <= 99);
        EXPECT_EQ(pl::isControllerMessage(juce::MidiMessage::controllerEvent(15, number, 64)), taken)
            << number;
        EXPECT_FALSE(pl::isControllerMessage(juce::MidiMessage::controllerEvent(14, number, 64))) << number;
    }
    EXPECT_FALSE(pl::isControllerMessage(juce::MidiMessage::noteOn(15, 60, (juce::uint8)100)));
    EXPECT_FALSE(pl::isControllerMessage(juce::MidiMessage::pitchWheel(15, 9000)));
}

} // namespace
