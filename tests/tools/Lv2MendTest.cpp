// The mend of the LV2 bundle's generated Turtle files, on small pieces
// written the way JUCE 7.0.5's generator writes them.

#include "lv2/TtlMend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using pl::lv2::mendDsp;
using pl::lv2::mendManifest;
using pl::lv2::mendUi;

// Builds small Turtle texts from the pieces below, passes them to mendDsp, mendManifest or mendUi,
// and searches the result for exact runs of characters, tabs and line ends included. A mend
// returns an optional that is empty when it refuses, with the reason left in the error string. The
// DSP tests go through mended(), which records a refusal as a failure and carries on with an empty
// text. The last two tests feed mended text back in and then try texts that must be refused.
const std::string kPrefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix plug:  <https://example.invalid/synth:> .\n"
                              "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A discrete parameter as the generator writes it: normalised scale points.
std::string discreteParameter(const std::string& id, int minimum, int maximum, bool toggle,
                              const std::vector<std::string>& labels)
{
    // The blanks are part of the input: a tab stands before the semicolon of the maximum, and a
    // later test looks for that tab again after the mend. With toggle set, the property line reads
    // "lv2:enumeration , lv2:toggled ;". The default is simply the minimum.
    std::string s = "plug:" + id + "\n\ta lv2:Parameter ;\n\trdfs:label \"" + id +
                    "\" ;\n\trdfs:range atom:Float ;\n\tlv2:default " + std::to_string(minimum) +
                    " ;\n\tlv2:minimum " + std::to_string(minimum) + " ;\n\tlv2:maximum " +
                    std::to_string(maximum) + "\t ;\n\tlv2:portProperty lv2:enumeration " +
                    (toggle ? ", lv2:toggled " : "") + ";\n\tlv2:scalePoint ";
    for (size_t i = 0; i < labels.size(); ++i)
    {
        char value[32];
        // Six significant digits of i / (count - 1), so the first point is 0 and the last is 1:
        // five labels give 0, 0.25, 0.5, 0.75 and 1. At least two labels are needed, as a single
        // one would divide zero by zero.
        std::snprintf(value, sizeof value, "%g", (double)((float)i / (float)(labels.size() - 1)));
        s += std::string(i != 0 ? ", " : "") + "[\n\t\trdfs:label \"" + labels[i] + "\" ;\n\t\trdf:value " +
             value + " ;\n\t]";
    }
    // The full stop closes the whole statement after the last point. valuesIn() takes the first "
    // .\n" after the subject as the end of the parameter.
    return s + " .\n\n";
}

// Has neither scale points nor a port property, and its default is a fraction, so it shows that
// the mend passes over a parameter without steps.
const std::string kContinuous = "plug:level\n\ta lv2:Parameter ;\n\trdfs:label \"Level\" ;\n"
                                "\trdfs:range atom:Float ;\n\tlv2:default 0.8 ;\n\tlv2:minimum 0 ;\n"
                                "\tlv2:maximum 1 .\n\n";

// The maintainer and release blocks sit on the plug-in itself, as the generator puts them. The
// port at the end carries a portProperty of its own, which must outlive the removal of those on
// parameters. An empty homepage argument yields "<>", just like the mbox line.
std::string pluginStatement(const std::string& homepage)
{
    return "<https://example.invalid/synth>\n"
           "\ta lv2:InstrumentPlugin ;\n"
           "\tdoap:name \"Synth\" ;\n"
           "\tlv2:minorVersion 0 ;\n"
           "\tdoap:maintainer [\n"
           "\t\ta foaf:Person ;\n"
           "\t\tfoaf:name \"Maker\" ;\n"
           "\t\tfoaf:homepage <" +
           homepage +
           "> ;\n"
           "\t\tfoaf:mbox <> ;\n"
           "\t] ;\n"
           "\tdoap:release [\n"
           "\t\ta doap:Version ;\n"
           "\t\tdoap:revision \"1.0.0\" ;\n"
           "\t] ;\n"
           "\tlv2:port [\n"
           "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
           "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional ;\n"
           "\t\tlv2:index 2 ;\n"
           "\t] .\n";
}

