// The writer: the patch document's exact layout, and that what it writes
// reads back as the same sound.

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/PatchFile.h"
#include "patches/SafeFile.h"

#include <gtest/gtest.h>

namespace pl
{
namespace
{

// Writes patches to file bytes, decodes them again, and checks both the exact text and the patch
// read back from it. textOf joins patchFileBytes to textFromBytes, so the tests see decoded text
// rather than raw bytes. The layout tests look at that text by line or as parsed XML, while the
// round-trip tests give it to patchFromText and compare the result with the patch they started
// from. Random patches come from fixed seeds, so a failure repeats with the same values.
juce::String textOf(const Patch& patch)
{
    const auto bytes = patchFileBytes(patch);
    return textFromBytes(bytes);
}

juce::StringArray linesOf(const juce::String& text)
{
    juce::StringArray lines;
    // Splitting at "\n" alone leaves the "\r" on the end of each line, which is why the expected
    // lines in the wrapping test end in "\r".
    lines.addTokens(text, "\n", "");
    return lines;
}

// A patch with every value somewhere inside its range, drawn with a fixed seed.
Patch randomPatch(juce::int64 seed)
{
    juce::Random random(seed);
    auto patch = Patch::init();
    const auto& table = params();
    // The parameter table and the patch's values share one index. Each draw from 0 up to 1 is
    // mapped to its own row's range, in table order, so adding or moving a row changes what a seed
    // gives to the rows after it.
    for (size_t i = 0; i < table.size(); ++i)
        patch.values[i] = sanitise(table[i], fromNormalised(table[i], random.nextFloat()));
    return patch;
}

TEST(PatchWriter, StartsWithTheDeclarationAndEndsLinesWithCrLf)
{
    const auto text = textOf(Patch::init());
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Once every "\r\n" pair is gone, a "\n" or "\r" still found must have stood alone; -1 is the
    // answer for a character that is not there.
    const auto withoutCrLf = text.replace("\r\n", "");
    EXPECT_EQ(withoutCrLf.indexOfChar('\n'), -1);
    EXPECT_EQ(withoutCrLf.indexOfChar('\r'), -1);
    EXPECT_GT(linesOf(text).size(), 250);
}

TEST(PatchWriter, WritesRootMacrosAndParamsInOrderWithTheirAttributesInOrder)
{
    auto patch = randomPatch(7);
    patch.name = "Glass Terrace";
    patch.category = 3;
    for (size_t k = 0; k < patch.macroNames.size(); ++k)
        patch.macroNames[k] = "M" + juce::String((int)k);

    const auto text = textOf(patch);
    const auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "PumicelightPatch");
    ASSERT_EQ(root->getNumAttributes(), 3);
    EXPECT_EQ(root->getAttributeName(0), "version");
    EXPECT_EQ(root->getAttributeValue(0), "1");
    EXPECT_EQ(root->getAttributeName(1), "name");
    EXPECT_EQ(root->getAttributeValue(1), "Glass Terrace");
    EXPECT_EQ(root->getAttributeName(2), "category");
    EXPECT_EQ(root->getAttributeValue(2), kCategoryNames[3]);

    const auto& table = params();
    // The count is asserted before the loops because getChildElement returns null past the last
    // child, and the loops dereference it. Macros come first, so parameter i is child kNumMacros +
    // i.
    ASSERT_EQ(root->getNumChildElements(), kNumMacros + (int)table.size());
    for (int k = 0; k < kNumMacros; ++k)
    {
        const auto* macro = root->getChildElement(k);
        EXPECT_EQ(macro->getTagName(), "Macro");
        ASSERT_EQ(macro->getNumAttributes(), 2);
        EXPECT_EQ(macro->getAttributeName(0), "index");
        // The file counts macros from 1 and the array from 0: macroNames[0], here "M0", goes with
        // index="1".
        EXPECT_EQ(macro->getAttributeValue(0), juce::String(k + 1));
        EXPECT_EQ(macro->getAttributeName(1), "name");
        EXPECT_EQ(macro->getAttributeValue(1), patch.macroNames[(size_t)k]);
    }
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto* element = root->getChildElement(kNumMacros + (int)i);
        EXPECT_EQ(element->getTagName(), "Param");
        ASSERT_EQ(element->getNumAttributes(), 2);
        EXPECT_EQ(element->getAttributeName(0), "id");
        EXPECT_EQ(element->getAttributeValue(0), table[i].id);
        EXPECT_EQ(element->getAttributeName(1), "value");
        // The framework's double serialiser, which a juce::var of a double also uses.
        EXPECT_EQ(element->getAttributeValue(1), juce::var((double)patch.values[i]).toString())
            << table[i].id;
        EXPECT_EQ(element->getNumChildElements(), 0);
    }

