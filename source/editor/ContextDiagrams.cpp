// The section diagrams of the context panel, one function a section.

#include "editor/ContextView.h"

#include "dsp/voice/Spring.h"
#include "editor/Theme.h"
#include "params/Choices.h"
#include "params/Pages.h"
#include "params/ParamIds.h"
#include "params/Params.h"
#include "params/ValueFormat.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{
// A value that is not finite shows as 0%. The three spaces at the end part this reading from the
// next one on the same line, so 0.5 gives "50%" and a gap; a caller that centres the text trims
// them off.
juce::String percent(float v)
{
    return juce::String(juce::roundToInt(100.0f * (std::isfinite(v) ? v : 0.0f))) + "%   ";
}

// The name in a choice list for a parameter's float value: rounded to the nearest index, then held
// within the list. In a list of four, 1.6 gives entry 2 and 7 gives entry 3. A value that is not
// finite gives the first entry.
template <size_t N> const char* pick(const std::array<const char*, N>& list, float v)
{
    return list[(size_t)juce::jlimit(0, (int)N - 1, juce::roundToInt(std::isfinite(v) ? v : 0.0f))];
}

// The parameter id is used directly as an index into params(), so it must be a real id; a marker
// such as the -1 in paintEffects must not get here.
juce::String valueText(int param, float v)
{
    return formatValue(params()[(size_t)param], v, true);
}

// Callers mostly hand over the whole diagram area and let the justification put the text on its
// bottom line, which is why the diagrams trim a strip off the bottom before drawing. Text too long
// for the area ends in an ellipsis.
void readout(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour,
             juce::Justification where = juce::Justification::bottomLeft)
{
    g.setFont(theme::kerned(theme::font(9.5f, true), 0.12f));
    g.setColour(colour);
    g.drawText(text, area, where, true);
}
} // namespace

