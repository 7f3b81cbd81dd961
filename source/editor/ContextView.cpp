/*
 * Draws the panel for the surface's current section and keeps the result as an image, drawn anew
 * only when its pixel size or something it shows has changed. While paintPicture() runs, value(),
 * live() and now() note what the section functions read; isOutOfDate() later reads the same
 * sources again and compares. paint() decides between copying the kept image and drawing a new
 * one. A diagram that reads changing state without these helpers will not be redrawn for it; only
 * the section and page are remembered separately.
 */
#include "editor/ContextView.h"

#include "editor/FilterCurve.h"
#include "editor/Theme.h"
#include "params/Pages.h"
#include "params/ParamIds.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pl
{
namespace
{
// The S&H row's eight held values.
constexpr float kHeldSteps[] = {0.6f, -0.3f, 0.9f, -0.8f, 0.1f, 0.7f, -0.6f, -0.1f};
} // namespace

ContextView::ContextView(PumicelightProcessor& p) : processor(p)
{
    // Holds because paintPicture() fills the whole bounds and the image has no alpha; nothing
    // behind the panel needs painting.
    setOpaque(true);
}

void ContextView::advance(float dt)
{
    // A NaN added once would stay in time for good, so bad steps are dropped, as are zero and
    // negative ones.
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    time += dt;
    // The diagrams only use slow sines of the time: keep float's steps fine.
    if (time > 3600.0f) time -= 3600.0f;
}

// Notes only during paintPicture(), so a call at another time returns its value without making the
// list grow.
float ContextView::note(Read read) const
{
    if (painting) reads.push_back(read);
    return read.value;
}

float ContextView::value(int param) const
{
    // The note holds the value with 0 in place of NaN or infinity. isOutOfDate() makes the same
    // replacement, and the two must stay alike or such a parameter would look changed at every
    // check.
    const float v = processor.getValue(param);
    return note({param, nullptr, nullptr, std::isfinite(v) ? v : 0.0f});
}

float ContextView::live(const std::atomic<float>& published) const
{
    // Passed on as published, even when not finite, so callers check it themselves. Relaxed order
    // is enough because each value is drawn on its own.
    return note({-1, &published, nullptr, published.load(std::memory_order_relaxed)});
}

float ContextView::live(const std::atomic<float>& published, float quantum) const
{
    // The rounded value is what gets noted, so movement within one step causes no repaint. With a
    // quantum of 0.01, 0.503 and 0.498 both count as 0.5.
    return note(
        {-1, &published, nullptr, rounded(published.load(std::memory_order_relaxed), quantum), quantum});
}

float ContextView::rounded(float value, float quantum)
{
    return quantum > 0.0f && std::isfinite(value) ? quantum * std::round(value / quantum) : value;
}

int ContextView::live(const std::atomic<int>& published) const
{
    // Goes through float to fit the common note, which is exact for whole numbers up to 16777216.
    return (int)note({-1, nullptr, &published, (float)published.load(std::memory_order_relaxed)});
}

float ContextView::now() const
{
    // Time moves on by itself, so one call makes the picture out of date at every later check.
    // Diagrams that stand still should not call this.
    if (painting) readTime = true;
    return time;
}

bool ContextView::isOutOfDate() const
{
    auto& surface = processor.getSurface();
    if (readTime || surface.getSection() != paintedSection || surface.getPage() != paintedPage) return true;
    // A note has exactly one source: a parameter id, a float atomic or an int atomic, and the last
    // is used without a null check. The notes keep pointers, so the atomics must live as long as
    // the notes.
    for (const auto& read : reads)
    {
        float v = 0.0f;
        if (read.param >= 0)
        {
            v = processor.getValue(read.param);
            if (!std::isfinite(v)) v = 0.0f;
        }
        else if (read.published != nullptr)
            v = rounded(read.published->load(std::memory_order_relaxed), read.quantum);
        else
            v = (float)read.publishedInt->load(std::memory_order_relaxed);
        // Compared bit for bit, so that a published NaN does not repaint for ever.
        if (std::memcmp(&v, &read.value, sizeof v) != 0) return true;
    }
    return false;
}

juce::Rectangle<float> ContextView::diagramArea() const
{
    return getLocalBounds().toFloat().reduced(18.0f, 0.0f).withTrimmedTop(36.0f).withTrimmedBottom(14.0f);
}

void ContextView::paint(juce::Graphics& g)
{
    // The picture is kept between paints in the screen's pixels: the window
    // asks for the panel again whenever a neighbour's repaint touches it,
    // and a diagram that reads as it did is copied, not drawn again.
    if (getWidth() <= 0 || getHeight() <= 0) return;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Rounding a very small panel could give 0, and an image needs at least one pixel each way.
    const int pw = std::max(1, juce::roundToInt(scale * (float)getWidth()));
    const int ph = std::max(1, juce::roundToInt(scale * (float)getHeight()));
    // A new image is drawn without asking isOutOfDate(), since its pixels are not cleared and hold
    // no picture yet.
    if (!picture.isValid() || picture.getWidth() != pw || picture.getHeight() != ph)
        picture = juce::Image(juce::Image::RGB, pw, ph, false, juce::SoftwareImageType());
    else if (!isOutOfDate())
        return drawPicture(g);
    {
        juce::Graphics pg(picture);
        // Uses the rounded sizes, not scale itself, so the drawing fills the image exactly: 301
        // wide at 1.25 is 376.25, kept as 376 pixels, a factor of 376 / 301.
        pg.addTransform(
            juce::AffineTransform::scale((float)pw / (float)getWidth(), (float)ph / (float)getHeight()));
        paintPicture(pg);
    }
    drawPicture(g);
}

void ContextView::drawPicture(juce::Graphics& g) const
{
    // Shrinks the image back to the panel's own units; the scale of g enlarges it again, so its
    // pixels land about one to one on the screen.
    g.drawImageTransformed(picture,
                           juce::AffineTransform::scale((float)getWidth() / (float)picture.getWidth(),
                                                        (float)getHeight() / (float)picture.getHeight()));
}

void ContextView::paintPicture(juce::Graphics& g)
{
    // The old notes must go before the first read, or values that the new picture no longer uses
    // would keep causing repaints.
    reads.clear();
    readTime = false;
    painting = true;
    // Ends the noting however this function is left, also by an exception.
    const juce::ScopeGuard stopNoting{[this] { painting = false; }};

    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff121418), 0.0f, 0.0f, juce::Colour(0xff0d0e11),
                                           0.0f, bounds.getBottom(), false));
    g.fillAll();
    g.setColour(theme::panelEdge);
    g.fillRect(0.0f, 0.0f, 1.0f, bounds.getHeight());

    auto& surface = processor.getSurface();
    // Kept as the surface gives them, before clamping, because isOutOfDate() compares with the raw
    // numbers. A clamped copy of an out of range page would differ at every check.
    paintedSection = surface.getSection();
    paintedPage = surface.getPage();
    const int section = juce::jlimit(0, kNumSections - 1, paintedSection);
    const auto& list = pages();
    const int page = juce::jlimit(0, (int)list.size() - 1, paintedPage);
    const auto colour = theme::section(section);

    // 1. The header: the section, then the page's title.
    g.setFont(theme::kerned(theme::font(11.0f, true), 0.18f));
    g.setColour(colour);
    g.drawText(kSectionNames[(size_t)section], 18, 12, 78, 16, juce::Justification::centredLeft, false);
    g.setFont(theme::kerned(theme::font(9.5f, true), 0.12f));
    g.setColour(theme::textDim);
    g.drawText(juce::String(list[(size_t)page].title).toUpperCase(), 98, 12, getWidth() - 116, 16,
               juce::Justification::centredLeft, true);

    // 2. The section's diagram.
    const auto area = diagramArea();
    switch (section)
    {
        case 0:
        case 1:
            paintOscillator(g, area, section);
            break;
        case 2:
            paintSteam(g, area);
            break;
        case 3:
            paintSpring(g, area);
            break;
        case 4:
            paintFilters(g, area);
            break;
        case 5:
            paintMatrix(g, area);
            break;
        case 6:
            paintMotion(g, area);
            break;
        case 7:
            paintArp(g, area);
            break;
        default:
            paintEffects(g, area);
            break;
    }
}

