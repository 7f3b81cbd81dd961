/*
 * Draws one display at a time into a canvas, from a SurfaceView snapshot and the parameter values
 * and patch names that ScreenSources supplies. render clears the canvas and picks the screen by
 * display number: the page overview, a parameter or modulation slot, the category, the patch, or
 * the main display, which it hands to drawMenu. The page kind decides between parameter and slot
 * screens, and a pending browse replaces the current patch on the category and patch screens. No
 * state is kept here between calls, but the screens share the canvas's draw colour, so each step
 * that changes it sets it back to 1.
 */
#include "surface/SurfaceScreens.h"

#include "params/Choices.h"
#include "params/Pages.h"
#include "patches/Categories.h"
#include "surface/ScreenText.h"
#include "surface/SurfacePictures.h"

#include <algorithm>
#include <cmath>

namespace pl::screens
{

using detail::drawRight;
using detail::drawText;
using detail::px;
using detail::roundInt;
using detail::textWidth;

namespace
{

// The page number is clamped, so an outdated or negative one still gives a page. The page list
// itself must not be empty.
const PageDef& currentPage(const SurfaceView& view)
{
    const auto& all = pages();
    return all[(size_t)std::clamp(view.page, 0, (int)all.size() - 1)];
}

// Segments of a toggle or choice bar: the one for the value filled and
// taller, the others outlined.
void drawSegments(OledCanvas& canvas, int count, int width, int selected)
{
    for (int k = 0; k < count; ++k)
    {
        // Segments start at x 1 with two pixels between them. The toggle's two, 62 wide, cover 1
        // to 62 and 65 to 126.
        const int x = 1 + k * (width + 2);
        if (k == selected)
            canvas.drawBox(px(x), 27, px(width), 5);
        else
            canvas.drawFrame(px(x), 28, px(width), 3);
    }
}

// A bar with its centre at x 64, filled from the centre towards the
// normalised position t (0 the left end, 1 the right end).
void drawBipolarBar(OledCanvas& canvas, double t)
{
    canvas.drawFrame(0, 27, 128, 5);
    canvas.drawVLine(64, 27, 5);
    // The position runs from 0 to 124 with 62 as the centre. At t = 0.25, g is 31 and the fill
    // covers x 33 to 63; at t = 0.75, g is 93 and it covers 64 to 95. The exact centre still
    // lights one pixel.
    const int g = roundInt(t * 124.0);
    if (g < 62)
        canvas.drawBox(px(g < -1 ? 0 : g + 2), 29, px(62 - g), 1);
    else
        canvas.drawBox(64, 29, px(g - 61), 1);
}

void drawValueBar(OledCanvas& canvas, const ParamInfo& info, float value)
{
    const int rounded = roundInt(value);
    if (info.kind == Kind::Toggle)
    {
        drawSegments(canvas, 2, 62, rounded);
        return;
    }
    if (info.kind == Kind::Choice)
    {
        const int c = info.choices.size();
        // Five choices give (128 - 10) / 5 = 23 pixels each. Long lists stop shrinking at 3
        // pixels, and the count is then capped at the 26 segments that start on the display. An
        // empty list divides by 1 and draws none.
        const int width = std::max(3, (128 - 2 * c) / std::max(1, c));
        drawSegments(canvas, std::min(c, 127 / (width + 2) + 1), width, rounded);
        return;
    }
    const double t = toNormalised(info, value);
    // Only a continuous range with values on both sides of zero fills from the centre. A range
    // that starts at zero fills from the left.
    if (info.kind == Kind::Continuous && info.minValue < 0.0f && info.maxValue > 0.0f)
    {
        drawBipolarBar(canvas, t);
        return;
    }
    canvas.drawFrame(0, 27, 128, 5);
    const int g = roundInt(t * 124.0);
    if (g >= 1) canvas.drawBox(2, 29, px(g), 1);
}

// The two-part header of the category and patch displays: plain, or on a
// lit bar with "LOADING" while a preview is on its way.
void drawHeader(OledCanvas& canvas, const juce::String& left, const juce::String& right, bool loading)
{
    canvas.setFont(u8g2_font_5x7_tf);
    // While loading, the right-hand text gives way to LOADING, so callers can pass it in either
    // case.
    if (!loading)
    {
        drawText(canvas, 0, 7, left);
        drawRight(canvas, 128, 7, right);
        return;
    }
    canvas.drawBox(0, 0, 128, 8);
    canvas.setDrawColor(0);
    drawText(canvas, 1, 7, left);
    drawRight(canvas, 127, 7, "LOADING");
    canvas.setDrawColor(1);
}

// Guards the category name tables, which are indexed without a check of their own.
bool validCategory(int category) noexcept
{
    return category >= 0 && category < kNumCategories;
}

} // namespace

void render(int display, OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources)
{
    // The canvas may still hold another picture, and the screens only add to it. A display number
    // that matches no group therefore ends up blank.
    std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
    canvas.setDrawColor(1);
    // Each small display sits over the pot of its number.
    if (kPageSelectorPot.contains(display))
    {
        drawPageScreen(canvas, view, sources);
    }
    else if (kPagePots.contains(display))
    {
        const PageDef& page = currentPage(view);
        // Kind 0 is a page of ordinary parameters. Any other kind shows one field of the
        // modulation slots, the same field on all the page's displays.
        if (page.kind != 0)
            drawModSlotScreen(canvas, display, view, sources);
        else
            drawParamScreen(canvas, display, page.pots[kPagePots.indexOf(display)], page.title, view,
                            sources);
    }
    else if (kBankPots.contains(display))
    {
        const int bank = std::clamp(view.bank, 0, kNumFeBanks - 1);
        drawParamScreen(canvas, display, kFeParams[(size_t)bank][(size_t)kBankPots.indexOf(display)],
                        kFePageNames[(size_t)bank], view, sources);
    }
    else if (kCategoryPot.contains(display))
    {
        drawCategoryScreen(canvas, view, sources);
    }
    else if (kPatchPot.contains(display))
    {
        drawPatchScreen(canvas, view, sources);
    }
    else if (display == kMainDisplay)
    {
        drawMenu(canvas, view, sources);
    }
}

void drawPageScreen(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources)
{
    const PageDef& page = currentPage(view);
    // This is the same clamp as in currentPage, so the counter and the page drawn agree even when
    // view.page is out of range.
    const int pageNumber = std::clamp(view.page, 0, (int)pages().size() - 1);
    const int section = std::clamp(page.section, 0, kNumSections - 1);

    canvas.setFont(u8g2_font_helvB12_tf);
    drawText(canvas, 0, 13, kSectionNames[(size_t)section]);
    canvas.setFont(u8g2_font_6x10_tf);
    drawText(canvas, 0, 24, canvas.fit(page.title, 92));

    canvas.setFont(u8g2_font_5x7_tf);
    const int inSection = pagesInSection(section);
    const int position = pageIndexInSection(pageNumber);
    drawRight(canvas, 128, 7, juce::String(position + 1) + "/" + juce::String(inSection));

    if (page.switchParam >= 0)
    {
        const bool on = sources.value(page.switchParam) > 0.5f;
        const juce::String text = on ? "ON" : "OFF";
        const int w = textWidth(canvas, text);
        // The box is six pixels wider than the text and ends at the right edge. A text 15 wide
        // puts the box at x 107 and the text at 110, three pixels in.
        const auto x = px(std::max(0, 122 - w));
        if (on)
        {
            canvas.drawRBox(x, 15, px(w + 6), 10, 2);
            canvas.setDrawColor(0);
        }
        else
        {
            canvas.drawRFrame(x, 15, px(w + 6), 10, 2);
        }
        drawText(canvas, std::max(0, 125 - w), 23, text);
        canvas.setDrawColor(1);
    }

    for (int k = 0; k < kNumSections; ++k)
    {
        const auto x = px(2 + 14 * k);
        if (k == section)
            canvas.drawBox(x, 28, 10, 4);
        else
            canvas.drawFrame(x, 29, 10, 3);
    }
    // One mark for each page of the section, five pixels apart, with the current one wider. The
    // seventh would start at x 124, so its wide form just reaches the edge.
    for (int i = 0; i < inSection; ++i)
        canvas.drawBox(px(94 + 5 * i), 25, i == position ? 4 : 2, 2);
}

void drawParamScreen(OledCanvas& canvas, int display, int param, const juce::String& title,
                     const SurfaceView& view, const ScreenSources& sources)
{
    // A pot without a parameter shows only the page title and a short dash. The return also keeps
    // a negative id from indexing the parameter table.
    if (param < 0 || param >= kNumParams)
    {
        canvas.setFont(u8g2_font_5x7_tf);
        drawText(canvas, 0, 7, title);
        canvas.drawHLine(54, 18, 20);
        return;
    }
    const ParamInfo& info = params()[(size_t)param];
    const float value = sources.value(param);

    canvas.setFont(u8g2_font_6x10_tf);
    // The name gets at most 70 pixels and the title 56, so together they stay within the 128 of
    // the line.
    drawText(canvas, 0, 8, canvas.fit(info.shortName, 70));
    canvas.setFont(u8g2_font_5x7_tf);
    drawRight(canvas, 128, 7, canvas.fit(title, 56));

    const bool picture = hasPicture(param);
    // With a picture the value must stay within 76 pixels, because the picture starts at x 80.
    drawText(canvas, 0, 24, detail::fitBig(canvas, sources.format(param, value, true), picture ? 76 : 128));

    drawValueBar(canvas, info, value);
    if (picture) drawPicture(canvas, param, sources);
    // The marker comes after the bar because it inverts what is already there.
    drawPickupMarker(canvas, display, view);
}

void drawModSlotScreen(OledCanvas& canvas, int display, const SurfaceView& view, const ScreenSources& sources)
{
    const PageDef& page = currentPage(view);
    // The pot's place among the page pots selects the slot, counted from the page's first one. The
    // display must be one of those pots, which render has checked.
    const int slot = std::clamp(page.firstSlot + kPagePots.indexOf(display), 0, kNumModSlots - 1);
    const int first = pid::m1_src + 4 * slot;
    // The values arrive as floats, so they are rounded and clamped before they serve as indices
    // into the choice lists.
    const int source = std::clamp(roundInt(sources.value(first)), 0, (int)choice::kModSources.size() - 1);
    const int via = std::clamp(roundInt(sources.value(first + 1)), 0, (int)choice::kModSources.size() - 1);
    const int dest = std::clamp(roundInt(sources.value(first + 2)), 0, (int)choice::kModDests.size() - 1);
    const float amount = sources.value(first + 3);

    canvas.setFont(u8g2_font_5x7_tf);
    drawText(canvas, 0, 7, "MOD " + juce::String(slot + 1));
    juce::String route = "EMPTY";
    // Entry 0 stands for no source or no destination, and a slot lacking either counts as empty.
    // The via is optional and is added only when set.
    if (source >= 1 && dest >= 1)
    {
        route = juce::String(choice::kModSourcesShort[(size_t)source]) + ">" +
                choice::kModDestsShort[(size_t)dest];
        if (via >= 1) route << " x" << choice::kModSourcesShort[(size_t)via];
    }
    drawRight(canvas, 128, 7, route);

    juce::String text;
    switch (page.kind)
    {
        case 1:
        {
            const int percent = roundInt(amount * 100.0);
            text = (percent > 0 ? "+" : "") + juce::String(percent) + "%";
            break;
        }
        case 2:
            text = choice::kModSources[(size_t)source];
            break;
        case 3:
            // A via of 0 leaves the route unscaled, which the display words as always on.
            text = via == 0 ? "(ALWAYS)" : choice::kModSources[(size_t)via];
            break;
        default:
            text = choice::kModDests[(size_t)dest];
            break;
    }
    drawText(canvas, 0, 23, detail::fitBig(canvas, text, 128));

    if (page.kind == 1)
    {
        // The amount of -1 to 1 is moved to the bar's 0 to 1, so 0.5 becomes 0.75 and fills to the
        // right of the centre.
        drawBipolarBar(canvas, (amount + 1.0) / 2.0);
    }
    else
    {
        const int value = page.kind == 2 ? source : page.kind == 3 ? via : dest;
        const int n = page.kind == 4 ? 37 : 23;
        canvas.drawFrame(0, 28, 128, 3);
        // Multiplying before the integer division keeps the steps fine: source 12 gives 1 + 1488 /
        // 23 = 65. The divisor is the value that puts the mark at x 125, its last place.
        canvas.drawBox(px(1 + value * 124 / n), 27, 3, 5);
    }
    drawPickupMarker(canvas, display, view);
}

void drawPickupMarker(OledCanvas& canvas, int pot, const SurfaceView& view)
{
    // In jump mode the marker is not needed, as there is no difference between pot and value to
    // close.
    if (view.takeover == kTakeoverJump || pot < 0 || pot >= kNumPots) return;
    const auto& record = view.pots[(size_t)pot];
    // A negative position means the pot's place is not known yet, so there is nothing to mark.
    if (!record.hasTarget || record.position < 0) return;
    const double where = record.position / 127.0;
    // Within two and a half pot steps the two count as equal and the marker disappears. Position
    // 64 against a value of 0.5 differs by half a step and shows none.
    if (std::abs(where - record.norm) <= 2.5 / 127.0) return;
    // Colour 2 is XOR in u8g2, so the marker stays visible on both lit and dark parts of the bar.
    // Position 100 lands at x 98.
    canvas.setDrawColor(2);
    canvas.drawBox(px(roundInt(where * 125.0)), 26, 3, 6);
    canvas.setDrawColor(1);
}

void drawCategoryScreen(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources)
{
    // Browsing patches inside a category also sets a browse index, so the flag is needed too.
    // Without it this display would show LOADING when only the patch pot moves.
    const bool loading = view.browseIndex >= 0 && view.categoryBrowse;
    const int category = loading ? view.browseCategory : view.patch.category;
    drawHeader(canvas, "CATEGORY", juce::String(category + 1) + "/" + juce::String(kNumCategories), loading);
    // The header is already drawn at this point. Only the parts that need a name from the table
    // are skipped.
    if (!validCategory(category)) return;

    canvas.setFont(u8g2_font_helvB12_tf);
    drawText(canvas, 0, 23, canvas.fit(kCategoryShort[(size_t)category], 128));
    canvas.setFont(u8g2_font_5x7_tf);
    const int count = sources.patchCount(category);
    drawText(canvas, 0, 31, count > 0 ? juce::String(count) + " PATCHES" : juce::String("EMPTY - SAVE ONE"));
}

void drawPatchScreen(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources)
{
    // Any pending index counts here, whether it came from the category or the patch choice, since
    // both lead to a new patch.
    const bool loading = view.browseIndex >= 0;
    const int category = loading ? view.browseCategory : view.patch.category;
    const int index = loading ? view.browseIndex : view.patch.index;
    const juce::String name = loading ? sources.patchName(category, index) : view.patch.name;

    // No counter for an index the category does not hold (an empty category).
    const int count = sources.patchCount(category);
    juce::String header = "PATCH";
    if (index >= 0 && index < count) header << " " << (index + 1) << "/" << count;
    // Comparing hides the edit flag, as on the home screen, and drawHeader replaces either one
    // while a preview is loading.
    const juce::String flag = view.comparing ? "COMPARE" : view.edited ? "EDIT" : "";
    drawHeader(canvas, header, flag, loading);

    drawText(canvas, 0, 22, detail::fitBig(canvas, name, 128, detail::Cut::marked));
    if (!validCategory(category)) return;
    canvas.setFont(u8g2_font_5x7_tf);
    drawText(canvas, 0, 31, kCategoryNames[(size_t)category]);
}

} // namespace pl::screens