// Serves both oscillators: 0 reads the A parameters, any other number the B ones. It is not const
// like the other diagrams because it brings the slice cache of its oscillator up to date.
void ContextView::paintOscillator(juce::Graphics& g, juce::Rectangle<float> area, int osc)
{
    const bool a = osc == 0;
    const bool on = value(a ? pid::a_on : pid::b_on) > 0.5f;
    auto& cache = slices[(size_t)osc];
    // The cache has to follow the wave parameter before slice(k) is read below, or the stack would
    // show the wave chosen earlier.
    cache.update(juce::roundToInt(value(a ? pid::a_wave : pid::b_wave)));

    const auto& display = processor.engine.display;
    // With a voice sounding, the morph comes from what the engine publishes; in silence, or if
    // that is not finite, it comes from the parameter.
    const bool sounding = live(display.activeVoices) > 0;
    // The morph shows as a whole percent and the slice nearest it.
    const float published = live(a ? display.morphA : display.morphB, 0.01f);
    const float morph =
        sounding && std::isfinite(published) ? published : value(a ? pid::a_morph : pid::b_morph);
    const int picked = WavetableSlices::nearestSlice(morph);

    // The slices stand one behind the other, the first at the front, each
    // further back drawn a little higher and to the right.
    const auto colour = on ? theme::section(osc) : theme::textFaint;
    // Taken from the full area before removeFromRight cuts it further down. The 110 pixels leave a
    // gap of 10 beside the 100 wide column of text, and the 18 at the bottom are for the readout.
    const auto stack = area.withTrimmedBottom(18.0f).withTrimmedRight(110.0f);
    const float depthX = 7.0f, depthY = 4.6f;
    // Each slice gives up the width that the whole stack shifts sideways, so the rearmost, which
    // starts furthest right, ends exactly at the right edge of the stack.
    const float w = stack.getWidth() - depthX * (WavetableSlices::kSlices - 1);
    // The height is shared in the same way: the rise of the rearmost slice comes off first, and
    // the swing is a share of what is left. A sample of -1 in the front slice just touches the
    // bottom of the stack.
    const float amp = 0.24f * (stack.getHeight() - depthY * (WavetableSlices::kSlices - 1));
    // Painted from the back to the front, so that nearer slices lie over those behind them.
    for (int k = WavetableSlices::kSlices - 1; k >= 0; --k)
    {
        const float x0 = stack.getX() + depthX * (float)k;
        const float yc = stack.getBottom() - amp - depthY * (float)k;
        const auto& slice = cache.slice(k);
        juce::Path path;
        for (int j = 0; j < WavetableSlices::kPoints; ++j)
        {
            // One sample that is not finite would spoil the whole path, so it is drawn as zero,
            // and large peaks are cut at 1.5 times the normal swing.
            const float s =
                std::isfinite(slice[(size_t)j]) ? juce::jlimit(-1.5f, 1.5f, slice[(size_t)j]) : 0.0f;
            const juce::Point<float> pt{x0 + w * (float)j / (float)(WavetableSlices::kPoints - 1),
                                        yc - amp * s};
            if (j == 0)
                path.startNewSubPath(pt);
            else
                path.lineTo(pt);
        }
        // The slice nearest the morph gets a wide faint stroke first and the sharp line over it,
        // which reads as a glow.
        if (k == picked)
        {
            g.setColour(colour.withAlpha(0.25f));
            g.strokePath(path, juce::PathStrokeType(5.0f));
            g.setColour(colour);
            g.strokePath(path, juce::PathStrokeType(1.8f));
        }
        else
        {
            // Slices fade with depth: the front one has an alpha of 0.36, and the rearmost stays a
            // little above 0.16.
            g.setColour(colour.withAlpha(0.16f + 0.2f * (1.0f - (float)k / WavetableSlices::kSlices)));
            g.strokePath(path, juce::PathStrokeType(0.9f));
        }
    }

    // This also narrows area itself, so the MORPH and MIX readout drawn last stops short of the
    // column with the wave's name.
    const auto side = area.removeFromRight(100.0f);
    g.setFont(theme::font(14.0f, true));
    g.setColour(on ? theme::text : theme::textDim);
    g.drawText(pick(choice::kWaves, value(a ? pid::a_wave : pid::b_wave)), side.withHeight(20.0f),
               juce::Justification::centredRight, true);
    readout(g, side.withTrimmedTop(22.0f).withHeight(14.0f), on ? "ON" : "OFF",
            on ? colour : theme::textFaint, juce::Justification::centredRight);
    readout(g, area, "MORPH " + percent(morph) + "MIX " + percent(value(a ? pid::a_level : pid::b_level)),
            theme::textDim);
}

