// The plug-in state: what a host saves with a project and hands back.

#include "params/Pages.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pid = pl::pid;

namespace
{
// The tests save a processor's state or build a blob by hand, restore it into a processor, and
// check the values, the patch identity and the surface view. Intact states must come back exactly;
// damaged, partial or foreign ones are refused, defaulted or clamped. Processors are locals of
// each test, so the JUCE initialiser in the fixture is up before them and outlives them. No
// message loop runs, so timerCallback is called by hand before the modified flag is read.
struct StateFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};

juce::MemoryBlock stateOf(pl::PumicelightProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}
} // namespace

TEST_F(StateFixture, RoundTripRestoresValuesIdentityAndView)
{
    pl::PumicelightProcessor source;
    source.initPatch(); // an unsaved sound, not the factory patch it starts with
    source.setValue(pid::f1_cutoff, 1234.5f);
    source.setValue(pid::a_wave, 7.0f);
    source.setValue(pid::m3_dst, 20.0f);
    source.getSurface().selectPage(12);
    source.getSurface().setBank(1);
    const auto blob = stateOf(source);

    // Decoding the blob checks the saved text itself: the bank is stored under fe, and version
    // comes before patchName.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PumicelightState");
    EXPECT_EQ(xml->getStringAttribute("surface"), "page=12;fe=1");
    EXPECT_EQ(xml->getAttributeName(0), "version");
    EXPECT_EQ(xml->getAttributeName(1), "patchName");

    pl::PumicelightProcessor restored;
    restored.setStateInformation(blob.getData(), (int)blob.getSize());
    for (int i = 0; i < pl::kNumParams; ++i)
        EXPECT_FLOAT_EQ(restored.getValue(i), source.getValue(i)) << pl::params()[(size_t)i].id;
    EXPECT_EQ(restored.current().name, "INIT");
    EXPECT_EQ(restored.current().macroNames, source.current().macroNames);
    // Page 12 is in section 5, which now remembers it; the bank comes back too.
    EXPECT_EQ(restored.getSurface().getPage(), 12);
    EXPECT_EQ(restored.getSurface().getSection(), pl::pages()[12].section);
    EXPECT_EQ(restored.getSurface().getLastPageOfSection(pl::pages()[12].section), 12);
    EXPECT_EQ(restored.getSurface().getBank(), 1);
    restored.timerCallback();
    EXPECT_FALSE(restored.isModified()) << "a restored unsaved sound is its own reference";
}

TEST_F(StateFixture, ForeignOrBrokenBlobsChangeNothing)
{
    // The valid blob carries 777 and the target holds 555, so a cutoff of 777 would show that a
    // blob made from it got through.
    pl::PumicelightProcessor p;
    p.setValue(pid::f1_cutoff, 777.0f);
    auto good = stateOf(p);

    juce::MemoryBlock wrongRoot;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("SomethingElse"), wrongRoot);
    // Eight bytes hold the marker and the length but none of the text.
    juce::MemoryBlock truncated(good.getData(), 8);
    juce::MemoryBlock noMagic(good);
    // Only the marker is damaged; the length and text behind it are still good.
    static_cast<char*>(noMagic.getData())[0] = 'X';
    const std::string text = "<PumicelightState patchName=\"X\"/>";

    pl::PumicelightProcessor target;
    target.setValue(pid::f1_cutoff, 555.0f);
    const auto name = target.current().name;
    for (const auto& blob : {wrongRoot, truncated, noMagic, juce::MemoryBlock(text.data(), text.size())})
    {
        target.setStateInformation(blob.getData(), (int)blob.getSize());
        EXPECT_FLOAT_EQ(target.getValue(pid::f1_cutoff), 555.0f);
        EXPECT_EQ(target.current().name, name);
    }
    // No data at all, then good data with a negative size, which would load 777 if the size were
    // ignored.
    target.setStateInformation(nullptr, 0);
    target.setStateInformation(good.getData(), -5);
    EXPECT_FLOAT_EQ(target.getValue(pid::f1_cutoff), 555.0f);
}

