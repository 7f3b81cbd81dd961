// The processor's operations on the current sound: load, step, init, mutate,
// save, follow the library, compare. They run on the message thread and keep
// the current identity, the stored values and the patch counter consistent.

#include "processor/PluginProcessor.h"

#include "patches/Categories.h"
#include "surface/ScreenModel.h"
#include "surface/Surface.h"

#include <cmath>

namespace pl
{
namespace
{

// Changes which patch is current and moves its values into the parameters, keeping each load or
// mutation to one undo step. Browsing, host program changes and init all end in loadPatchData,
// which records the new identity as an undoable action beside the parameter changes. The identity
// sits in currentPatch under currentLock, with storedValues, the program number and the modified
// flag next to it; patchCounter rises whenever it is replaced. Compare swaps sounds without
// touching the identity. Saving goes the other way, writing the live values to the library and
// then adopting the saved entry.
constexpr int kMaxStepAttempts = 600;
// Measured on the normalised 0 to 1 scale: smaller differences are rounding, not a change worth
// telling the host about.
constexpr float kUnchanged = 0.0000001f;
constexpr juce::int64 kLeftEditsNoticeMs = 4000;

// A uniform draw in [0, 1) that never reaches 1.
float draw(juce::Random& random)
{
    return std::min(random.nextFloat(), 0.9999999f);
}

} // namespace

// Takes a value in the parameter's own units; sanitising comes before the conversion because the
// host is notified with a normalised value.
void PumicelightProcessor::apply(int index, float plainValue)
{
    auto* param = paramObjects[(size_t)index];
    param->setValueNotifyingHost(param->convertTo0to1(sanitise(params()[(size_t)index], plainValue)));
}

std::array<float, kNumParams> PumicelightProcessor::currentValues() const
{
    std::array<float, kNumParams> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = rawValues[i]->load();
    return values;
}

// An unknown category counts as empty, which makes loadPatch return without doing anything.
int PumicelightProcessor::patchCount(int category) const
{
    if (category == kUserCategory) return library.count(kUserCategory);
    return juce::isPositiveAndBelow(category, kNumFactoryCategories) ? library.count(category) : 0;
}

// One patch load's change of identity, in the load's undo step beside the
// parameter values the tree records: undo gives the previous patch back whole,
// redo the loaded one.
class PumicelightProcessor::PatchIdentityChange : public juce::UndoableAction
{
public:
    PatchIdentityChange(PumicelightProcessor& owner, PatchIdentity before, PatchIdentity after)
        : processor(owner), previous(std::move(before)), loaded(std::move(after))
    {
    }

    // The undo manager calls this at once when the action is handed over, and again on each redo.
    // Only a redo looks the patch up in the library, since the first run has just been given fresh
    // data.
    bool perform() override
    {
        processor.restorePatchIdentity(loaded);
        if (performed) processor.refreshCurrentFromLibrary();
        performed = true;
        return true;
    }

    bool undo() override
    {
        processor.restorePatchIdentity(previous);
        processor.refreshCurrentFromLibrary();
        return true;
    }

    int getSizeInUnits() override { return (int)sizeof(*this); }

private:
    // Held by reference, so the processor must outlive every action in the undo history.
    PumicelightProcessor& processor;
    PatchIdentity previous, loaded;
    bool performed = false; // later performs are redos; a user patch may have moved meanwhile
};

PumicelightProcessor::PatchIdentity PumicelightProcessor::patchIdentity() const
{
    return {current(), storedValues, currentProgram.load(), differsFromStored()};
}

// Leaves the parameters alone: their values come back through the tree's own actions in the same
// undo step. For that reason comparing is cleared directly, as setCompare(false) would write
// editValues over them.
void PumicelightProcessor::restorePatchIdentity(const PatchIdentity& identity)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(currentLock);
        currentPatch = identity.current;
        leftEditsName = {};
    }
    storedValues = identity.storedValues;
    currentProgram = identity.program;
    modified = identity.modified;
    comparing = false;
    ++patchCounter;
}

void PumicelightProcessor::recordPendingEdits()
{
    // The parameter tree takes changed values, and with them their undo
    // actions, only when it syncs (on its own timer, or when copied): sync
    // now so that edits land in the undo step they belong to.
    parameters.copyState();
}

// User patches and an index below zero have no factory program, so the host keeps seeing the
// number it had.
int PumicelightProcessor::programOf(int category, int index) const
{
    if (category == kUserCategory || index < 0) return currentProgram;
    const auto& positions = library.factoryIndex(category);
    return juce::isPositiveAndBelow(index, (int)positions.size()) ? positions[(size_t)index]
                                                                  : currentProgram.load();
}

