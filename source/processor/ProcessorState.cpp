// The plug-in state: every parameter value and the identity of the current
// patch, in the framework's binary wrapper around one XML document.

#include "processor/PluginProcessor.h"

#include "params/Pages.h"
#include "patches/Categories.h"
#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"
#include "patches/SafeFile.h"
#include "surface/Surface.h"

namespace pl
{
namespace
{

constexpr const char* kStateTag = "PumicelightState";
constexpr juce::uint32 kBinaryMagic = 0x21324356; // "VC2!", the framework's wrapper

// The XML text inside the framework's binary wrapper: the magic, a 32-bit
// little-endian length, the text. Parsed with the guards every document from
// outside gets: a host project may come from anywhere.
std::unique_ptr<juce::XmlElement> xmlFromBinary(const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt(data) != kBinaryMagic)
        return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    const int stored = (int)juce::ByteOrder::littleEndianInt(bytes + 4);
    const int length = juce::jmin(stored, size - 8);
    if (length <= 0) return nullptr;
    return parseXmlGuarded(textFromBytes(bytes + 8, (size_t)length));
}

} // namespace

// The parameter tree a project's list restores to: one entry per parameter,
// whatever the list held. A value follows the rule of every value from
// outside, as a patch file's do (left to the framework, "nan" would restore
// as the bottom of the range and a value beyond the float range would go
// through an undefined conversion); of two entries for one parameter the
// last counts, as in a patch file; a parameter the list does not mention
// takes its default. Handing the framework the list as it came
// kept its gaps and doubles in the next saved state, so a project did not
// restore to itself.
juce::ValueTree PumicelightProcessor::restoredParameters(const juce::XmlElement& list)
{
    const auto& table = params();
    auto values = defaultSnapshot();
    for (auto* param : list.getChildIterator())
        if (const int i = indexOfPatchParam(param->getStringAttribute("id"));
            i >= 0 && param->hasAttribute("value"))
            values[i] = sanitiseParsed(table[(size_t)i], readNumber(param->getStringAttribute("value")));

    // The framework's own tree already lists every parameter once, in its
    // own order; keeping that order keeps a saved state byte for byte the
    // same through any number of saves and loads.
    auto tree = parameters.copyState();
    for (auto entry : tree)
        if (const int i = indexOfPatchParam(entry.getProperty("id").toString()); i >= 0)
            entry.setProperty("value", (double)values[i], nullptr);
    return tree;
}

void PumicelightProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Copying the parameter tree flushes pending values into it through the
    // undo manager, which the message thread uses as well.
    const HostCallLock hostCall;
    const auto identity = current();
    juce::XmlElement root(kStateTag);
    root.setAttribute("version", 1);
    root.setAttribute("patchName", identity.name);
    root.setAttribute("category", identity.category);
    root.setAttribute("index", identity.index);
    root.setAttribute("userFile", identity.userFile);
    for (int k = 0; k < kNumMacros; ++k)
        root.setAttribute("macro" + juce::String(k + 1), identity.macroNames[(size_t)k]);
    root.setAttribute("surface",
                      "page=" + juce::String(surface->getPage()) + ";fe=" + juce::String(surface->getBank()));

    if (auto paramsXml = parameters.copyState().createXml()) root.addChildElement(paramsXml.release());
    copyXmlToBinary(root, destData);
}

void PumicelightProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const HostCallLock hostCall;
    const auto root = xmlFromBinary(data, sizeInBytes);
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(kStateTag)) return;

    const auto paramsType = parameters.state.getType().toString();
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase(paramsType))
        {
            loading = true;
            parameters.replaceState(restoredParameters(*child));
            loading = false;
            break;
        }

    {
        const std::lock_guard<std::recursive_mutex> lock(currentLock);
        currentPatch.name = root->getStringAttribute("patchName", "INIT");
        currentPatch.category =
            juce::jlimit(0, kNumCategories - 1, readWholeNumber(root->getStringAttribute("category", "0")));
        currentPatch.index = readWholeNumber(root->getStringAttribute("index", "-1"), -1);
        const auto file = root->getStringAttribute("userFile");
        currentPatch.userFile = file.isEmpty() || !juce::File::isAbsolutePath(file)
                                    ? juce::String()
                                    : juce::File(file).getFullPathName();
        for (int k = 0; k < kNumMacros; ++k)
        {
            const auto key = "macro" + juce::String(k + 1);
            if (root->hasAttribute(key)) currentPatch.macroNames[(size_t)k] = root->getStringAttribute(key);
        }
    }

    for (const auto& token : juce::StringArray::fromTokens(root->getStringAttribute("surface"), ";", {}))
    {
        const auto key = token.upToFirstOccurrenceOf("=", false, false).trim();
        const int value = readWholeNumber(token.fromFirstOccurrenceOf("=", false, false));
        // Both clamp, and wake the surface's thread to redraw.
        if (key == "page")
            surface->selectPage(value);
        else if (key == "fe")
            surface->setBank(value);
    }

    // What "modified" and compare refer to: the stored patch when the state
    // names one the library still has, else the restored sound itself.
    const auto identity = current();
    bool stored = false;
    if (identity.category < kNumFactoryCategories && identity.index >= 0 &&
        identity.index < library.count(identity.category) &&
        library.name(identity.category, identity.index) == identity.name)
    {
        storedValues = library.copy(identity.category, identity.index).values;
        stored = true;
    }
    else if (const int k = library.userIndexOfFile(juce::File(identity.userFile));
             identity.userFile.isNotEmpty() && k >= 0)
    {
        storedValues = library.copy(kUserCategory, k).values;
        const std::lock_guard<std::recursive_mutex> lock(currentLock);
        currentPatch.index = k;
        stored = true;
    }
    if (!stored)
        for (size_t i = 0; i < storedValues.size(); ++i)
            storedValues[i] = rawValues[i]->load();

    ++patchCounter;
    undoManager.clearUndoHistory();
}

} // namespace pl