// A drawn impression made from the parameters, not a measured spectrum: each bar's height is
// worked out from colour, focus and tone at its place on the axis. The bars read the time, so this
// section's picture counts as out of date at every check.
void ContextView::paintSteam(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const bool on = value(pid::st_on) > 0.5f;
    // Turns the 0 to 1 parameter into -1 to 1, so that 0.5 gives no tilt either way.
    const float colourTilt = 2.0f * value(pid::st_color) - 1.0f;
    const float focus = juce::jlimit(0.0f, 1.0f, value(pid::st_focus));
    // Held at 1 or more because the logarithm on the next line needs a positive number.
    const float tone = std::max(value(pid::st_tone), 1.0f);
    // Places the tone on a log axis that runs from 80 at the left to 80 * 150 = 12000 at the
    // right. A tone of 980 lands at about 0.5, since 980 / 80 is close to the square root of 150.
    const float tonePos = juce::jlimit(0.0f, 1.0f, std::log(tone / 80.0f) / std::log(150.0f));
    const float crackle = value(pid::st_crackle), bubbles = value(pid::st_bubbles);
    const auto colour = on ? theme::section(2) : theme::textFaint;

    const auto bars = area.withTrimmedBottom(18.0f);
    constexpr int kBars = 48;
    const float bw = bars.getWidth() / kBars;
    // The width of the bump round the tone: 0.32 of the axis without focus, 0.06 with full focus.
    // As focus is clamped it cannot reach zero, and the division by sigma squared below relies on
    // that.
    const float sigma = 0.32f - 0.26f * focus;
    for (int i = 0; i < kBars; ++i)
    {
        // The middle of the bar on the 0 to 1 axis, so bar 0 sits at about 0.01 and bar 47 at
        // about 0.99.
        const float p = ((float)i + 0.5f) / kBars;
        // The colour tilts the noise towards the lows or the highs, the focus
        // gathers it round the tone.
        const float tilt = juce::jlimit(0.05f, 1.0f, 0.55f + 0.45f * colourTilt * (2.0f * p - 1.0f));
        const float bump = std::exp(-0.5f * (p - tonePos) * (p - tonePos) / (sigma * sigma));
        // Focus blends a broad shape into a narrow one. At 0 the height is the tilt times 0.55 to
        // 1; at 1 only a quarter of that remains and three quarters come from the bump alone. With
        // tilt and bump both 1 the result is 1 at either end.
        const float h = juce::jlimit(
            0.02f, 1.0f, tilt * (1.0f - 0.75f * focus) * (0.55f + 0.45f * bump) + 0.75f * focus * bump);
        // Runs between 0.88 and 1, so it only ever shortens a bar and none rises above the
        // diagram. The 2.3 per bar puts neighbours out of step.
        const float flicker = 0.94f + 0.06f * std::sin(3.1f * now() + (float)i * 2.3f);
        const float bh = bars.getHeight() * h * flicker;
        g.setColour(colour.withAlpha(0.35f + 0.5f * bump));
        g.fillRect(bars.getX() + (float)i * bw + 1.0f, bars.getBottom() - bh, bw - 2.0f, bh);
    }

    // Crackle: sparks over the bars; bubbles: rings that rise and burst.
    juce::Random seeded(77);
    // The count follows the amount: 0.5 gives 20 sparks, 0 gives none.
    const int sparks = juce::roundToInt(40.0f * crackle);
    g.setColour((on ? theme::sulfur : theme::textFaint).withAlpha(0.8f));
    for (int i = 0; i < sparks; ++i)
    {
        const float x = bars.getX() + bars.getWidth() * seeded.nextFloat();
        const float blink = std::sin(9.0f * now() + 17.0f * seeded.nextFloat());
        // A spark shows only near the top of its sine, a little under half of the time, and stays
        // in the upper half of the diagram.
        if (blink > 0.2f)
            g.fillRect(x, bars.getY() + bars.getHeight() * 0.5f * seeded.nextFloat(), 2.0f, 2.0f);
    }
    const int rings = juce::roundToInt(14.0f * bubbles);
    g.setColour((on ? theme::oledBlue : theme::textFaint).withAlpha(0.7f));
    for (int i = 0; i < rings; ++i)
    {
        const float x = bars.getX() + bars.getWidth() * seeded.nextFloat();
        // How far up the ring is, wrapping from the top back to the bottom: an offset of 0.9 at
        // time 1 gives 1.25, which wraps to 0.25. A full climb takes about 2.9 on the view's
        // clock.
        const float rise = std::fmod(0.35f * now() + seeded.nextFloat(), 1.0f);
        const float r = 2.0f + 4.0f * seeded.nextFloat();
        g.drawEllipse(x - r, bars.getBottom() - rise * bars.getHeight() - r, 2.0f * r, 2.0f * r, 1.0f);
    }

    readout(g, area,
            (on ? juce::String("ON   ") : juce::String("OFF   ")) + "LEVEL " + percent(value(pid::st_level)) +
                "TONE " + valueText(pid::st_tone, tone),
            theme::textDim);
}