// The order matters. Compare ends and pending edits are synced while the old undo step is still
// open, so they stay in that step; only then does the "Patch" transaction begin.
void PumicelightProcessor::loadPatchData(const Patch& patch, int category, int index)
{
    // What undo brings back is the edit, not the stored sound heard while comparing.
    setCompare(false);
    recordPendingEdits();
    // Must be read before any parameter is written: afterwards the comparison with the stored
    // values would report the new sound as edits to the old patch.
    auto previous = patchIdentity();

    const auto& table = params();
    PatchIdentity loaded;
    loaded.current.name = patch.name;
    loaded.current.category = category;
    loaded.current.index = index;
    loaded.current.macroNames = patch.macroNames;
    loaded.current.userFile = patch.userFile;
    loaded.program = programOf(category, index);
    for (size_t i = 0; i < table.size(); ++i)
        loaded.storedValues[i] = sanitise(table[i], patch.values[i]);

    undoManager.beginNewTransaction("Patch");
    loading = true;
    for (size_t i = 0; i < table.size(); ++i)
    {
        auto* param = paramObjects[i];
        const float t = param->convertTo0to1(loaded.storedValues[i]);
        if (std::abs(param->getValue() - t) > kUnchanged) param->setValueNotifyingHost(t);
    }
    loading = false;
    // Copied out now because previous is moved from on the next line.
    const auto leftEdits = previous.modified ? previous.current.name : juce::String();
    undoManager.perform(new PatchIdentityChange(*this, std::move(previous), std::move(loaded)));
    // Has to follow perform, since restoring the identity clears leftEditsName and would wipe a
    // notice set earlier.
    if (leftEdits.isNotEmpty()) noteLeftEdits(leftEdits);
    // Syncs the loaded values into the "Patch" step, then opens a fresh one so the user's next
    // edit is undone separately.
    recordPendingEdits();
    undoManager.beginNewTransaction();
}

void PumicelightProcessor::noteLeftEdits(const juce::String& name)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(currentLock);
        leftEditsName = name;
        leftEditsMs = clock();
    }
    surface->showOverlay("EDITS KEPT", name + ": UNDO brings them back", kOverlayText, -1);
}

// An old notice is never erased by time, just no longer reported: 3999 ms after the load the name
// is returned, at 4000 ms an empty string.
juce::String PumicelightProcessor::getLeftEditsName() const
{
    const std::lock_guard<std::recursive_mutex> lock(currentLock);
    return clock() - leftEditsMs < kLeftEditsNoticeMs ? leftEditsName : juce::String();
}

// Out-of-range positions are pulled to the nearest patch: with 10 patches, 12 loads the last and
// -1 the first.
void PumicelightProcessor::loadPatch(int category, int index)
{
    const int count = patchCount(category);
    if (count <= 0) return;
    index = juce::jlimit(0, count - 1, index);
    loadPatchData(library.copy(category, index), category, index);
}

// Walks from the current position until it meets a patch. Running off either end enters the
// neighbouring category at its near edge, whatever the size of delta: from the last of three
// patches, +1 gives i = 3, so the next category starts at 0. An empty category fails the final
// test and the next attempt passes over it. The attempt limit ends the search when there is
// nothing to load.
void PumicelightProcessor::stepPatch(int delta)
{
    const auto start = current();
    int c = juce::jlimit(0, kNumCategories - 1, start.category);
    int i = std::max(start.index, -1);
    for (int attempt = 0; attempt < kMaxStepAttempts; ++attempt)
    {
        const int n = patchCount(c);
        i += delta;
        if (i >= n)
        {
            c = (c + 1) % kNumCategories;
            i = 0;
        }
        else if (i < 0)
        {
            c = (c + kNumCategories - 1) % kNumCategories;
            i = patchCount(c) - 1;
        }
        if (patchCount(c) > 0 && i >= 0)
        {
            loadPatch(c, i);
            return;
        }
    }
}

void PumicelightProcessor::initPatch()
{
    auto patch = Patch::init();
    patch.name = "INIT";
    // Index -1 marks a patch with no library position: the program number stays put, and a step
    // forward starts at the first patch of category 0.
    loadPatchData(patch, 0, -1);
}

void PumicelightProcessor::mutate(float amount)
{
    undoManager.beginNewTransaction("Mutate");
    juce::Random random;
    random.setSeedRandomly();
    // The amount scales how often stepped parameters change as well as how far continuous ones
    // move: at 0.5 a choice is redrawn with a chance of 0.175 and an integer moves by one with a
    // chance of 0.2.
    const float pChoice = 0.35f * amount;
    const float pInteger = 0.4f * amount;
    constexpr float spread = 1.15f;

    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& info = table[i];
        if (!info.randomizable || info.kind == Kind::Toggle) continue;
        const float m = rawValues[i]->load();
        switch (info.kind)
        {
            case Kind::Integer:
                if (draw(random) < pInteger) apply((int)i, m + (random.nextBool() ? 1.0f : -1.0f));
                break;
            case Kind::Choice:
                if (draw(random) < pChoice) apply((int)i, (float)random.nextInt(info.choices.size()));
                break;
            case Kind::Continuous:
            {
                // Three draws added together cluster around 1.5, so small moves are common and
                // large ones rare. With amount 1, u = 2.0 moves the normalised value up by 0.2875,
                // and the extremes stay within 0.8625 either way before the clamp.
                const float u = draw(random) + draw(random) + draw(random);
                const float g =
                    juce::jlimit(0.0f, 1.0f, toNormalised(info, m) + 0.5f * amount * spread * (u - 1.5f));
                apply((int)i, fromNormalised(info, g));
                break;
            }
            case Kind::Toggle:
                break;
        }
    }
    undoManager.beginNewTransaction();
}

