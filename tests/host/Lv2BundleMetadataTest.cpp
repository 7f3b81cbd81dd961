// The built LV2 bundle's parameter descriptions against the parameter table:
// what an LV2 host's generic controls show for each discrete parameter.

#include "params/Params.h"
#include "patches/Categories.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <vector>

namespace
{

struct ScalePoint
{
    juce::String label;
    float value;
};

// What describe() reads for one parameter. Fields whose line is absent keep these defaults, so a
// missing minimum reads as 0.
struct Description
{
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
    std::vector<ScalePoint> points;
    bool hasPortProperty = false;
};

juce::String bundleFile(const char* name)
{
    return juce::File(PL_LV2_BUNDLE).getChildFile(name).loadFileAsString();
}

// The statement about `plug:<id>` in dsp.ttl, read line by line.
bool describe(const juce::String& dsp, const juce::String& id, Description& out)
{
    // The newlines on both sides make the id match as a whole line, so an id that is the beginning
    // of a longer one does not find the longer one's statement.
    const auto start = dsp.indexOf("\nplug:" + id + "\n");
    if (start < 0) return false;
    const auto end = dsp.indexOf(start, " .\n\n");
    auto lines = juce::StringArray::fromLines(dsp.substring(start + 1, end + 2));
    juce::String label;
    for (auto line : lines)
    {
        // The closing semicolon goes before the number is read: "lv2:maximum 7.0 ;" becomes
        // "lv2:maximum 7.0", and the part after the first space gives 7. Lines without a number
        // give 0, which no branch then stores.
        line = line.trim().upToLastOccurrenceOf(";", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf(" ", false, false).trim().getFloatValue();
        if (line.startsWith("lv2:minimum "))
            out.minimum = value;
        else if (line.startsWith("lv2:maximum "))
            out.maximum = value;
        else if (line.startsWith("lv2:default "))
            out.defaultValue = value;
        else if (line.startsWith("lv2:portProperty"))
            out.hasPortProperty = true;
        else if (line.startsWith("rdfs:label \"")) // the last label read names the next point
            label = line.fromFirstOccurrenceOf("\"", false, false).upToLastOccurrenceOf("\"", false, false);
        else if (line.startsWith("rdf:value "))
            out.points.push_back({label, value});
    }
    return true;
}

TEST(Lv2Bundle, EveryDiscreteParameterLabelsItsPlainValues)
{
    const auto dsp = bundleFile("dsp.ttl");
    ASSERT_TRUE(dsp.isNotEmpty()) << "no dsp.ttl in " PL_LV2_BUNDLE;

    int discrete = 0;
    for (const auto& p : pl::params())
    {
        Description d;
        ASSERT_TRUE(describe(dsp, p.id, d)) << p.id;
        EXPECT_FALSE(d.hasPortProperty) << p.id;
        EXPECT_FLOAT_EQ(d.minimum, p.minValue) << p.id;
        EXPECT_FLOAT_EQ(d.maximum, p.maxValue) << p.id;
        // The tolerance grows with the range: for 0 to 100 the default may be off by 0.01.
        EXPECT_NEAR(d.defaultValue, p.defaultValue, 1e-4f * (p.maxValue - p.minValue)) << p.id;

        // Integers are plain numbers to a host, as continuous values are: the
        // framework gives only choices and switches scale points.
        if (p.kind == pl::Kind::Continuous || p.kind == pl::Kind::Integer)
        {
            EXPECT_TRUE(d.points.empty()) << p.id;
            continue;
        }
        ++discrete;
        // Both ends count, so 0 to 7 makes 8 points and a switch makes 2. Rounding keeps a
        // difference slightly under a whole number from losing a point.
        const auto count = (int)std::lround(p.maxValue - p.minValue) + 1;
        // Fatal, because the loop below indexes the points up to this count.
        ASSERT_EQ((int)d.points.size(), count) << p.id;
        for (int k = 0; k < count; ++k)
        {
            const auto plain = p.minValue + (float)k;
            juce::String expected;
            switch (p.kind)
            {
                case pl::Kind::Choice:
                    expected = p.choices[k];
                    break;
                case pl::Kind::Toggle:
                    expected = k == 0 ? "Off" : "On"; // the framework's words for a switch
                    break;
                // These two kinds have already left through the continue above; naming them here
                // keeps the switch complete.
                case pl::Kind::Integer:
                case pl::Kind::Continuous:
                    break;
            }
            EXPECT_EQ(d.points[(size_t)k].value, plain) << p.id << " point " << k;
            EXPECT_EQ(d.points[(size_t)k].label, expected) << p.id << " at " << plain;
        }
    }
    EXPECT_GT(discrete, 0);
}

TEST(Lv2Bundle, PresetsStateKeyIsDefinedAndTheProjectCarriesTheMaintainer)
{
    const auto manifest = bundleFile("manifest.ttl");
    const auto dsp = bundleFile("dsp.ttl");
    const juce::String key = "<" PL_LV2_URI ":Program>";
    EXPECT_TRUE(
        manifest.contains("\n" + key + "\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;"));
    // The state has to use the very key defined above, with an integer value; this looks for the
    // preset of program 0.
    EXPECT_TRUE(manifest.contains("state:state [ " + key + " \"0\"^^xsd:int ; ]"));
    EXPECT_TRUE(dsp.contains("\tlv2:project plug:project ;\n"));
    EXPECT_TRUE(
        dsp.contains("plug:project\n\ta doap:Project ;\n\tdoap:name \"Pumicelight\" ;\n\tdoap:maintainer ["));
    EXPECT_FALSE(dsp.contains("<> ;"));
}

TEST(Lv2Bundle, PresetsSortedAsTextComeInBankOrderEachInItsCategorysBank)
{
    // A preset: its URI, then (in the generator's order) its bank, label and
    // program number.
    const auto manifest = bundleFile("manifest.ttl").toStdString();
    // The groups are the preset's name, its bank, its label and its program number. The part
    // between bank and label skips exactly one property, so the pattern depends on the order in
    // which the generator writes them.
    const std::regex preset(
        "<" PL_LV2_URI ":(preset[0-9]+)>\n\ta pset:Preset ;\n\tpset:bank <" PL_LV2_URI
        ":(bank[0-9]+)> ;\n[^;]*;\n\trdfs:label \"([^\"]*)\" ;\n[^\"]*\"([0-9]+)\"\\^\\^xsd:int");
    std::map<std::string, int> programByName;
    std::map<std::string, std::string> bankOf, labelOf;
    for (std::sregex_iterator it(manifest.begin(), manifest.end(), preset), end; it != end; ++it)
    {
        programByName[(*it)[1]] = std::stoi((*it)[4]);
        bankOf[(*it)[1]] = (*it)[2];
        labelOf[(*it)[1]] = (*it)[3];
    }
    // Also fails when the pattern no longer matches the manifest, where the loop below would have
    // nothing to check. Two presets of the same name would count once.
    ASSERT_EQ(programByName.size(), 512u);
    int expected = 0;
    // Text order puts preset10 before preset2, so the numbers in the names need leading zeros for
    // the programs to come out as 0, 1, 2 and so on up to 511.
    for (const auto& [name, program] : programByName) // a std::map sorts as text does
    {
        EXPECT_EQ(program, expected++) << name;
        const auto label = labelOf[name];
        // The label starts with the category's short name, then " - ". Without that separator the
        // whole label is compared, matches no category and fails below.
        const auto shortName = label.substr(0, label.find(" - "));
        int category = -1;
        for (size_t c = 0; c < pl::kCategoryShort.size(); ++c)
            if (shortName == pl::kCategoryShort[c]) category = (int)c;
        ASSERT_GE(category, 0) << label;
        EXPECT_NE(manifest.find("<" PL_LV2_URI ":" + bankOf[name] + ">\n\ta pset:Bank ;\n\trdfs:label \"" +
                                pl::kCategoryNames[(size_t)category] + "\" ."),
                  std::string::npos)
            << label;
    }
}

} // namespace