// Each partial is a vertical line, placed by its frequency ratio and as tall as its level. The
// lines swing with the time, so the picture is redrawn as long as this section shows.
void ContextView::paintSpring(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const bool on = value(pid::sp_on) > 0.5f;
    // Clamped here because the number also indexes the list of model names directly further down,
    // without the range check that pick() makes.
    const int model =
        juce::jlimit(0, (int)dsp::Spring::kNumModels - 1, juce::roundToInt(value(pid::sp_model)));
    const float structure = value(pid::sp_struct);
    const float tone = juce::jlimit(0.0f, 1.0f, value(pid::sp_tone));
    const float tune = value(pid::sp_tune);
    const auto colour = on ? theme::section(3) : theme::textFaint;

    // The 120 pixels on the left are kept for the model's name and the ON or OFF below it.
    const auto lines = area.withTrimmedBottom(18.0f).withTrimmedLeft(120.0f);
    // Partials on a log axis of 1 to 32 times the fundamental, the tune moving them all.
    const float shift = tune / 12.0f / 5.0f;
    for (int k = 0; k < dsp::Spring::kPartials; ++k)
    {
        float ratio;
        // The string has every harmonic, 1, 2, 3 and on, the pipe only the odd ones, 1, 3, 5. The
        // other models ask Spring for their ratios, and only there does the structure parameter
        // change the drawing.
        if (model == dsp::Spring::kString)
            ratio = (float)(k + 1);
        else if (model == dsp::Spring::kPipe)
            ratio = (float)(2 * k + 1);
        else
            ratio = dsp::Spring::partialRatio(model, k, structure);
        // The axis keeps a margin of 0.08 at both sides: ratio 1 lies at 0.08 and ratio 32 at
        // 0.92. Ratio 2 with a tune of 12 gives 0.08 + 0.84 * (0.2 + 0.2) = 0.416.
        const float pos = 0.08f + 0.84f * (std::log2(std::max(ratio, 1.0f)) / 5.0f + shift);
        // Tuning can push a line off the axis, such as ratio 32 at a tune of 12, which comes to
        // 1.088; it is left out rather than drawn over the text or past the edge.
        if (pos < 0.0f || pos > 1.0f) continue;
        // Brighter tone keeps the high partials up.
        const float level = std::pow(0.55f + 0.4f * tone, (float)k);
        // Between 0.5 and 1 of the level, and faster for higher partials.
        const float swing = 0.75f + 0.25f * std::sin((3.0f * (float)k + 8.0f) * now());
        const float h = lines.getHeight() * level * swing;
        const float x = lines.getX() + lines.getWidth() * pos;
        g.setColour(colour.withAlpha(0.25f));
        g.fillRect(x - 2.0f, lines.getBottom() - h, 4.0f, h);
        g.setColour(colour);
        g.fillRect(x - 0.75f, lines.getBottom() - h, 1.5f, h);
    }

    g.setFont(theme::font(14.0f, true));
    g.setColour(on ? theme::text : theme::textDim);
    g.drawText(choice::kSpringModels[(size_t)model], area.withHeight(22.0f).withWidth(116.0f),
               juce::Justification::centredLeft, true);
    readout(g, area.withTrimmedTop(26.0f).withHeight(14.0f).withWidth(116.0f), on ? "ON" : "OFF",
            on ? colour : theme::textFaint, juce::Justification::centredLeft);
    readout(g, area, "MIX " + percent(value(pid::sp_mix)) + "TUNE " + valueText(pid::sp_tune, tune),
            theme::textDim);
}

void ContextView::paintFilters(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto curves = area.withTrimmedBottom(18.0f);
    // The 0 dB line, for scale.
    g.setColour(theme::panelEdge);
    // A quarter of the way down. filtercurve::points() has to put 0 dB at the same height for the
    // line to mean anything.
    g.fillRect(curves.getX(), curves.getY() + curves.getHeight() * 12.0f / 48.0f, curves.getWidth(), 1.0f);

    // Filter 2 goes first, dashed, so that the fill and the solid line of filter 1 lie over it. It
    // shows only when switched on, while filter 1 stays visible in a faint colour when off.
    if (value(pid::f2_on) > 0.5f) drawFilter(g, curves, 1, theme::section(1), true);
    const bool f1 = value(pid::f1_on) > 0.5f;
    drawFilter(g, curves, 0, f1 ? theme::section(4) : theme::textFaint, false);

    // The same source that drawFilter() uses, so the text gives the modulated cutoff while voices
    // sound and agrees with the curve.
    const auto in = filterInputs(0);
    readout(g, area,
            juce::String(pick(choice::kFilter1Types, value(pid::f1_type))) + "   CUTOFF " +
                valueText(pid::f1_cutoff, in.cutoff) + "   RESO " + percent(value(pid::f1_reso)),
            f1 ? theme::textDim : theme::textFaint);
    if (value(pid::f2_on) > 0.5f)
        readout(g, area,
                juce::String("F2 ") + pick(choice::kFilter2Types, value(pid::f2_type)) + "  " +
                    valueText(pid::f2_cutoff, value(pid::f2_cutoff)),
                theme::section(1), juce::Justification::bottomRight);
}

