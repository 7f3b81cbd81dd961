// The context panel: the steep filter curves against the formulas they
// sketch, filter 2's notch drawn as the filter-1 notch, the wavetable slices
// kept across morph changes, and a still diagram left unpainted.

#include "ShellRig.h"

#include "editor/ContextView.h"
#include "editor/FilterCurve.h"
#include "params/Pages.h"
#include "params/ParamIds.h"

#include <cmath>

namespace pl::test
{
namespace
{

// The sketch's formulas for the two steep types, written out here.
float lowPass24(float f, float fc, float q)
{
    const float x = f / fc;
    const float p = -std::pow(std::log2(x), 2.0f);
    return 1.0f / std::sqrt(std::pow(x, 8.0f) + 1.0f) + 2.6f * q * std::exp(10.0f * p);
}

float highPass24(float f, float fc, float q)
{
    const float x = f / fc;
    const float p = -std::pow(std::log2(x), 2.0f);
    return 1.0f / std::sqrt(std::pow(x, -8.0f) + 1.0f) + 2.6f * q * std::exp(10.0f * p);
}

float notch(float f, float fc, float q)
{
    const float p = -std::pow(std::log2(f / fc), 2.0f);
    return 1.0f - std::exp((3.0f + 20.0f * q) * p);
}

// +12 dB at the top of the area, -36 dB at its bottom.
float yFor(float magnitude, juce::Rectangle<float> area)
{
    const float db = 20.0f * std::log10(std::max(magnitude, 0.0001f));
    return area.getY() + juce::jlimit(0.0f, area.getHeight(), area.getHeight() * (12.0f - db) / 48.0f);
}

double decibels(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// The curve's point i lies at 20 Hz · 1000^(i / 200).
float frequencyOfPoint(int i)
{
    return 20.0f * std::pow(1000.0f, (float)i / 200.0f);
}

TEST(FilterCurve, SteepTypesAtTheirCutoffAndADecadeAbove)
{
    struct Case
    {
        int type;     // 0 LP 24, 4 HP 24
        int cutoffAt; // the curve's point that sits on the cutoff
        float q;
    };
    // A decade is 200/3 points: the point 67 further on is the nearest to it.
    constexpr int kDecade = 67;
    const juce::Rectangle<float> area(30.0f, 40.0f, 400.0f, 96.0f);
    for (const Case c : {Case{0, 100, 0.0f}, Case{0, 40, 0.6f}, Case{4, 100, 0.0f}, Case{4, 120, 0.9f}})
    {
        const float fc = frequencyOfPoint(c.cutoffAt);
        auto formula = c.type == 0 ? lowPass24 : highPass24;
        const auto where = ::testing::Message() << "type " << c.type << " fc " << fc << " q " << c.q;

        // The magnitude at the cutoff and exactly a decade above it, compared
        // in decibels so that the tiny values far down the slope count too.
        for (const float at : {1.0f, 10.0f})
            EXPECT_NEAR(decibels(filtercurve::magnitude(c.type, at * fc, fc, c.q)),
                        decibels(formula(at * fc, fc, c.q)), 0.01)
                << where << " at " << at << " x cutoff";

        // And where the drawn curve puts them.
        const auto pts = filtercurve::points(area, c.type, fc, c.q);
        for (const int i : {c.cutoffAt, c.cutoffAt + kDecade})
        {
            EXPECT_NEAR(pts[(size_t)i].x, area.getX() + area.getWidth() * (float)i / 200.0f, 1.0e-3f)
                << where;
            EXPECT_NEAR(pts[(size_t)i].y, yFor(formula(frequencyOfPoint(i), fc, c.q), area), 0.01f)
                << where << " point " << i;
        }
    }
}

struct ContextRig
{
    SharedLink shared;
    Instance instance{shared};
    PumicelightProcessor& processor = instance.processor;
    ContextView view{processor};

    ContextRig() { view.setBounds(PumicelightEditor::kContextBounds.withZeroOrigin()); }

    void showSection(int section) { processor.getSurface().selectPage(firstPageOfSection(section)); }
    juce::Image paint()
    {
        juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g(image);
        view.paint(g);
        return image;
    }
};

// Rows of column x where the pixel is mostly the colour given.
std::vector<int> rowsInColumn(const juce::Image& image, int x, juce::Colour colour)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto p = image.getPixelAt(x, y);
        if (p.getAlpha() > 40 && std::abs(p.getRed() - colour.getRed()) < 40 &&
            std::abs(p.getGreen() - colour.getGreen()) < 40 && std::abs(p.getBlue() - colour.getBlue()) < 40)
            rows.push_back(y);
    }
    return rows;
}

TEST_F(ShellTest, FilterTwoNotchIsDrawnAsFilterOneTypeFive)
{
    ContextRig rig;
    rig.processor.setValue(pid::f2_type, 3.0f); // NOTCH
    rig.processor.setValue(pid::f2_cutoff, 1000.0f);
    rig.processor.setValue(pid::f2_reso, 0.3f);
    const auto in = rig.view.filterInputs(1);
    EXPECT_EQ(in.type, 5);
    EXPECT_FLOAT_EQ(in.cutoff, 1000.0f);
    EXPECT_FLOAT_EQ(in.resonance, 0.3f);

    // Drawn solid here, so that every column of the curve has its pixels.
    const juce::Rectangle<float> area(20.0f, 20.0f, 400.0f, 144.0f);
    const auto colour = juce::Colour(0xffff2020);
    juce::Image image(juce::Image::ARGB, 440, 190, true);
    {
        juce::Graphics g(image);
        rig.view.drawFilter(g, area, 1, colour, false);
    }
    // At a column, the stroke (2 px) covers the curve's height there.
    auto columnFor = [&area](float f)
    { return area.getX() + area.getWidth() * std::log(f / 20.0f) / std::log(1000.0f); };
    for (const float f : {40.0f, 150.0f, 5000.0f, 16000.0f})
    {
        const float x = columnFor(f);
        const float expected = yFor(notch(f, 1000.0f, 0.3f), area);
        const auto rows = rowsInColumn(image, juce::roundToInt(x), colour);
        ASSERT_FALSE(rows.empty()) << f << " Hz";
        EXPECT_NEAR(rows.front(), expected, 3.0f) << f << " Hz";
    }
    // At the cutoff the notch reaches the bottom.
    const auto rows = rowsInColumn(image, juce::roundToInt(columnFor(1000.0f)), colour);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.back(), juce::roundToInt(area.getBottom()) - 2);