// Gathers what the curve and the readout need. Filter 1 takes the engine's modulated cutoff while
// voices sound and that value is finite and above zero, else the parameter. Filter 2 uses its
// parameters alone, its type turned into filter 1's numbering so that one curve function serves
// both.
ContextView::FilterInputs ContextView::filterInputs(int which) const
{
    if (which == 0)
    {
        const auto& display = processor.engine.display;
        const bool sounding = live(display.activeVoices) > 0;
        const float modulated = live(display.cutoff1);
        const float cutoff =
            sounding && std::isfinite(modulated) && modulated > 0.0f ? modulated : value(pid::f1_cutoff);
        return {juce::jlimit(0, 9, juce::roundToInt(value(pid::f1_type))), cutoff, value(pid::f1_reso)};
    }
    return {filtercurve::filter1TypeOf(juce::roundToInt(value(pid::f2_type))), value(pid::f2_cutoff),
            value(pid::f2_reso)};
}

void ContextView::drawFilter(juce::Graphics& g, juce::Rectangle<float> area, int which, juce::Colour colour,
                             bool dashed) const
{
    const auto in = filterInputs(which);
    const auto pts = filtercurve::points(area, in.type, in.cutoff, in.resonance);
    juce::Path curve;
    curve.startNewSubPath(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i)
        curve.lineTo(pts[i]);

    if (dashed)
    {
        juce::Path dashes;
        const float lengths[] = {5.0f, 4.0f};
        juce::PathStrokeType(1.5f).createDashedStroke(dashes, curve, lengths, 2);
        g.setColour(colour.withAlpha((juce::uint8)0xb2));
        g.fillPath(dashes);
        // The dashed curve has no fill, so it can lie under the other one without clouding it.
        return;
    }
    // A copy is closed along the bottom corners for the fill; the curve itself stays open, so the
    // stroke draws no line round the bottom.
    juce::Path fill(curve);
    fill.lineTo(area.getRight(), area.getBottom());
    fill.lineTo(area.getX(), area.getBottom());
    fill.closeSubPath();
    g.setGradientFill(juce::ColourGradient(colour.withAlpha((juce::uint8)0x40), 0.0f, area.getY(),
                                           colour.withAlpha((juce::uint8)0x05), 0.0f, area.getBottom(),
                                           false));
    g.fillPath(fill);
    g.setColour(colour);
    g.strokePath(curve, juce::PathStrokeType(2.0f));
}