std::string mended(const std::string& text)
{
    std::string error;
    const auto out = mendDsp(text, error);
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
    // functions that return void. A refusal therefore falls through to the empty string below.
    EXPECT_TRUE(out.has_value()) << error;
    return out.value_or("");
}

// Collects what follows each "rdf:value " up to the next blank, within the statement of one
// subject. An unknown subject gives an empty list, since every search that starts from npos finds
// nothing.
std::vector<std::string> valuesIn(const std::string& text, const std::string& subject)
{
    std::vector<std::string> values;
    // The line end belongs to the search, so that a subject such as "plug:w" does not match the
    // start of "plug:wave".
    auto at = text.find(subject + "\n");
    const auto end = text.find(" .\n", at);
    const std::string key = "rdf:value ";
    // Without the comparison with end, the values of later statements would be collected too.
    while ((at = text.find(key, at)) != std::string::npos && at < end)
    {
        at += key.size();
        values.push_back(text.substr(at, text.find(' ', at) - at));
    }
    return values;
}

// One row of the scale point table. The expected values also decide how many labels are written,
// so there must be maximum - minimum + 1 of them.
struct ScalePointCase
{
    const char* id;
    int minimum;
    int maximum;
    bool toggle;
    std::vector<std::string> expected; // plain values, in order
};

