// patchFromXml over document trees no parser would hand it. Each input starts
// from a real document, one of the factory bank's as our writer writes it,
// and edits it: attribute values of any text, ids of other parameters or of
// none, tags renamed, elements dropped, repeated, added or nested. The
// reader must accept exactly the documents with a patch root, and what it
// returns must be legal and survive a save.

#include "FuzzSupport.h"

#include "patches/Categories.h"
#include "patches/FactoryPatches.h"

namespace
{

using pl::fuzz::ByteReader;

// Text made of Unicode scalar values, as parsed XML always is.
juce::String anyText(ByteReader& in)
{
    // One byte sets the length, so an exhausted input gives an empty string, and a byte of 49
    // wraps to 0.
    const int length = in.range(0, 48);
    juce::String s;
    for (int i = 0; i < length; ++i)
    {
        // The first byte picks the spread: even draws 1 to 127 from one more byte, odd draws 1 to
        // 0xFFFF from two. Zero is left out because it would end the string early.
        auto c = (juce::juce_wchar)(in.u8() % 2 == 0 ? in.range(1, 127) : in.range(1, 0xFFFF));
        // The wide range can land on half of a surrogate pair, which is no character by itself: a
        // raw 0xD7FF becomes 0xD800, and is replaced here.
        if (c >= 0xD800 && c <= 0xDFFF) c = 'x';
        s += juce::String::charToString(c);
    }
    return s;
}

// What may stand where a number belongs.
juce::String anyValue(ByteReader& in)
{
    static const char* const odd[] = {"nan",        "-nan",  "inf",   "-inf", "1e39",  "-1e39",
                                      "1e-45",      "1e400", "0x1p3", " 12",  "12abc", "",
                                      "+5",         "-0",    "4.5e",  ".",    "1,5",   "99999999999999999999",
                                      "0.49999997", "0.5",   "-0.5",  "2.5"};
    switch (in.u8() % 4)
    {
        case 0:
            // The float comes from four raw input bytes, so it may be NaN, infinite or denormal;
            // the next case prints the same kind of number rounded to two decimals.
            return juce::String((double)in.f32());
        case 1:
            return juce::String(in.f32(), 2);
        case 2:
            return odd[in.u8() % (sizeof(odd) / sizeof(odd[0]))];
        default:
            return anyText(in);
    }
}

juce::String anyTag(ByteReader& in)
{
    static const char* const tags[] = {"Param", "param", "PARAM",           "Macro",
                                       "macro", "Other", "PumicelightPatch"};
    // Picks 0 to 6 index the seven tags and 7 means free text, so a tag added to the table needs
    // both the range and the test below raised.
    const int pick = in.range(0, 7);
    return pick < 7 ? juce::String(tags[pick]) : anyText(in);
}

juce::String anyId(ByteReader& in)
{
    const auto& table = pl::params();
    switch (in.u8() % 3)
    {
        case 0:
            return table[(size_t)in.range(0, (int)table.size() - 1)].id;
        case 1:
            // Same ids in capitals, to exercise how the reader matches case.
            return table[(size_t)in.range(0, (int)table.size() - 1)].id.toUpperCase();
        default:
            return anyText(in);
    }
}

juce::XmlElement* anyChild(juce::XmlElement& root, ByteReader& in)
{
    // Returns null for a root with no children, which repeated removals can bring about, so
    // callers must test the result. The child stays owned by the root.
    const int n = root.getNumChildElements();
    return n == 0 ? nullptr : root.getChildElement(in.range(0, n - 1));
}

void edit(juce::XmlElement& root, ByteReader& in)
{
    const int op = in.u8() % 10;
    switch (op)
    {
        case 0:
        {
            static const char* const keys[] = {"name", "category", "version", "Name"};
            const int k = in.range(0, 4);
            // The category index runs from 0 to 16, so the name table must hold at least 17
            // entries.
            root.setAttribute(k < 4 ? juce::String(keys[k]) : anyText(in),
                              in.u8() % 2 == 0 ? anyText(in)
                                               : juce::String(pl::kCategoryNames[(size_t)in.range(0, 16)]));
            break;
        }
        case 1:
            if (auto* child = anyChild(root, in)) child->setAttribute("value", anyValue(in));
            break;
        case 2:
            if (auto* child = anyChild(root, in)) child->setAttribute("id", anyId(in));
            break;
        case 3:
            if (auto* child = anyChild(root, in)) child->setTagName(anyTag(in));
            break;
        case 4:
            // Passing true deletes the element as well, so the pointer is dead after this call.
            if (auto* child = anyChild(root, in)) root.removeChildElement(child, true);
            break;
        case 5:
            // A deep copy, nested elements included, which the root then owns. Later edits can
            // change either twin, giving two elements with one id and different values.
            if (auto* child = anyChild(root, in)) root.addChildElement(new juce::XmlElement(*child));
            break;
        case 6:
        {
            auto* added = root.createNewChildElement(anyTag(in));
            added->setAttribute("id", anyId(in));
            added->setAttribute("value", anyValue(in));
            break;
        }
        case 7:
            if (auto* child = anyChild(root, in))
            {
                // The child is picked whatever its tag, and the index may be negative.
                child->setAttribute("index",
                                    in.u8() % 2 == 0 ? juce::String(in.range(-2, 12)) : anyValue(in));
                child->setAttribute("name", anyText(in));
            }
            break;
        case 8:
        {
            static const char* const roots[] = {"PumicelightPatch", "pumicelightpatch", "PumicelightState"};
            const int k = in.range(0, 3);
            root.setTagName(k < 3 ? juce::String(roots[k]) : anyText(in));
            break;
        }
        // Operation 9. The new element sits a level below what anyChild can reach, so later edits
        // touch it only by copying or removing its parent.
        default:
            if (auto* child = anyChild(root, in))
            {
                auto* nested = child->createNewChildElement(anyTag(in));
                nested->setAttribute("id", anyId(in));
                nested->setAttribute("value", anyValue(in));
            }
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    // The bank's documents, written once: each input edits a copy.
    static const auto bank = []
    {
        std::vector<Patch> patches;
        buildFactoryPatches(patches);
        // Appended last, this also keeps the bank from being empty, which the index range below
        // relies on.
        patches.push_back(Patch::init());
        std::vector<std::unique_ptr<juce::XmlElement>> trees;
        for (const auto& patch : patches)
            trees.push_back(patchToXml(patch));
        return trees;
    }();

    ByteReader in(data, size);
    auto root = std::make_unique<juce::XmlElement>(*bank[(size_t)in.range(0, (int)bank.size() - 1)]);
    // Ends because each edit consumes at least its operation byte; one that runs out midway
    // finishes on zeros. An empty input tests the first document unedited.
    while (!in.empty())
        edit(*root, in);

    Patch patch;
    patch.name = "untouched";
    const auto before = patch;
    const bool accepted = patchFromXml(*root, patch);
    // Judged on the edited tree and in both directions: "pumicelightpatch" must be accepted
    // however damaged its children are, and "PumicelightState" must be refused.
    fuzz::require(accepted == root->getTagName().equalsIgnoreCase("PumicelightPatch"),
                  "the reader's verdict does not follow the root tag");
    if (!accepted)
    {
        fuzz::require(patch == before, "a refused document changed the patch");
        return 0;
    }
    fuzz::requireLegalPatch(patch);
    fuzz::requireRoundTrip(patch);
    return 0;
}
