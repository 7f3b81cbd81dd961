// The reader: how a patch document's content turns into a patch, whatever
// the document holds.

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/PatchFile.h"

#include <gtest/gtest.h>

#include <optional>

namespace pl
{
namespace
{

// A patch that no reader result can be confused with.
Patch sentinel()
{
    // Starting from init and then changing the name, category, a value, a label and the file path
    // gives tests two checks: a rejected read must leave all of this in place, and an accepted
    // read must not let it show through.
    auto p = Patch::init();
    p.name = "SENTINEL";
    p.category = 7;
    p.values[pid::f1_cutoff] = 123.0f;
    p.macroNames[0] = "KEEP";
    p.userFile = "/keep/me.plpatch";
    return p;
}

// Callers dereference the result without a check, so the text passed in must be well-formed XML.
// The expectation prints the text when it does not parse.
std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    auto xml = juce::parseXML(text);
    EXPECT_NE(xml, nullptr) << text;
    return xml;
}

// Reads a document made of a root with `rootAttributes` and `children`.
Patch read(const juce::String& rootAttributes, const juce::String& children)
{
    // Both strings are pasted in as raw XML, so special characters must arrive already escaped, as
    // in "bells &amp; mallets".
    const auto xml = parse("<PumicelightPatch " + rootAttributes + ">" + children + "</PumicelightPatch>");
    // Reading over the sentinel rather than a fresh patch means a field the reader forgets to
    // reset shows up as a leftover, such as a cutoff of 123 or the label KEEP.
    auto out = sentinel();
    EXPECT_TRUE(patchFromXml(*xml, out));
    return out;
}

juce::String param(const juce::String& id, const juce::String& value)
{
    // Nothing is escaped here either, so id and value must be plain attribute text.
    return "<Param id=\"" + id + "\" value=\"" + value + "\"/>";
}

const ParamInfo& info(int index)
{
    return params()[(size_t)index];
}

struct RootCase
{
    const char* tag;
    bool accepted;
};

// GoogleTest finds this overload through the namespace of RootCase and uses it to print the case.
// The same holds for the other PrintTo functions, which must stay beside their types.
void PrintTo(const RootCase& c, std::ostream* os)
{
    *os << c.tag;
}

class RootTag : public ::testing::TestWithParam<RootCase>
{
};

TEST_P(RootTag, IsComparedIgnoringCaseAndRejectionLeavesTheTargetAlone)
{
    const auto& c = GetParam();
    // The document is built by hand because read() fixes the root tag and expects success, while
    // this test varies the tag and also covers refusal.
    const auto xml = parse(juce::String("<") + c.tag + " name=\"Read\"/>");
    auto out = sentinel();
    EXPECT_EQ(patchFromXml(*xml, out), c.accepted);
    // An accepted root only has to deliver its name, which differs from SENTINEL. A refused one
    // must return false and leave the whole target equal to a fresh sentinel.
    if (c.accepted)
        EXPECT_EQ(out.name, "Read");
    else
        EXPECT_EQ(out, sentinel());
}

// The last case continues past the common stem of the accepted tag, so matching only the beginning
// of the tag would not be enough.
INSTANTIATE_TEST_SUITE_P(PatchReader, RootTag,
                         ::testing::Values(RootCase{"PumicelightPatch", true},
                                           RootCase{"pumicelightpatch", true},
                                           RootCase{"PUMICELIGHTPATCH", true},
                                           RootCase{"PumicelightState", false}, RootCase{"Patch", false},
                                           RootCase{"PumicelightPatches", false}));

// What a value in the file should load as.
enum class Expect
{
    Default,
    Minimum,
    Maximum,
    Exactly
};

// The first three expectations are looked up in the parameter's table row, so they follow the
// table when a range or default changes. Only Exactly uses `value`, which must then be a number
// the row's range allows.
struct ValueCase
{
    int param;
    std::optional<const char*> text; // absent: the element has no "value"
    Expect expect;
    float value = 0.0f;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << params()[(size_t)c.param].id << " = " << c.text.value_or("(absent)");
}

class ParamValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(ParamValue, LoadsSanitised)
{
    const auto& c = GetParam();
    const auto& row = info(c.param);
    // An absent attribute needs its own element text, because param() can only write a value that
    // is present, even if empty.
    const auto element = c.text ? param(row.id, *c.text) : "<Param id=\"" + row.id + "\"/>";
    const auto patch = read("name=\"V\"", element);