TEST(Lv2Mend, ScalePointsTakeThePlainValuesOfTheirRange)
{
    // For "semi" the second of five points is written as 0.25, and -2 + 0.25 * 4 gives -1. For
    // "voices" the second of eight is written as 0.142857; times 7 and plus 1 that falls just
    // short of 2, yet a plain "2" is expected.
    const std::vector<ScalePointCase> cases = {
        {"on", 0, 1, true, {"0", "1"}},
        {"wave", 0, 3, false, {"0", "1", "2", "3"}},
        {"semi", -2, 2, false, {"-2", "-1", "0", "1", "2"}},
        {"voices", 1, 8, false, {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> labels;
        // Each label carries its plain value, so the check further down can tell a value that
        // moved to another label from one that is merely present.
        for (const auto& v : c.expected)
            labels.push_back("label " + v);
        // The plug-in statement has to be there even though only the parameter is looked at:
        // mendDsp refuses a text without one.
        const auto out = mended(kPrefixes + discreteParameter(c.id, c.minimum, c.maximum, c.toggle, labels) +
                                pluginStatement("https://example.invalid"));
        EXPECT_EQ(valuesIn(out, std::string("plug:") + c.id), c.expected) << c.id;
        // Each label stays with its own step.
        for (const auto& v : c.expected)
            EXPECT_NE(out.find("\"label " + v + "\" ;\n\t\trdf:value " + v + " ;"), std::string::npos)
                << c.id << " " << v;
    }
}

TEST(Lv2Mend, TwentyFourWavesLabelTheirOwnIndex)
{
    std::vector<std::string> labels;
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i)
    {
        labels.push_back("W" + std::to_string(i));
        expected.push_back(std::to_string(i));
    }
    const auto in = kPrefixes + discreteParameter("a_wave", 0, 23, false, labels) + pluginStatement("x:y");
    // Makes sure the input really holds rounded fractions, here 1/23, before the mend is judged.
    // Otherwise input that was already plain could pass for mended.
    ASSERT_NE(in.find("rdf:value 0.0434783 ;"), std::string::npos); // as generated
    const auto out = mended(in);
    EXPECT_EQ(valuesIn(out, "plug:a_wave"), expected);
    EXPECT_NE(out.find("\"W1\" ;\n\t\trdf:value 1 ;"), std::string::npos);
}

TEST(Lv2Mend, PortPropertiesLeaveParametersButStayOnPorts)
{
    const auto out = mended(kPrefixes + discreteParameter("on", 0, 1, true, {"Off", "On"}) + kContinuous +
                            pluginStatement("x:y"));
    // The single leading tab and "enumeration" pick out the parameter's line. The port's line has
    // two tabs and starts its list with lv2:toggled.
    EXPECT_EQ(out.find("\tlv2:portProperty lv2:enumeration"), std::string::npos);
    EXPECT_NE(out.find("\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional ;"), std::string::npos);
    // The maximum is followed directly by the scale points, so the property line is gone as a
    // whole, leaving no empty line or stray semicolon.
    EXPECT_NE(out.find("\tlv2:maximum 1\t ;\n\tlv2:scalePoint ["), std::string::npos);
    EXPECT_NE(out.find(kContinuous), std::string::npos); // nothing to mend there
}

TEST(Lv2Mend, MaintainerAndReleaseDescribeAProjectTheNamesPluginNames)
{
    const auto out = mended(kPrefixes + pluginStatement("https://example.invalid/maker"));
    const auto plugin = out.substr(out.find("<https://example.invalid/synth>\n"));
    // The project takes its name from the plug-in's doap:name, and the maintainer block follows it
    // inside the new statement.
    const auto project =
        out.find("plug:project\n\ta doap:Project ;\n\tdoap:name \"Synth\" ;\n\tdoap:maintainer [\n");
    ASSERT_NE(project, std::string::npos);
    // The maintainer and release blocks stood between these lines, so finding minorVersion, the
    // project reference and the port in a row shows that both were taken out and one reference put
    // in.
    EXPECT_NE(plugin.find("\tlv2:minorVersion 0 ;\n\tlv2:project plug:project ;\n\tlv2:port ["),
              std::string::npos);
    // The reference inside the plug-in is followed by " ;", so the name with a line end finds only
    // the project's own statement. Everything before that is the plug-in, which must no longer
    // hold the maintainer.
    EXPECT_EQ(plugin.substr(0, plugin.find("plug:project\n")).find("doap:maintainer"), std::string::npos);
    EXPECT_NE(out.find("\t\tfoaf:homepage <https://example.invalid/maker> ;\n"), std::string::npos);
    EXPECT_EQ(out.find("foaf:mbox"), std::string::npos); // "<>" would name the file itself
    // In the plug-in the release block ended with a semicolon because a port followed. In the
    // project it comes last and has to end with a full stop.
    EXPECT_NE(out.find("\t\tdoap:revision \"1.0.0\" ;\n\t] .\n"), std::string::npos);
}

TEST(Lv2Mend, EmptyHomepageIsDropped)
{
    const auto out = mended(kPrefixes + pluginStatement(""));
    EXPECT_EQ(out.find("foaf:homepage"), std::string::npos);
    // The name is now the last entry of the block, so the homepage and mbox lines have both gone
    // without leaving a gap.
    EXPECT_NE(out.find("\t\tfoaf:name \"Maker\" ;\n\t] ;\n"), std::string::npos);
}

namespace
{

// Presets count from 1 but the stored program from 0, so preset 1 carries "0". The part of the
// label before " - " is the category that mendManifest looks up.
std::string presetStatement(int number, const std::string& label)
{
    return "<https://example.invalid/synth:preset" + std::to_string(number) + ">\n\ta pset:Preset ;\n" +
           "\trdfs:label \"" + label + "\" ;\n" +
           "\tstate:state [ <https://example.invalid/synth:Program> \"" + std::to_string(number - 1) +
           "\"^^xsd:int ; ] .\n\n";
}

} // namespace

TEST(Lv2Mend, ManifestDefinesThePresetsStateKeyOnce)
{
    std::string presets;
    for (int n = 1; n <= 2; ++n)
        presets += presetStatement(n, "PADS - P" + std::to_string(n));
    std::string error;
    const auto out = mendManifest(kPrefixes + presets, error);
    ASSERT_TRUE(out.has_value()) << error;
    const std::string definition = "<https://example.invalid/synth:Program>\n"
                                   "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                                   "\trdfs:label \"program\" ;\n";
    const auto at = out->find(definition);
    ASSERT_NE(at, std::string::npos);
    // Turtle needs a prefix declared before it is used, and the definition uses xsd:int, so it
    // must come after the prefixes. It is also expected ahead of the first preset.
    EXPECT_GT(at, out->find("@prefix xsd:"));
    EXPECT_LT(at, out->find("preset1"));
    // Searching again from one character further on finds a second copy, if there were one for
    // each preset.
    EXPECT_EQ(out->find(definition, at + 1), std::string::npos);
    EXPECT_NE(out->find("\trdfs:range xsd:int .\n"), std::string::npos);
    EXPECT_NE(out->find("\tstate:state [ <https://example.invalid/synth:Program> \"1\"^^xsd:int ; ] .\n"),
              std::string::npos);
}

TEST(Lv2Mend, PresetsSortInBankOrderAndJoinTheirCategorysBank)
{
    // Twelve presets over three categories: as text, preset10 would sort
    // before preset2.
    std::string presets;
    for (int n = 1; n <= 12; ++n)
        presets += presetStatement(n, std::string(n <= 4   ? "PADS"
                                                  : n <= 9 ? "BELLS"
                                                           : "FX") +
                                          " - P" + std::to_string(n));
    std::string error;
    const auto out = mendManifest(kPrefixes + presets, error);
    ASSERT_TRUE(out.has_value()) << error;
    for (int n = 1; n <= 12; ++n)
    {
        const auto name = std::string(n < 10 ? "0" : "") + std::to_string(n);
        // Bank numbers belong to the categories, not to the presets in them: BELLS starts at
        // preset 5 but has bank 04, and FX starts at preset 10 but has bank 12.
        const auto bank = n <= 4 ? "01" : n <= 9 ? "04" : "12";
        EXPECT_NE(out->find("<https://example.invalid/synth:preset" + name +
                            ">\n\ta pset:Preset ;\n\tpset:bank <https://example.invalid/synth:bank" + bank +
                            "> ;\n\trdfs:label \"" +
                            (n <= 4   ? "PADS"
                             : n <= 9 ? "BELLS"
                                      : "FX") +
                            " - P" + std::to_string(n) + "\""),
                  std::string::npos)
            << n;
    }
    // The banks carry a fuller name than the presets' labels: "FX" becomes "Soundscapes & FX".
    // Only the first row spells out std::pair, which settles the type for the others.
    for (const auto& [bank, label] :
         {std::pair{"01", "Pads"}, {"04", "Bells & Mallets"}, {"12", "Soundscapes & FX"}})
        EXPECT_NE(out->find(std::string("<https://example.invalid/synth:bank") + bank +
                            ">\n\ta pset:Bank ;\n\trdfs:label \"" + label + "\" .\n"),
                  std::string::npos)
            << label;
    EXPECT_EQ(out->find("synth:bank02"), std::string::npos) << "a category without presets has no bank";
    // Both sides are optionals, so a refusal on the second pass also counts as a difference.
    EXPECT_EQ(mendManifest(*out, error), out) << "mending twice changes nothing";
}

TEST(Lv2Mend, ManifestWithoutPresetsOnlyGetsTheMarker)
{
    const std::string text = kPrefixes + "<https://example.invalid/synth>\n\ta lv2:Plugin .\n";
    std::string error;
    // Compares the whole text, so nothing but the marker may be added. Should the mend refuse, its
    // reason takes the place of the text and shows up in the failure message.
    EXPECT_EQ(mendManifest(text, error).value_or("refused: " + error),
              std::string(pl::lv2::mendedMarker) + text);
}

// Two entries are out of place here: ui:noUserResize among the extension data and opts:interface
// among the optional features. ui:resize appears in both lists and has to stay in both.
const std::string kUi = "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n"
                        "<https://example.invalid/synth:UI>\n"
                        "\tlv2:extensionData\n\t\tui:idleInterface ,\n\t\topts:interface ,\n"
                        "\t\tui:noUserResize ,\n\t\tui:resize ;\n\n"
                        "\tlv2:requiredFeature\n\t\turid:map ;\n\n"
                        "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;\n\n"
                        "\topts:supportedOption\n\t\tui:scaleFactor .\n";

TEST(Lv2Mend, UiListsFeaturesAndExtensionDataEachWhereTheyBelong)
{
    std::string error;
    const auto out = mendUi(kUi, error);
    ASSERT_TRUE(out.has_value()) << error;
    EXPECT_NE(
        out->find("\tlv2:extensionData\n\t\tui:idleInterface ,\n\t\topts:interface ,\n\t\tui:resize ;\n"),
        std::string::npos);
    EXPECT_NE(out->find("\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:options ;\n"), std::string::npos);
    // The entry is dropped from the file altogether, not moved to the list of features.
    EXPECT_EQ(out->find("noUserResize"), std::string::npos);
}

TEST(Lv2Mend, MendingTwiceChangesNothing)
{
    const auto dsp =
        kPrefixes + discreteParameter("semi", -2, 2, false, {"a", "b", "c", "d", "e"}) + pluginStatement("");
    const auto once = mended(dsp);
    // rfind from position 0 can only match at the very start, so this asks whether the text begins
    // with the marker.
    ASSERT_EQ(once.rfind(pl::lv2::mendedMarker, 0), 0u);
    EXPECT_EQ(mended(once), once);

    std::string error;
    const auto ui = mendUi(kUi, error);
    ASSERT_TRUE(ui.has_value());
    EXPECT_EQ(mendUi(*ui, error).value_or("refused: " + error), *ui);
}

// Text that is not what the generator writes is refused with a reason that
// names the place, never mended by a guess.
TEST(Lv2Mend, UnexpectedTextIsRefusedWithItsReason)
{
    // The function pointer lets one table serve all three mends, which share a signature. The
    // reason is only a fragment of the message, enough to show which check refused.
    struct Case
    {
        const char* what;
        std::optional<std::string> (*mend)(const std::string&, std::string&);
        std::string text;
        const char* reason;
    };
    // The first row has 3 points where 0 to 23 needs 24. In the second, three points over 0 to 2
    // should read 0, 0.5 and 1; the first is 0 either way, so the fault shows at point 1, counted
    // from zero, which holds 1 instead of 0.5.
    const std::vector<Case> cases = {
        {"fewer points than steps", mendDsp,
         kPrefixes + discreteParameter("wave", 0, 23, false, {"a", "b", "c"}) + pluginStatement(""),
         "plug:wave: 3 scale points do not step through"},
        {"points already plain", mendDsp,
         kPrefixes +
             "plug:w\n\ta lv2:Parameter ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 2\t ;\n\tlv2:scalePoint [\n"
             "\t\trdfs:label \"a\" ;\n\t\trdf:value 0 ;\n\t], [\n\t\trdfs:label \"b\" ;\n\t\trdf:value 1 ;\n"
             "\t], [\n\t\trdfs:label \"c\" ;\n\t\trdf:value 2 ;\n\t] .\n\n" +
             pluginStatement(""),
         "plug:w: scale point 1 is not the normalised step"},
        {"no plug-in", mendDsp, kPrefixes + kContinuous, "no plug-in statement"},
        {"plug-in without release", mendDsp,
         kPrefixes + "<https://example.invalid/synth>\n\ta lv2:Plugin ;\n\tdoap:name \"S\" ;\n"
                     "\tdoap:maintainer [\n\t\tfoaf:name \"M\" ;\n\t] ;\n\tlv2:port [\n\t] .\n",
         "no name, maintainer or release"},
        {"manifest without prefixes", mendManifest,
         "<x:preset1>\n\tstate:state [ <x:Program> \"0\"^^xsd:int ; ] .\n",
         "does not start with its prefixes"},
        {"preset of no category", mendManifest, kPrefixes + presetStatement(1, "NOWHERE - P"),
         "\"NOWHERE\" is no category"},
        {"ui without noUserResize", mendUi, "<x:UI>\n\tlv2:extensionData\n\t\tui:resize ;\n",
         "lv2:extensionData does not list ui:noUserResize"},
    };
    for (const auto& c : cases)
    {
        // A fresh string for each row, so that a reason left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(c.mend(c.text, error).has_value()) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