    // Elements without children are written as empty elements.
    EXPECT_TRUE(text.contains("<Macro index=\"1\" name=\"M0\"/>"));
    // The check stops at the value attribute because the value itself comes from the random draw.
    EXPECT_TRUE(text.contains("<Param id=\"" + table[0].id + "\" value="));
    EXPECT_FALSE(text.contains("</Param>"));
}

TEST(PatchWriter, WrapsAttributesOnceALineRunsPastSixtyColumns)
{
    auto patch = Patch::init();
    patch.category = kUserCategory;

    // version (12 columns) and a 40-character name (48) make exactly 60: no wrap.
    patch.name = juce::String::repeatedString("n", 40);
    auto lines = linesOf(textOf(patch));
    EXPECT_EQ(lines[2], "<PumicelightPatch version=\"1\" name=\"" + patch.name + "\" category=\"User\">\r");

    // One more character and the category moves to the next line, aligned
    // under the first attribute.
    patch.name = juce::String::repeatedString("n", 41);
    lines = linesOf(textOf(patch));
    // The longer name makes 12 + 49 = 61 columns, one past the limit. The break replaces the space
    // before category, so nothing stands between the closing quote and the line end.
    EXPECT_EQ(lines[2], "<PumicelightPatch version=\"1\" name=\"" + patch.name + "\"\r");
    // "<PumicelightPatch" is 17 characters long; the usual space before an attribute then brings
    // category right under version.
    EXPECT_EQ(lines[3], juce::String::repeatedString(" ", 17) + " category=\"User\">\r");
}

TEST(PatchWriter, WritesAnOutOfRangeCategoryAsUser)
{
    // 17 is one past 16, the highest category the round-trip cases use; the other two lie far
    // above and just below the range.
    for (int category : {-1, 17, 1000})
    {
        auto patch = Patch::init();
        patch.category = category;
        const auto root = juce::parseXML(textOf(patch));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getStringAttribute("category"), "User") << category;
    }
}

struct RoundTripCase
{
    const char* label;
    juce::int64 seed; // 0: the init values
    juce::String name;
    int category;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTripCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.label;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RoundTrip, ReadsBackTheSamePatch)
{
    const auto& c = GetParam();
    auto patch = c.seed == 0 ? Patch::init() : randomPatch(c.seed);
    patch.name = c.name;
    patch.category = c.category;
    patch.macroNames[0] = "A B C";
    // These are the five characters with predefined XML entities. Placed in a macro name, they
    // test escaping in every case, whatever the patch's own name holds.
    patch.macroNames[9] = "&<>\"'";

    Patch back;
    ASSERT_TRUE(patchFromText(textOf(patch), back)) << c.label;
    EXPECT_EQ(back, patch) << c.label;
    // One check per value puts the id of the parameter that changed into the failure message.
    for (size_t i = 0; i < patch.values.size(); ++i)
        EXPECT_EQ(back.values[i], patch.values[i]) << params()[i].id;
}

// The empty and the padded name must come back as they are, so reading may neither trim nor
// replace them. XML turns a literal tab or line break in an attribute into a space, so "control
// characters" passes only if the writer escapes them. "wide" mixes UTF-8 sequences of two, three
// and four bytes.
INSTANTIATE_TEST_SUITE_P(
    PatchWriter, RoundTrip,
    ::testing::Values(
        RoundTripCase{"init", 0, "INIT", 0}, RoundTripCase{"random 1", 1, "Sapphire Pool", 5},
        RoundTripCase{"random 2", 2, "", 16}, RoundTripCase{"random 3", 3, "  padded  ", 15},
        RoundTripCase{"markup", 4, "<Pad> & \"Keys\" 'x'", 16},
        RoundTripCase{"control characters", 5, "tab\there\nline\rend", 16},
        RoundTripCase{"wide", 6, juce::CharPointer_UTF8("Gl\xc3\xa4ser \xe9\x9f\xb3 \xf0\x9f\x8c\x8b"), 16},
        RoundTripCase{"forty", 7, juce::String::repeatedString("x", 40), 2}));

TEST(PatchWriter, KeepsExtremeAndTinyValuesExact)
{
    // Every edge of every range, and values that need many digits.
    const auto& table = params();
    for (int which = 0; which < 3; ++which)
    {
        auto patch = Patch::init();
        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& row = table[i];
            // The third pass goes one float up from the minimum. In a range from 0 to 1 that is
            // about 1.4e-45 before sanitise sees it, a value that output with a fixed number of
            // decimals would turn into 0.
            const float v = which == 0   ? row.minValue
                            : which == 1 ? row.maxValue
                                         : sanitise(row, std::nextafter(row.minValue, row.maxValue));
            patch.values[i] = v;
        }
        Patch back;
        ASSERT_TRUE(patchFromText(textOf(patch), back));
        EXPECT_EQ(back.values, patch.values) << "case " << which;
    }
}

} // namespace
} // namespace pl