// Lists the slots down two columns of eight and marks the eight that the current page edits. The
// page is read straight from the surface, not through value(); paintPicture() remembers its number
// for the repaint check.
void ContextView::paintMatrix(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& list = pages();
    const auto& page = list[(size_t)juce::jlimit(0, (int)list.size() - 1, processor.getSurface().getPage())];
    // Pages of kind 0 do not use their firstSlot here; they mark the slots from 0.
    const int first = page.kind != 0 ? page.firstSlot : 0;

    const float rowH = area.getHeight() / 8.0f;
    const float colW = area.getWidth() / 2.0f;
    g.setFont(theme::font(9.5f, false));
    for (int slot = 0; slot < kNumModSlots; ++slot)
    {
        // Slot 11 comes to column 1, row 3. The grid has room for 16 slots; further columns would
        // fall outside the area.
        const int column = slot / 8, row = slot % 8;
        const juce::Rectangle<float> line(area.getX() + colW * (float)column, area.getY() + rowH * (float)row,
                                          colW - 8.0f, rowH);
        const bool picked = slot >= first && slot < first + 8;
        const int src = juce::roundToInt(value(pid::modSlotSource(slot)));
        const float amount = value(pid::modSlotAmount(slot));
        // Entry 0 of both lists counts as none, so a slot with just a source or just a destination
        // is still drawn as unused.
        const bool used = src != 0 && juce::roundToInt(value(pid::modSlotDest(slot))) != 0;
        if (picked)
        {
            g.setColour(theme::section(5).withAlpha(0.1f));
            g.fillRoundedRectangle(line.reduced(0.0f, 1.0f), 3.0f);
        }
        const auto textColour = used ? (picked ? theme::text : theme::textDim) : theme::textFaint;
        g.setColour(picked ? theme::section(5) : theme::textFaint);
        g.drawText(juce::String(slot + 1), line.withWidth(18.0f), juce::Justification::centredRight, false);
        g.setColour(textColour);
        const juce::String text = juce::String(pick(choice::kModSourcesShort, (float)src)) + " > " +
                                  pick(choice::kModDestinationsShort, value(pid::modSlotDest(slot)));
        g.drawText(text, line.withTrimmedLeft(24.0f).withTrimmedRight(76.0f),
                   juce::Justification::centredLeft, true);
        juce::String right = valueText(pid::modSlotAmount(slot), amount);
        const int via = juce::roundToInt(value(pid::modSlotVia(slot)));
        if (via != 0) right << " " << pick(choice::kModSourcesShort, (float)via);
        // The line is colW - 8 wide, so this leaves 76 pixels at its right end, the same 76 that
        // are trimmed off the route's name so that the two do not overlap.
        g.drawText(right, line.withTrimmedLeft(colW - 84.0f), juce::Justification::centredRight, true);
    }
}