TEST_F(StateFixture, SurfaceAndIdentityValuesAreClampedOrDefaulted)
{
    // The lower-case root tag is accepted, as tags are compared ignoring case.
    juce::XmlElement root("pumicelightstate");
    root.setAttribute("category", "4294967297"); // 1 if the number wrapped in 32 bits
    // Page 400 is clamped to 27 and bank -3 to 0; the unknown key and the piece without an equals
    // sign are passed over.
    root.setAttribute("surface", "page=400;fe=-3;bogus=1;noequals");
    root.setAttribute("userFile", "relative/path.plpatch");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(root, blob);

    pl::PumicelightProcessor p;
    p.setValue(pid::f1_cutoff, 900.0f);
    p.setStateInformation(blob.getData(), (int)blob.getSize());
    // The category, 2^32 + 1, is clamped to 16 rather than wrapped. Index and name are absent from
    // the blob and fall back to -1 and "INIT".
    EXPECT_EQ(p.current().category, 16);
    EXPECT_EQ(p.current().index, -1);
    EXPECT_EQ(p.current().name, "INIT");
    EXPECT_TRUE(p.current().userFile.isEmpty());
    EXPECT_EQ(p.getSurface().getPage(), 27);
    EXPECT_EQ(p.getSurface().getSection(), 8);
    EXPECT_EQ(p.getSurface().getBank(), 0);
    EXPECT_FLOAT_EQ(p.getValue(pid::f1_cutoff), 900.0f) << "no PARAMS child: parameters keep their values";
}

TEST_F(StateFixture, APartialParameterListResetsWhatItDoesNotMention)
{
    pl::PumicelightProcessor p;
    p.setValue(pid::f1_cutoff, 900.0f);
    p.setValue(pid::a_morph, 0.9f);

    juce::XmlElement root("PumicelightState");
    root.setAttribute("patchName", "Partial");
    // The parent element owns the child it creates, so these raw pointers are never deleted here.
    auto* paramsXml = root.createNewChildElement("params"); // the tag is compared ignoring case
    auto* one = paramsXml->createNewChildElement("PARAM");
    one->setAttribute("id", "a_morph");
    one->setAttribute("value", 0.25);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(root, blob);

    p.setStateInformation(blob.getData(), (int)blob.getSize());
    EXPECT_FLOAT_EQ(p.getValue(pid::a_morph), 0.25f);
    // A list with even one entry stands for the complete sound, so cutoff goes from 900 to 12000.
    // A state without any list leaves the parameters as they were.
    EXPECT_FLOAT_EQ(p.getValue(pid::f1_cutoff), 12000.0f)
        << "unmentioned parameters return to their defaults";
    EXPECT_EQ(p.current().name, "Partial");
    EXPECT_FALSE(p.undoManager.canUndo());
}