    // The dashed stroke lies on the same curve, with gaps.
    juce::Image dashed(juce::Image::ARGB, 440, 190, true);
    {
        juce::Graphics g(dashed);
        rig.view.drawFilter(g, area, 1, colour, true);
    }
    int lit = 0, gaps = 0;
    const int y0 = juce::roundToInt(yFor(notch(30.0f, 1000.0f, 0.3f), area));
    for (int x = (int)area.getX() + 2; x < (int)columnFor(300.0f); ++x)
    {
        bool any = false;
        for (int y = y0 - 3; y <= y0 + 3; ++y)
            any = any || dashed.getPixelAt(x, y).getAlpha() > 60;
        (any ? lit : gaps) += 1;
    }
    EXPECT_GT(lit, 10);
    EXPECT_GT(gaps, 5);
}

TEST_F(ShellTest, WavetableSlicesAreBuiltAgainOnlyWhenTheWaveChanges)
{
    ContextRig rig;
    rig.showSection(0);
    rig.processor.setValue(pid::a_wave, 5.0f);
    rig.paint();
    ASSERT_EQ(rig.view.getSlices(0).getBuilds(), 1);
    EXPECT_EQ(rig.view.getSlices(0).getWave(), 5);
    const auto before = rig.view.getSlices(0).slice(9);

    for (const float morph : {0.0f, 0.3f, 0.77f, 1.0f})
    {
        rig.processor.setValue(pid::a_morph, morph);
        rig.paint();
    }
    EXPECT_EQ(rig.view.getSlices(0).getBuilds(), 1) << "the morph only picks another slice";
    EXPECT_EQ(rig.view.getSlices(0).slice(9), before);

    rig.processor.setValue(pid::a_wave, 12.0f);
    rig.paint();
    EXPECT_EQ(rig.view.getSlices(0).getBuilds(), 2);
    EXPECT_NE(rig.view.getSlices(0).slice(9), before);
    // Oscillator B keeps slices of its own, built when its section shows.
    EXPECT_EQ(rig.view.getSlices(1).getBuilds(), 0);
    rig.showSection(1);
    rig.paint();
    EXPECT_EQ(rig.view.getSlices(1).getBuilds(), 1);
    EXPECT_EQ(rig.view.getSlices(0).getBuilds(), 2);
}

TEST_F(ShellTest, TheDiagramAsksForAPaintOnlyWhenWhatItShowsHasMoved)
{
    ContextRig rig;
    // FILTER, silent: drawn from the filters' parameters alone.
    rig.showSection(4);
    rig.paint();
    EXPECT_FALSE(rig.view.isOutOfDate()) << "nothing moved since the paint";
    rig.view.advance(0.5f);
    EXPECT_FALSE(rig.view.isOutOfDate()) << "the filter curves do not move with time";
    rig.processor.setValue(pid::f1_cutoff, 320.0f);
    EXPECT_TRUE(rig.view.isOutOfDate()) << "a value the curve is drawn from";
    rig.paint();
    EXPECT_FALSE(rig.view.isOutOfDate());
    rig.processor.setValue(pid::a_morph, 0.9f);
    EXPECT_FALSE(rig.view.isOutOfDate()) << "a value of another section";

    // Another page or section.
    rig.showSection(5);
    EXPECT_TRUE(rig.view.isOutOfDate());
    rig.paint();
    EXPECT_FALSE(rig.view.isOutOfDate());

    // MOTION follows the LFOs' published values.
    rig.showSection(6);
    rig.paint();
    EXPECT_FALSE(rig.view.isOutOfDate());
    rig.processor.engine.display.lfo1.store(0.25f);
    EXPECT_TRUE(rig.view.isOutOfDate());

    // STEAM flickers with the animation time: always due.
    rig.showSection(2);
    rig.paint();
    EXPECT_TRUE(rig.view.isOutOfDate());
}

} // namespace
} // namespace pl::test
