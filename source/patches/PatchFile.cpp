/*
 * Turns a patch into an XML document and back, and moves that document to and from disk. Reading
 * runs from the file's bytes through a guarded parse to a local patch, which replaces the caller's
 * only once the whole tree has been read. Writing builds the tree, then its bytes in memory, then
 * hands them over to replace the file. Both directions rely on values[i] belonging to entry i of
 * the parameter table.
 */
#include "patches/PatchFile.h"

#include "patches/SafeFile.h"

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/PatchWaves.h"

#include <filesystem>
#include <map>

namespace pl
{
namespace
{

constexpr int kMaxMacroLabelLength = 10;

juce::String categoryNameFor(int category)
{
    // Any number outside the table is written as User, which keeps the array access in range.
    if (category < 0 || category >= kNumCategories) category = kUserCategory;
    return kCategoryNames[(size_t)category];
}

// Matching ignores case, and a name that matches no category falls back to User.
int categoryFromName(const juce::String& name)
{
    for (int c = 0; c < kNumCategories; ++c)
        if (name.equalsIgnoreCase(kCategoryNames[(size_t)c])) return c;
    return kUserCategory;
}

} // namespace

int indexOfPatchParam(const juce::String& id)
{
    // Built on the first call, then only read. Should an id occur twice in the table, emplace
    // keeps the first position.
    static const std::map<juce::String, int> index = []
    {
        std::map<juce::String, int> m;
        const auto& table = params();
        for (size_t i = 0; i < table.size(); ++i)
            m.emplace(table[i].id, (int)i);
        return m;
    }();

    const auto it = index.find(id);
    return it == index.end() ? -1 : it->second;
}

bool patchFromXml(const juce::XmlElement& root, Patch& out)
{
    if (!root.getTagName().equalsIgnoreCase("PumicelightPatch")) return false;

    // Starting from the init sound gives each parameter and macro label the document omits its
    // default.
    auto patch = Patch::init();
    patch.name = root.hasAttribute("name") ? root.getStringAttribute("name") : juce::String("Untitled");
    patch.name = patch.name.substring(0, kMaxPatchNameLength);
    patch.category = categoryFromName(root.getStringAttribute("category"));

    const auto& table = params();
    for (const auto* child : root.getChildIterator())
    {
        const auto& tag = child->getTagName();
        if (tag.equalsIgnoreCase("Param"))
        {
            const int i = indexOfPatchParam(child->getStringAttribute("id"));
            // Unknown ids are skipped, so a document with parameters this table lacks still loads.
            // If an id is repeated, the last value wins.
            if (i < 0) continue;
            patch.values[(size_t)i] =
                sanitiseParsed(table[(size_t)i], readNumber(child->getStringAttribute("value")));
        }
        else if (tag.equalsIgnoreCase("Macro"))
        {
            // Macros count from 1 in the document and from 0 in the array: index 1 fills
            // macroNames[0], while 0 and kNumMacros + 1 are ignored.
            const int index = readWholeNumber(child->getStringAttribute("index"));
            if (index < 1 || index > kNumMacros) continue;
            patch.macroNames[(size_t)index - 1] =
                child->getStringAttribute("name").substring(0, kMaxMacroLabelLength).toUpperCase();
        }
        else
        {
            UserWave wave;
            int osc = 0;
            // Elements with other tags are offered to the wavetable reader. The oscillator number
            // is used as an array index unchecked, so a true result must come with 0 or 1.
            if (userWaveFromXml(*child, wave, osc)) patch.waves[(size_t)osc] = std::move(wave);
        }
    }

    out = std::move(patch);
    return true;
}

std::unique_ptr<juce::XmlElement> patchToXml(const Patch& patch)
{
    auto root = std::make_unique<juce::XmlElement>("PumicelightPatch");
    root->setAttribute("version", 1);
    root->setAttribute("name", patch.name);
    root->setAttribute("category", categoryNameFor(patch.category));

    for (int k = 0; k < kNumMacros; ++k)
    {
        auto* macro = root->createNewChildElement("Macro");
        macro->setAttribute("index", k + 1);
        macro->setAttribute("name", patch.macroNames[(size_t)k]);
    }

    const auto& table = params();
    for (size_t i = 0; i < patch.values.size(); ++i)
    {
        auto* param = root->createNewChildElement("Param");
        param->setAttribute("id", table[i].id);
        param->setAttribute("value", (double)patch.values[i]);
    }
    // Only an oscillator playing its own table adds one: every other patch
    // is byte for byte what it always was.
    for (int osc = 0; osc < (int)patch.waves.size(); ++osc)
        if (patch.waves[(size_t)osc].isSet())
            root->addChildElement(userWaveToXml(patch.waves[(size_t)osc], osc).release());
    return root;
}

juce::MemoryBlock patchFileBytes(const Patch& patch)
{
    juce::MemoryOutputStream out;
    patchToXml(patch)->writeTo(out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

bool patchFromText(const juce::String& text, Patch& out)
{
    const auto root = parseXmlGuarded(text);
    return root != nullptr && patchFromXml(*root, out);
}

bool readPatchFile(const juce::File& file, Patch& out)
{
    // Only regular files: a FIFO would block the read for ever and a device
    // may never end. Symbolic links to regular files are fine.
    std::error_code error;
    const auto path = toPath(file);
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > (std::uintmax_t)kMaxPatchFileBytes) return false;

    juce::FileInputStream in(file);
    if (!in.openedOk()) return false;
    juce::MemoryBlock data;
    // Asks for one byte over the limit, so a file that grew after the size check is still caught:
    // 1048577 bytes read exceeds 1048576 and is refused.
    in.readIntoMemoryBlock(data, (ssize_t)kMaxPatchFileBytes + 1);
    if (in.getStatus().failed() || data.getSize() > (size_t)kMaxPatchFileBytes) return false;

    // Parsing text rather than the file also keeps the parser from
    // resolving references to other files.
    return patchFromText(textFromBytes(data), out);
}

bool writePatchFile(const Patch& patch, const juce::File& file)
{
    const auto bytes = patchFileBytes(patch);
    return replaceFileAtomically(file, bytes.getData(), bytes.getSize());
}

} // namespace pl