TEST_F(StateFixture, ValuesNoFloatCanHoldRestoreAsDefaultsAndTheRestIsClamped)
{
    // A project holds text, and any text may stand for a value. The rule of
    // every value from outside applies, as for a patch file: non-finite (or
    // too large for a float) becomes the default, anything else is clamped.
    const std::pair<int, const char*> values[] = {
        {pid::f1_cutoff, "nan"}, {pid::a_morph, "1e39"},    {pid::a_wave, "-inf"}, {pid::v_poly, "-nan"},
        {pid::f1_reso, "1e300"}, {pid::v_glide, "1000000"}, {pid::b_wave, "-3"},   {pid::b_morph, "0.375"},
    };
    juce::XmlElement root("PumicelightState");
    auto* paramsXml = root.createNewChildElement("PARAMS");
    for (const auto& [index, text] : values)
    {
        // Values are set as text so that "nan" and "1e39" reach the blob as written. 1e39 fits a
        // double but exceeds the float limit of about 3.4e38.
        auto* param = paramsXml->createNewChildElement("PARAM");
        param->setAttribute("id", pl::params()[(size_t)index].id);
        param->setAttribute("value", text);
    }
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(root, blob);

    pl::PumicelightProcessor p;
    p.setStateInformation(blob.getData(), (int)blob.getSize());
    // The first five entries fit no finite float and give defaults. 1000000 drops to the maximum,
    // -3 rises to the minimum, and 0.375, in range and exact in binary, is unchanged.
    const auto& table = pl::params();
    for (int index : {pid::f1_cutoff, pid::a_morph, pid::a_wave, pid::v_poly, pid::f1_reso})
        EXPECT_FLOAT_EQ(p.getValue(index), table[(size_t)index].defaultValue) << table[(size_t)index].id;
    EXPECT_FLOAT_EQ(p.getValue(pid::v_glide), table[pid::v_glide].maxValue);
    EXPECT_FLOAT_EQ(p.getValue(pid::b_wave), table[pid::b_wave].minValue);
    EXPECT_FLOAT_EQ(p.getValue(pid::b_morph), 0.375f);
}

TEST_F(StateFixture, AMessyParameterListSavesAsACompleteOneThatRestoresToItself)
{
    // A damaged project: a parameter twice (the last counts, as in a patch
    // file), one element naming two ids (the first counts), an unknown id, a
    // value without an id, and most parameters missing. Whatever it held,
    // the next save lists every parameter once, and restores to itself.
    const char* text = "<PumicelightState patchName=\"Messy\"><PARAMS>"
                       "<PARAM id=\"a_morph\" value=\"0.2\"/>"
                       "<PARAM id=\"a_morph\" value=\"0.7\"/>"
                       "<PARAM id=\"f1_cutoff\" value=\"4151.0\" id=\"f1_drive\"/>"
                       "<PARAM id=\"no_such\" value=\"1\"/>"
                       "<PARAM value=\"0.5\"/>"
                       "</PARAMS></PumicelightState>";
    // Written by hand, because XmlElement::setAttribute replaces an attribute of the same name and
    // could not produce an element with two ids.
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt((int)std::strlen(text));
    out << text;
    out.writeByte(0);
    const auto messy = out.getMemoryBlock();

    pl::PumicelightProcessor p;
    p.setStateInformation(messy.getData(), (int)messy.getSize());
    // The later 0.7 wins over 0.2. The 4151 goes to the first id of its element, so f1_drive keeps
    // its default.
    EXPECT_FLOAT_EQ(p.getValue(pid::a_morph), 0.7f);
    EXPECT_FLOAT_EQ(p.getValue(pid::f1_cutoff), 4151.0f);
    EXPECT_FLOAT_EQ(p.getValue(pid::f1_drive), pl::params()[pid::f1_drive].defaultValue);

    const auto saved = stateOf(p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize());
    ASSERT_NE(xml, nullptr);
    const auto* list = xml->getChildByName("PARAMS");
    ASSERT_NE(list, nullptr);
    std::vector<juce::String> ids;
    for (const auto* param : list->getChildIterator())
        ids.push_back(param->getStringAttribute("id"));
    std::vector<juce::String> expected;
    for (const auto& info : pl::params())
        expected.push_back(info.id);
    // Sorting leaves the saved order free, while a missing, doubled or unknown id still makes the
    // lists differ.
    std::sort(ids.begin(), ids.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);

    pl::PumicelightProcessor again;
    again.setStateInformation(saved.getData(), (int)saved.getSize());
    // The comparison is byte for byte, so nothing may drift between one save and the next.
    EXPECT_EQ(stateOf(again), saved);

    // And so does the state of a processor that never restored one.
    pl::PumicelightProcessor fresh, other;
    const auto first = stateOf(fresh);
    other.setStateInformation(first.getData(), (int)first.getSize());
    EXPECT_EQ(stateOf(other), first);
}