void ContextView::drawMotion(juce::Graphics& g, juce::Rectangle<float> row, const juce::String& label,
                             int shapeParam, juce::Colour colour, float current) const
{
    const float d = row.getHeight();
    const float labelWidth = std::min(row.getWidth(), 58.0f);
    g.setFont(theme::kerned(theme::font(9.5f, true), 0.18f));
    g.setColour(theme::textDim);
    g.drawText(label, row.withWidth(labelWidth), juce::Justification::centredLeft, false);

    const int shape = juce::roundToInt(value(shapeParam));
    const auto wave = row.withTrimmedLeft(labelWidth);
    const float centre = row.getCentreY();
    juce::Path path;
    for (int t = 0; t <= 100; ++t)
    {
        // Two cycles across the row: u is 0.5 at t = 25 and again at t = 75, and starts over at t
        // = 50.
        const float u = std::fmod(2.0f * (float)t / 100.0f, 1.0f);
        float v = 0.0f;
        switch (shape)
        {
            case 1:
                v = u < 0.5f ? 4.0f * u - 1.0f : 3.0f - 4.0f * u;
                break;
            case 2:
                v = 2.0f * u - 1.0f;
                break;
            case 3:
                v = 1.0f - 2.0f * u;
                break;
            case 4:
                v = u < 0.5f ? 1.0f : -1.0f;
                break;
            case 5:
                // Eight held steps over the whole row, not per cycle: t = 12 is still step 0, t =
                // 13 is step 1, and t = 100 gives 7.
                v = kHeldSteps[std::min(7, (int)std::floor((float)t / 12.625f))];
                break;
            case 6:
                // Uses t rather than u, so this curve does not repeat at the half of the row.
                v = 0.7f * std::sin(0.09f * (float)t) * std::cos(0.031f * (float)t);
                break;
            default:
                v = std::sin(juce::MathConstants<float>::twoPi * u);
                break;
        }
        if (t == 0)
        {
            // These are the values the formulas above give at u = 0, so a changed shape needs its
            // entry changed too. Shapes outside 0 to 6 draw a sine and start at 0.
            static constexpr float kStart[] = {0.0f, -1.0f, -1.0f, 1.0f, 1.0f, 0.6f, 0.0f};
            v = shape >= 0 && shape <= 6 ? kStart[shape] : 0.0f;
        }
        const juce::Point<float> pt{wave.getX() + wave.getWidth() * (float)t / 100.0f, centre - 0.4f * d * v};
        if (t == 0)
            path.startNewSubPath(pt);
        else
            path.lineTo(pt);
    }
    g.setColour(colour.withAlpha((juce::uint8)0xcc));
    g.strokePath(path, juce::PathStrokeType(1.6f));

    // The dot uses the same 0.4 of the row's height as the wave, so both show a value at the same
    // level. A value that is not finite rests on the centre line.
    const float v = std::isfinite(current) ? juce::jlimit(-1.0f, 1.0f, current) : 0.0f;
    g.setColour(colour);
    g.fillEllipse(row.getRight() - 6.0f - 5.0f, centre - 0.4f * d * v - 5.0f, 10.0f, 10.0f);
}

} // namespace pl