// Returns false when the library cannot save, with the current identity, stored values and counter
// untouched. Without a valid file to overwrite, target stays empty and the name is swapped for a
// free one, so an existing patch keeps its name to itself.
bool PumicelightProcessor::saveCurrentAsUser(const juce::String& name, bool overwrite)
{
    const auto identity = current();
    Patch patch;
    patch.category = identity.category;
    patch.macroNames = identity.macroNames;
    patch.userFile = identity.userFile;
    patch.values = currentValues();

    const auto trimmed = name.trim();
    patch.name = trimmed.isNotEmpty() ? trimmed.substring(0, kMaxPatchNameLength) : juce::String("Untitled");

    // Overwrite only a file that really is one of the library's user patches:
    // the path may have come from a host's saved project, written by anyone.
    const juce::File file(identity.userFile);
    juce::File target;
    if (overwrite && identity.category == kUserCategory && identity.userFile.isNotEmpty() &&
        file.existsAsFile() && library.userIndexOfFile(file) >= 0)
        target = file;
    else
        patch.name = library.freeUserName(patch.name);

    const int saved = library.saveUser(patch, target);
    if (saved < 0) return false;

    {
        const std::lock_guard<std::recursive_mutex> lock(currentLock);
        currentPatch.name = patch.name;
        currentPatch.category = kUserCategory;
        currentPatch.index = saved;
        // Read back from the library, which settles where the patch was written.
        currentPatch.userFile = library.copy(kUserCategory, saved).userFile;
    }
    storedValues = currentValues();
    modified = false;
    ++patchCounter;
    return true;
}

// Looks the patch up by its file, because its index and name can change as the library does. If
// the file is gone the sound keeps its name but drops the path, and the negative index shows it
// has no place in the list.
void PumicelightProcessor::refreshCurrentFromLibrary()
{
    const std::lock_guard<std::recursive_mutex> lock(currentLock);
    if (currentPatch.category != kUserCategory || currentPatch.userFile.isEmpty()) return;
    const auto entry = library.userEntryOfFile(juce::File(currentPatch.userFile));
    currentPatch.index = entry.index;
    if (entry.index < 0)
        currentPatch.userFile = {};
    else
        currentPatch.name = entry.name;
    ++patchCounter;
}

void PumicelightProcessor::setCompare(bool on)
{
    // Turning compare on twice would otherwise capture the stored sound as editValues and lose the
    // edits.
    if (on == comparing) return;
    loading = true;
    if (on)
    {
        editValues = currentValues();
        for (int i = 0; i < kNumParams; ++i)
            apply(i, storedValues[(size_t)i]);
    }
    else
        for (int i = 0; i < kNumParams; ++i)
            apply(i, editValues[(size_t)i]);
    loading = false;
    comparing = on;
}

// Reports at least one program even with an empty factory bank, because hosts can misbehave when
// told there are none.
int PumicelightProcessor::getNumPrograms()
{
    return std::max(1, (int)library.factoryPatches().size());
}

const juce::String PumicelightProcessor::getProgramName(int index)
{
    const auto& factory = library.factoryPatches();
    if (factory.empty()) return current().name;
    const auto& patch = factory[(size_t)juce::jlimit(0, (int)factory.size() - 1, index)];
    return juce::String(kCategoryShort[(size_t)juce::jlimit(0, kNumCategories - 1, patch.category)]) + " - " +
           patch.name;
}

void PumicelightProcessor::setCurrentProgram(int index)
{
    // Taken before anything else and held until return, since the load below uses the undo manager
    // and the parameter tree.
    const HostCallLock hostCall;
    const auto& factory = library.factoryPatches();
    if (!juce::isPositiveAndBelow(index, (int)factory.size())) return;
    const auto& patch = factory[(size_t)index];
    const int category = juce::jlimit(0, kNumFactoryCategories - 1, patch.category);
    const auto& positions = library.factoryIndex(category);
    int position = 0;
    // Turns the host's flat program number into a position within its category, the inverse of
    // programOf: if the category holds programs 4, 9 and 12, program 9 is position 1.
    for (size_t b = 0; b < positions.size(); ++b)
        if (positions[b] == index) position = (int)b;
    loadPatchData(patch, category, position);
}

} // namespace pl