void ContextView::paintMotion(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& display = processor.engine.display;
    const float rowH = area.getHeight() / 3.0f;
    // The LFO dots move in steps of 1/128 of their swing (a fraction of a
    // pixel at the panel's row height).
    constexpr float kDotStep = 1.0f / 128.0f;
    // Each removeFromTop takes a third off rows, so what remains after the two LFOs is the
    // geyser's row.
    auto rows = area;
    drawMotion(g, rows.removeFromTop(rowH).reduced(0.0f, 4.0f), "LFO 1", pid::l1_shape, theme::section(6),
               live(display.lfo1, kDotStep));
    drawMotion(g, rows.removeFromTop(rowH).reduced(0.0f, 4.0f), "LFO 2", pid::l2_shape, theme::prism(0.3f),
               live(display.lfo2, kDotStep));

    // The geyser: its switch, its pressure as a bar and the eruption.
    const bool on = value(pid::gy_on) > 0.5f;
    const float output = live(display.geyserOutput);
    const float pressure = juce::jlimit(0.0f, 1.0f, live(display.geyserPressure));
    // The engine's output alone is not enough: with the geyser off, neither the word nor its
    // colour shows an eruption.
    const bool erupting = on && output > 0.05f;
    g.setFont(theme::kerned(theme::font(9.5f, true), 0.18f));
    g.setColour(theme::textDim);
    g.drawText("GEYSER", rows.withWidth(58.0f), juce::Justification::centredLeft, false);
    // 58 pixels on the left are for the label and 90 on the right for the state word, which is 84
    // wide. The bar between them is 8 high and centred in the row.
    auto bar = rows.withTrimmedLeft(58.0f)
                   .withSizeKeepingCentre(rows.getWidth() - 58.0f, 8.0f)
                   .withTrimmedRight(90.0f);
    g.setColour(theme::groove);
    g.fillRoundedRectangle(bar, 4.0f);
    if (on)
    {
        g.setColour(theme::section(6).withAlpha(0.8f));
        // The bar takes the larger of the two, so it stays long in an eruption even when the
        // pressure has dropped: pressure 0.2 with output 0.9 fills 0.9 of it.
        g.fillRoundedRectangle(bar.withWidth(bar.getWidth() * std::max(pressure, std::min(output, 1.0f))),
                               4.0f);
    }
    g.setColour(erupting ? theme::sulfur : theme::textFaint);
    g.drawText(on ? (erupting ? "ERUPTING" : "BUILDING") : "OFF",
               rows.withTrimmedLeft(rows.getWidth() - 84.0f), juce::Justification::centredRight, false);
}

void ContextView::paintArp(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const bool on = value(pid::arp_on) > 0.5f;
    g.setFont(theme::font(14.0f, true));
    if (!on)
    {
        g.setColour(theme::textDim);
        g.drawText("ARP OFF   (ARP switches it on)", area.withHeight(40.0f), juce::Justification::centredLeft,
                   true);
    }
    else
    {
        g.setColour(theme::text);
        g.drawText(juce::String(pick(choice::kArpModes, value(pid::arp_mode))) + "   " +
                       pick(choice::kArpRates, value(pid::arp_rate)) + "   " +
                       juce::String(juce::roundToInt(value(pid::arp_oct))) + " OCT",
                   area.withHeight(40.0f), juce::Justification::centredLeft, true);
        // The steps: the current one lit.
        const int step = juce::roundToInt(live(processor.engine.display.arpStep));
        const auto steps = area.withTrimmedTop(50.0f).withHeight(18.0f);
        const float sw = steps.getWidth() / 16.0f;
        for (int i = 0; i < 16; ++i)
        {
            // The engine's step wraps round the 16 boxes, so step 18 lights box 2; a negative step
            // lights none.
            g.setColour(step >= 0 && step % 16 == i ? theme::section(7) : theme::groove);
            g.fillRoundedRectangle(steps.getX() + sw * (float)i + 1.0f, steps.getY(), sw - 2.0f,
                                   steps.getHeight(), 3.0f);
        }
    }
    // The voice settings belong to this section too and are shown whether the arp is on or off.
    readout(g, area,
            voiceCountText(juce::roundToInt(value(pid::v_poly))) + "   glide " +
                valueText(pid::v_glide, value(pid::v_glide)) + "   " +
                pick(choice::kVoiceModes, value(pid::v_mode)),
            theme::textDim);
}

