// The host sees the parameter table through a real AudioProcessorValueTreeState.

#include "params/Params.h"
#include "params/ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The least that AudioProcessor allows: the overrides exist because the base class demands them,
// and the tests use only the parameters that the state registers.
class MinimalProcessor : public juce::AudioProcessor
{
public:
    // The state adds the layout's parameters to this processor, which is what fills
    // getParameters(). The null argument means there is no undo manager.
    MinimalProcessor() : state(*this, nullptr, "PARAMS", pl::createLayout()) {}

    const juce::String getName() const override { return "test"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

// Members are built in order and destroyed in reverse, so JUCE is running before the processor is
// made and until after it is gone. Each test gets a fresh pair.
class HostLayout : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce; // the parameter tree posts to the message thread
    MinimalProcessor processor;
};

// The processor lists its parameters under a base type that has no value range, hence the cast.
// The index is the table row, which holds because the layout adds parameters in table order.
juce::RangedAudioParameter& hostParam(MinimalProcessor& p, int index)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*>(p.getParameters()[index]);
    EXPECT_NE(param, nullptr);
    return *param;
}

} // namespace

TEST_F(HostLayout, OneHostParameterPerRowInTableOrder)
{
    const auto& table = pl::params();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(processor.getParameters().size(), (int)table.size());

    for (int i = 0; i < (int)table.size(); ++i)
    {
        const auto& info = table[(size_t)i];
        auto& param = hostParam(processor, i);
        SCOPED_TRACE(info.id);
        EXPECT_EQ(param.getParameterID(), info.id);
        EXPECT_EQ(param.getName(100), info.name);
        // Comparing addresses shows that lookup by id and lookup by position reach the same
        // object, not two with equal contents.
        EXPECT_EQ(processor.state.getParameter(info.id), &param);

        const auto& range = param.getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, info.minValue);
        EXPECT_FLOAT_EQ(range.end, info.maxValue);
        EXPECT_NEAR(range.convertFrom0to1(0.0f), info.minValue, 1e-6f);
        // Float error grows with the value, so the tolerance does too: for a maximum of 20000 it
        // is 0.02.
        EXPECT_NEAR(range.convertFrom0to1(1.0f), info.maxValue, std::abs(info.maxValue) * 1e-6f);
        // The host keeps the default as a position from 0 to 1, so it is converted back first. The
        // tolerance never drops below 1e-5, which keeps defaults at or near zero comparable.
        EXPECT_NEAR(range.convertFrom0to1(param.getDefaultValue()), info.defaultValue,
                    1e-5f * std::max(1.0f, std::abs(info.defaultValue)));

        // Where the table owns the text, the host shows exactly the program's text.
        for (float t : {0.0f, 0.37f, 1.0f})
        {
            // A position between the ends may fall between two steps, so it is made legal first.
            // On an even 0 to 23 range, 0.37 is 8.51, which becomes choice 9. This also makes the
            // cast to a list index below exact.
            const float plain = pl::sanitise(info, range.convertFrom0to1(t));
            const auto hostText = param.getText(param.convertTo0to1(plain), 100);
            switch (info.kind)
            {
                case pl::Kind::Continuous:
                case pl::Kind::Integer:
                    EXPECT_EQ(hostText, pl::formatValue(info, plain, false));
                    break;
                case pl::Kind::Choice:
                    EXPECT_EQ(hostText, info.choices[(int)plain]);
                    break;
                case pl::Kind::Toggle:
                    // Toggles need their own case because the host text is "On" or "Off", while
                    // formatValue writes "ON" or "OFF".
                    EXPECT_EQ(hostText, plain > 0.5f ? "On" : "Off");
                    break;
            }
        }
    }
}

TEST_F(HostLayout, LogRangesMapGeometrically)
{
    auto& cutoff = hostParam(processor, pl::pid::f1_cutoff);
    const auto& range = cutoff.getNormalisableRange();
    // Halfway along a log range is the geometric mean of its ends: the square root of 20 * 20000
    // is 632.46. An even range would give 10010.
    EXPECT_NEAR(range.convertFrom0to1(0.5f), 632.46f, 0.01f);
    EXPECT_FLOAT_EQ(range.convertTo0to1(10.0f), 0.0f); // below the minimum maps to 0
    EXPECT_NEAR(range.convertTo0to1(632.456f), 0.5f, 1e-5f);

    auto& attack = hostParam(processor, pl::pid::amp_a);
    // The same rule at the small end: the square root of 0.0005 * 20 is 0.1 s.
    EXPECT_NEAR(attack.getNormalisableRange().convertFrom0to1(0.5f), std::sqrt(0.0005f * 20.0f), 1e-6f);
}

TEST_F(HostLayout, HostTextsAreTheProgramTexts)
{
    struct Case
    {
        int index;
        float plain;
        const char* text;
    };
    // Naming the type in the first entry lets the compiler deduce the list's element type; the
    // bare braces after it convert to that type.
    for (auto [index, plain, text] : {Case{pl::pid::f1_cutoff, 12000, "12 kHz"},
                                      {pl::pid::a_semi, 7, "+7 st"},
                                      {pl::pid::v_poly, 1, "1 VOICE"},
                                      {pl::pid::a_pan, -0.4f, "L40"},
                                      {pl::pid::mst_volume, -3, "-3.0 dB"},
                                      {pl::pid::a_wave, 20, "PUMICELIGHT"},
                                      {pl::pid::b_on, 1, "On"},
                                      {pl::pid::v_oct, -1, "-1 OCT"}})
    {
        auto& param = hostParam(processor, index);
        // getText takes a position from 0 to 1, so each plain value goes through the range and
        // back. The text must survive that trip, so a slightly inexact 7 still has to read "+7
        // st".
        EXPECT_EQ(param.getText(param.convertTo0to1(plain), 100), text) << param.getParameterID();
    }
}