    const float expected = c.expect == Expect::Default   ? row.defaultValue
                           : c.expect == Expect::Minimum ? row.minValue
                           : c.expect == Expect::Maximum ? row.maxValue
                                                         : c.value;
    // The comparison is exact, without tolerance: clamping must land on the table's own float, and
    // rounding on a whole number.
    EXPECT_EQ(patch.values[(size_t)c.param], expected) << row.id << " = " << c.text.value_or("(absent)");

    // Nothing else moves.
    const auto init = Patch::init();
    // Every other value must equal init. In cases that target another parameter, this also catches
    // the sentinel's cutoff of 123 surviving the read.
    for (size_t i = 0; i < init.values.size(); ++i)
    {
        if ((int)i != c.param)
        {
            EXPECT_EQ(patch.values[i], init.values[i]) << params()[i].id;
        }
    }
}

// Overflow is decided before clamping: "-1e39" fits a double but not a float, whose limit is about
// 3.4e38, and so loads the default rather than the minimum. Underflow is different:
// "1e-3902980239999" is simply 0. Unreadable text such as "loud" also counts as 0, which lies
// below the cutoff's range and so ends at its minimum.
INSTANTIATE_TEST_SUITE_P(
    PatchReader, ParamValue,
    ::testing::Values(
        // Not finite, or beyond what a float holds: the default.
        ValueCase{pid::f1_cutoff, "nan", Expect::Default}, ValueCase{pid::f1_cutoff, "NaN", Expect::Default},
        ValueCase{pid::f1_cutoff, "inf", Expect::Default}, ValueCase{pid::f1_cutoff, "-inf", Expect::Default},
        ValueCase{pid::f1_cutoff, "1e999", Expect::Default},
        ValueCase{pid::f1_cutoff, "1e39", Expect::Default},
        ValueCase{pid::f1_cutoff, "1e3902980239999", Expect::Default}, // an exponent past the range of int
        ValueCase{pid::a_semi, "1e-3902980239999", Expect::Exactly, 0.0f},
        ValueCase{pid::mst_volume, "-1e39", Expect::Default},
        // Out of range: clamped.
        ValueCase{pid::f1_cutoff, "50000", Expect::Maximum}, ValueCase{pid::f1_cutoff, "5", Expect::Minimum},
        ValueCase{pid::f1_type, "99", Expect::Maximum}, ValueCase{pid::a_semi, "-1000", Expect::Minimum},
        // In range: kept, rounded unless continuous, halves away from zero.
        ValueCase{pid::f1_cutoff, "440.5", Expect::Exactly, 440.5f},
        ValueCase{pid::f1_type, "2.5", Expect::Exactly, 3.0f},
        ValueCase{pid::f1_type, "2.4", Expect::Exactly, 2.0f},
        ValueCase{pid::a_semi, "-2.5", Expect::Exactly, -3.0f},
        ValueCase{pid::a_semi, "2.5", Expect::Exactly, 3.0f},
        ValueCase{pid::a_semi, "-2.4", Expect::Exactly, -2.0f},
        ValueCase{pid::b_on, "0.5", Expect::Exactly, 1.0f},
        ValueCase{pid::a_on, "0.49", Expect::Exactly, 0.0f},
        // Missing or unreadable: 0, then clamped into range.
        ValueCase{pid::mst_volume, std::nullopt, Expect::Exactly, 0.0f},
        ValueCase{pid::f1_cutoff, std::nullopt, Expect::Minimum},
        ValueCase{pid::f1_cutoff, "", Expect::Minimum}, ValueCase{pid::f1_cutoff, "loud", Expect::Minimum}));

TEST(PatchReader, IgnoresUnknownIdsAndKeepsTheLastOfTwo)
{
    // The list mixes an unknown id, an empty id, a missing id and two entries for the same
    // parameter. Entries apply in document order, so 1000 is replaced by 2000.
    const auto patch = read("name=\"Ids\"", param("no_such_param", "5") + param("F1_CUTOFF", "1000") +
                                                param("", "3") + "<Param value=\"2\"/>" +
                                                param("f1_cutoff", "1000") + param("f1_cutoff", "2000"));
    // The whole array is compared, so an unrecognised element that landed in some other slot would
    // fail the test too.
    auto expected = Patch::init();
    expected.values[pid::f1_cutoff] = 2000.0f;
    EXPECT_EQ(patch.values, expected.values);
}

TEST(PatchReader, TagsOfChildrenAreComparedIgnoringCase)
{
    // The tags differ in case from the Param and Macro that the writer produces. Index 2 is
    // one-based and fills slot 1, and the label "x" is stored as a capital.
    const auto patch =
        read("name=\"Tags\"", "<PARAM id=\"f1_cutoff\" value=\"900\"/><macro index=\"2\" name=\"x\"/>");
    EXPECT_EQ(patch.values[pid::f1_cutoff], 900.0f);
    EXPECT_EQ(patch.macroNames[1], "X");
}

TEST(PatchReader, AFileWithoutParametersIsTheInitSoundWithItsNameAndLabels)
{
    const auto patch = read("version=\"1\" name=\"Bare\" category=\"Keys\"",
                            "<Macro index=\"1\" name=\"BRIGHT\"/><Macro index=\"10\" name=\"ROOM\"/>");
    // Whatever the document leaves out comes from init, not from the target's earlier content: the
    // eight labels not listed stay at their init text. "Keys" is category 2, and macro indexes 1
    // and 10 map to slots 0 and 9.
    auto expected = Patch::init();
    expected.name = "Bare";
    expected.category = 2;
    expected.macroNames[0] = "BRIGHT";
    expected.macroNames[9] = "ROOM";
    EXPECT_EQ(patch, expected);
}

TEST(PatchReader, IgnoresOtherElementsTextAndTheVersion)
{
    // Only direct children of the root count, so the f1_reso element nested inside another Param
    // has no effect. An unfamiliar version number does not cause a refusal.
    const auto patch =
        read("version=\"99\" name=\"Extras\"",
             "hello<Foo value=\"1\"/><Param id=\"f1_cutoff\" value=\"700\"><Param id=\"f1_reso\" "
             "value=\"1\"/></Param><![CDATA[text]]>");
    auto expected = Patch::init();
    expected.name = "Extras";
    // A document without a category loads as User, whereas Patch::init() has category 0, so the
    // expectation must set it.
    expected.category = kUserCategory;
    expected.values[pid::f1_cutoff] = 700.0f;
    EXPECT_EQ(patch, expected);
}

// An absent name and an empty one are separate cases: the first becomes "Untitled", the second
// stays empty. The optional keeps them apart.
struct NameCase
{
    const char* label;
    std::optional<juce::String> attribute;
    juce::String expected;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

class PatchName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PatchName, IsReadAndCutToFortyCharacters)
{
    const auto& c = GetParam();
    // Building the element and serialising it lets the framework escape the name, so a case may
    // hold raw markup that read() could not take.
    auto root = std::make_unique<juce::XmlElement>("PumicelightPatch");
    if (c.attribute) root->setAttribute("name", *c.attribute);
    auto out = sentinel();
    ASSERT_TRUE(patchFromXml(*parse(root->toString()), out));
    EXPECT_EQ(out.name, c.expected) << c.label;
}

const juce::String kFifty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
// Each character here takes three UTF-8 bytes, so the limit has to count characters: 40 of them
// are 120 bytes, while a cut at 40 bytes would keep only 13 whole ones.
const juce::String kFiftyWide = juce::String::repeatedString(juce::CharPointer_UTF8("\xe9\x9f\xb3"), 50);

INSTANTIATE_TEST_SUITE_P(
    PatchReader, PatchName,
    ::testing::Values(NameCase{"absent", std::nullopt, "Untitled"}, NameCase{"empty", "", ""},
                      NameCase{"short", "Glass Terrace", "Glass Terrace"},
                      NameCase{"fifty", kFifty, kFifty.substring(0, 40)},
                      NameCase{"forty", kFifty.substring(0, 40), kFifty.substring(0, 40)},
                      NameCase{"fifty wide characters", kFiftyWide,
                               juce::String::repeatedString(juce::CharPointer_UTF8("\xe9\x9f\xb3"), 40)},
                      NameCase{"markup", "<a & \"b\">", "<a & \"b\">"}));

struct CategoryCase
{
    std::optional<const char*> attribute;
    int expected;
};

void PrintTo(const CategoryCase& c, std::ostream* os)
{
    *os << c.attribute.value_or("(absent)");
}

class CategoryName : public ::testing::TestWithParam<CategoryCase>
{
};

// Lookup needs the full name, whatever its case: "bells & mallets" is 3, but "Bells" alone falls
// back to User, 16, as do an empty and an absent attribute.
TEST_P(CategoryName, IsLookedUpIgnoringCaseWithUserForAnythingElse)
{
    const auto& c = GetParam();
    const auto attributes = c.attribute ? juce::String("category=\"") + *c.attribute + "\"" : juce::String();
    EXPECT_EQ(read(attributes, {}).category, c.expected) << c.attribute.value_or("(absent)");
}

INSTANTIATE_TEST_SUITE_P(PatchReader, CategoryName,
                         ::testing::Values(CategoryCase{"Pads", 0}, CategoryCase{"bells &amp; mallets", 3},
                                           CategoryCase{"CINEMATIC", 15}, CategoryCase{"User", 16},
                                           CategoryCase{"Bells", 16}, CategoryCase{"", 16},
                                           CategoryCase{std::nullopt, 16}));

// The document's index is one-based and `slot` is zero-based, so index 3 pairs with slot 2.
// `expected` is not used when slot is -1.
struct MacroCase
{
    const char* label;
    juce::String element;
    int slot; // -1: no label changes
    juce::String expected;
};

void PrintTo(const MacroCase& c, std::ostream* os)
{
    *os << c.label;
}

class MacroLabel : public ::testing::TestWithParam<MacroCase>
{
};

TEST_P(MacroLabel, AcceptsIndexesOneToTenAndCutsLabelsToTenCapitals)
{
    const auto& c = GetParam();
    const auto patch = read("name=\"M\"", c.element);
    // All ten labels are compared with init's, so an ignored index must neither change a
    // neighbouring slot nor leave the sentinel's KEEP in slot 0.
    auto expected = Patch::init().macroNames;
    if (c.slot >= 0) expected[(size_t)c.slot] = c.expected;
    EXPECT_EQ(patch.macroNames, expected) << c.label;
}

// 4294967297 is 2^32 + 1, which would become a valid 1 if cut to 32 bits, so the range check must
// see the full number. "spring verbxyz" keeps its first ten characters, the space included. A
// valid index without a name clears the label rather than keeping init's.
INSTANTIATE_TEST_SUITE_P(
    PatchReader, MacroLabel,
    ::testing::Values(
        MacroCase{"index 0", "<Macro index=\"0\" name=\"ZERO\"/>", -1, {}},
        MacroCase{"index 11", "<Macro index=\"11\" name=\"ELEVEN\"/>", -1, {}},
        MacroCase{"negative index", "<Macro index=\"-1\" name=\"NEG\"/>", -1, {}},
        MacroCase{"no index", "<Macro name=\"NONE\"/>", -1, {}},
        MacroCase{"index not a number", "<Macro index=\"two\" name=\"TWO\"/>", -1, {}},
        MacroCase{"index past the range of int", "<Macro index=\"3902980239999\" name=\"BIG\"/>", -1, {}},
        MacroCase{"index that wraps to 1 in 32 bits", "<Macro index=\"4294967297\" name=\"WRAP\"/>", -1, {}},
        MacroCase{"fourteen small letters", "<Macro index=\"3\" name=\"spring verbxyz\"/>", 2, "SPRING VER"},
        MacroCase{"index 1", "<Macro index=\"1\" name=\"Cut\"/>", 0, "CUT"},
        MacroCase{"index 10", "<Macro index=\"10\" name=\"room\"/>", 9, "ROOM"},
        MacroCase{"no name", "<Macro index=\"5\"/>", 4, ""},
        MacroCase{"later wins", "<Macro index=\"4\" name=\"a\"/><Macro index=\"4\" name=\"b\"/>", 3, "B"}));

} // namespace
} // namespace pl