void ContextView::paintEffects(juce::Graphics& g, juce::Rectangle<float> area) const
{
    struct Stage
    {
        const char* name;
        // A typeParam of -1 marks a stage without a type list. It must not be passed to value();
        // the last branch below shows the reverb's size instead.
        int onParam, mixParam, typeParam;
    };
    const Stage stages[] = {{"DRIVE", pid::dr_on, pid::dr_mix, pid::dr_type},
                            {"CHORUS", pid::ch_on, pid::ch_mix, pid::ch_type},
                            {"DELAY", pid::dl_on, pid::dl_mix, pid::dl_mode},
                            {"REVERB", pid::rv_on, pid::rv_mix, -1}};
    const auto chain = area.withTrimmedBottom(22.0f);
    // Four boxes with three gaps of 12: a width of 436 gives boxes of 100.
    const float bw = (chain.getWidth() - 3.0f * 12.0f) / 4.0f;
    for (int i = 0; i < 4; ++i)
    {
        const auto& s = stages[i];
        const bool on = value(s.onParam) > 0.5f;
        const juce::Rectangle<float> box(chain.getX() + (float)i * (bw + 12.0f), chain.getY() + 10.0f, bw,
                                         76.0f);
        g.setColour(on ? theme::section(8).withAlpha(0.12f) : theme::groove);
        g.fillRoundedRectangle(box, 6.0f);
        g.setColour(on ? theme::section(8) : theme::panelEdge);
        g.drawRoundedRectangle(box, 6.0f, 1.0f);
        g.setFont(theme::kerned(theme::font(9.5f, true), 0.18f));
        g.setColour(on ? theme::text : theme::textFaint);
        g.drawText(s.name, box.withHeight(24.0f), juce::Justification::centred, false);
        juce::String type;
        // Each type parameter has its own list of names, so the id chooses the list. A new stage
        // with types needs its own branch, or it would show the reverb's size.
        if (s.typeParam == pid::dr_type)
            type = pick(choice::kDriveTypes, value(s.typeParam));
        else if (s.typeParam == pid::ch_type)
            type = pick(choice::kChorusTypes, value(s.typeParam));
        else if (s.typeParam == pid::dl_mode)
            type = pick(choice::kDelayModes, value(s.typeParam));
        else
            type = "SIZE " + percent(value(pid::rv_size)).trimEnd();
        g.setFont(theme::font(9.5f, false));
        g.setColour(on ? theme::textDim : theme::textFaint);
        g.drawText(type, box.withTrimmedTop(26.0f).withHeight(16.0f), juce::Justification::centred, true);
        // The mix as a short bar.
        const auto bar = box.withTrimmedTop(52.0f).withHeight(6.0f).reduced(12.0f, 0.0f);
        g.setColour(theme::groove);
        g.fillRoundedRectangle(bar, 3.0f);
        // A stage that is off keeps an empty groove, whatever its mix is set to.
        if (on)
        {
            g.setColour(theme::section(8));
            g.fillRoundedRectangle(
                bar.withWidth(bar.getWidth() * juce::jlimit(0.0f, 1.0f, value(s.mixParam))), 3.0f);
        }
        // The arrows stand in the gaps, one pixel clear of each box; the last box has nothing
        // after it.
        if (i < 3)
        {
            g.setColour(theme::textFaint);
            g.drawArrow(juce::Line<float>(box.getRight() + 1.0f, box.getCentreY(), box.getRight() + 11.0f,
                                          box.getCentreY()),
                        1.0f, 5.0f, 5.0f);
        }
    }
    // Reductions of 0.01 or less do not count, so the word does not come up for a trace of
    // limiting. It shares the bottom line with the volume, at the other end.
    const bool limiting = live(processor.engine.display.limiterReduction) > 0.01f;
    readout(g, area, "VOLUME " + valueText(pid::mst_volume, value(pid::mst_volume)), theme::textDim);
    if (limiting) readout(g, area, "limiting", theme::danger, juce::Justification::bottomRight);
}

} // namespace pl
