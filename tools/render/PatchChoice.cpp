/*
 * Finds the patch that a piece of text means. A choice is tried as a bank number first, then as a
 * name among the user patches, then among the factory ones, and a prefix or category label narrows
 * where it looks. The searches collect every match, so that a name fitting several patches of one
 * side is reported with their places instead of one being picked silently. The printed list uses
 * the same bank numbers, places and "user:" prefix, so its first column can be given back as a
 * choice.
 */
#include "PatchChoice.h"

#include "TextNumber.h"
#include "files/ToolFiles.h"
#include "patches/Categories.h"
#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"

#include <vector>

namespace pl::render
{
namespace
{

// The value either means that no prefix was given: both sides are searched, user patches first.
enum class Side
{
    either,
    factory,
    user
};

// A match with the text that names it in pickOne's message when there are several.
struct Candidate
{
    ChosenPatch chosen;
    juce::String label; // "PADS 3/32  Grand Prismatic", "USER 2/5  Mine (file ...)"
};

bool isWholeNumberText(const juce::String& text)
{
    // The test for empty text is needed because containsOnly is true for it. Signs and points are
    // not digits, so "-1" and "1.5" are treated as names.
    return text.isNotEmpty() && text.containsOnly("0123456789");
}

// "PADS 3/32": a patch's place as the editor shows it.
juce::String placeText(int category, int position, int count)
{
    // Positions count from 0 inside and from 1 on display: position 2 of 32 in PADS gives "PADS
    // 3/32".
    return juce::String(kCategoryShort[(size_t)category]) + " " + juce::String(position + 1) + "/" +
           juce::String(count);
}

// Takes a "factory:" or "user:" prefix off `text`.
Side takeSide(juce::String& text)
{
    for (const auto& [prefix, side] : {std::pair{"factory:", Side::factory}, std::pair{"user:", Side::user}})
        if (text.startsWithIgnoreCase(prefix))
        {
            // Trimmed again so that "Factory: 3" leaves "3". Only one prefix is taken off.
            text = text.substring((int)std::strlen(prefix)).trim();
            return side;
        }
    return Side::either;
}

// Takes a host's "PADS - " category label off `text`: the category, or -1.
int takeCategoryLabel(juce::String& text)
{
    const auto label = text.upToFirstOccurrenceOf(" - ", false, false).trim();
    // Without " - " the label is the whole text, so equal lengths mean there is none. This relies
    // on text arriving trimmed.
    if (label.length() == text.length()) return -1;
    for (int c = 0; c < kNumCategories; ++c)
        if (label.equalsIgnoreCase(kCategoryShort[(size_t)c]))
        {
            // Cuts at the first " - " only, so "PADS - Slow - Deep" leaves "Slow - Deep". A label
            // that is no category leaves the text whole, as the dash may belong to the name.
            text = text.fromFirstOccurrenceOf(" - ", false, false).trim();
            return c;
        }
    return -1;
}

std::vector<Candidate> userMatches(const PatchLibrary& library, const juce::String& name)
{
    std::vector<Candidate> found;
    const juce::ScopedLock lock(library.getLock()); // the count and the copies from one list
    const int count = library.count(kUserCategory);
    for (int i = 0; i < count; ++i)
        if (library.name(kUserCategory, i).equalsIgnoreCase(name))
        {
            Candidate c;
            c.chosen.patch = library.copy(kUserCategory, i);
            c.chosen.userIndex = i;
            c.label = placeText(kUserCategory, i, count) + "  " + c.chosen.patch.name + " (" +
                      c.chosen.patch.userFile + ")";
            found.push_back(c);
        }
    return found;
}

std::vector<Candidate> factoryMatches(const PatchLibrary& library, const juce::String& name, int category)
{
    std::vector<Candidate> found;
    for (int c = 0; c < kNumFactoryCategories; ++c)
    {
        // A negative category searches them all.
        if (category >= 0 && c != category) continue;
        const auto& positions = library.factoryIndex(c);
        for (size_t p = 0; p < positions.size(); ++p)
        {
            const auto& patch = library.factoryPatches()[(size_t)positions[p]];
            if (!patch.name.equalsIgnoreCase(name)) continue;
            Candidate candidate;
            candidate.chosen.patch = patch;
            // positions[p] is the number in the whole bank, while p is only the place within this
            // category, which the label shows.
            candidate.chosen.bankNumber = positions[p];
            candidate.label = placeText(c, (int)p, (int)positions.size()) + "  " + patch.name + " (" +
                              juce::String(positions[p]) + ")";
            found.push_back(candidate);
        }
    }
    return found;
}

// Why no user patch of that name was listed, when a file of that name is
// in the user folder but could not be read; empty otherwise.
juce::String unreadableUserFile(const PatchLibrary& library, const juce::String& name)
{
    for (const auto& entry :
         juce::RangedDirectoryIterator(library.userFolder(), false, juce::String("*") + kPatchFileExtension))
    {
        const auto file = entry.getFile();
        // An unreadable file has no patch name to compare, so its file name stands in. Files the
        // library did load are passed over.
        if (!file.getFileNameWithoutExtension().equalsIgnoreCase(name) || library.userIndexOfFile(file) >= 0)
            continue;
        Patch ignored;
        juce::String error;
        // Reads the file again only to get the reason. The first file that fits decides, and if it
        // can be read now there is nothing to report.
        return readPatchFileChoice(file, ignored, error) ? juce::String() : error;
    }
    return {};
}

// Expects at least one match, which choosePatch checks first. With several, out stays unchanged.
bool pickOne(const std::vector<Candidate>& found, const juce::String& name, ChosenPatch& out,
             juce::String& error)
{
    if (found.size() == 1)
    {
        out = found.front().chosen;
        return true;
    }
    juce::StringArray labels;
    for (const auto& c : found)
        labels.add(c.label);
    error = "the patch name \"" + name + "\" fits " + juce::String(found.size()) +
            " patches: " + labels.joinIntoString("; ") + " (choose with factory:, user: or --patch-file)";
    return false;
}

} // namespace

bool readPatchFileChoice(const juce::File& file, Patch& out, juce::String& error)
{
    juce::MemoryBlock bytes;
    if (!tools::readInputFile(file, (std::size_t)kMaxPatchFileBytes, "patch file", bytes, error))
        return false;
    // Parsed into a local patch, so a damaged file leaves out untouched.
    Patch patch;
    if (!patchFromText(juce::String::createStringFromData(bytes.getData(), (int)bytes.getSize()), patch))
    {
        error = "patch file " + file.getFullPathName() + " is not a Pumicelight patch, or is damaged";
        return false;
    }
    out = patch;
    return true;
}

bool choosePatch(const juce::String& choice, ChosenPatch& out, juce::String& error)
{
    auto& library = PatchLibrary::get();
    const auto& factory = library.factoryPatches();
    auto text = choice.trim();
    const Side side = takeSide(text);

    // A bank position, unless it lies beyond the bank: then it is a name.
    int number = -1;
    // In a bank of 100, "99" is a position but "100" is looked up as a name. "user:" skips this
    // step, which is how a user patch named "7" can be reached.
    if (side != Side::user && isWholeNumberText(text) && parseWholeNumber(text, number) && number >= 0 &&
        number < (int)factory.size())
    {
        // Clears what an earlier choice may have left, such as a userIndex.
        out = {};
        out.patch = factory[(size_t)number];
        out.bankNumber = number;
        return true;
    }

    int category = -1;
    auto name = text;
    // Labels are read only without a prefix: "user:PADS - X" looks for a patch with that full
    // name.
    if (side == Side::either) category = takeCategoryLabel(name);
    if (category < 0) name = text;

    if (side != Side::factory && (category < 0 || category == kUserCategory))
    {
        const auto users = userMatches(library, name);
        // Any user match settles the search, so a user patch hides a factory patch of the same
        // name, and two user matches are an error even if one factory patch fits.
        if (!users.empty()) return pickOne(users, name, out, error);
    }
    if (side != Side::user && category != kUserCategory)
    {
        const auto factories = factoryMatches(library, name, category);
        if (!factories.empty()) return pickOne(factories, name, out, error);
    }

    // Asked only after the name searches found nothing, so a broken file never gets in the way of
    // a patch that can be used.
    if (side != Side::factory)
        if (const auto why = unreadableUserFile(library, name); why.isNotEmpty())
        {
            error = "no readable patch \"" + name + "\": " + why;
            return false;
        }
    // The range of the bank is added only for a choice of digits, where a number too high is the
    // likely mistake.
    error = "unknown patch \"" + text + "\"" +
            (isWholeNumberText(text) ? " (the factory bank has " + juce::String(factory.size()) +
                                           " patches, 0 to " + juce::String((int)factory.size() - 1) + ")"
                                     : juce::String()) +
            " (--list-patches lists them)";
    return false;
}

juce::String patchListText()
{
    auto& library = PatchLibrary::get();
    const auto& factory = library.factoryPatches();
    juce::String text;
    // The digits of the patch count are enough for every number, since the highest is one less: a
    // bank of 128 gives width 3.
    const int width = juce::String((int)factory.size()).length();
    for (int c = 0; c < kNumFactoryCategories; ++c)
    {
        // Goes by category, as the places are counted, so the bank numbers need not come out in
        // rising order.
        const auto& positions = library.factoryIndex(c);
        for (size_t p = 0; p < positions.size(); ++p)
            text << juce::String(positions[p]).paddedLeft(' ', width) << "  "
                 << placeText(c, (int)p, (int)positions.size()) << "  " << factory[(size_t)positions[p]].name
                 << "\n";
    }
    // Held to the end so that the count and the names come from the same state of the user list.
    const juce::ScopedLock lock(library.getLock());
    const int count = library.count(kUserCategory);
    for (int i = 0; i < count; ++i)
        text << "user:" << library.name(kUserCategory, i) << "  " << placeText(kUserCategory, i, count)
             << "  " << library.name(kUserCategory, i) << "\n";
    return text;
}

} // namespace pl::render
