// The main display (display 15): home, menu, save, browse and about screens,
// and over the home screen the mixer, macro, eruption and text overlays.

#include "surface/SurfaceScreens.h"

#include "dsp/core/Rng.h"
#include "params/Choices.h"
#include "patches/Categories.h"
#include "surface/ScreenText.h"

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

// The pitch equals the height of the selection bar, so the bars of neighbouring rows meet without
// overlapping. The fourth row's bar starts at 17 + 3 * 11 = 50 and ends at 60, so four rows fit
// the 64-pixel height.
constexpr int kRowTop = 17;   // top of the first list row's bar
constexpr int kRowStep = 11;  // list row pitch
constexpr int kFirstRow = 26; // baseline of the first list row

juce::String categoryName(int category)
{
    // An index outside the table gives an empty string, so callers may pass a patch's category
    // without checking it first.
    return category >= 0 && category < kNumCategories ? juce::String(kCategoryNames[(size_t)category])
                                                      : juce::String();
}

// A list row; the selected one on a lit bar with its texts cut out of it.
void beginRow(OledCanvas& canvas, int row, bool selected)
{
    if (!selected) return;
    // The draw colour stays 0 after this so that the row's texts come out dark. The caller must
    // set it back to 1 once the row is done, or all later drawing would erase instead of light.
    canvas.drawBox(0, px(kRowTop + kRowStep * row), 128, 11);
    canvas.setDrawColor(0);
}

// ---- overlays ----

void drawMixer(OledCanvas& canvas, int touched, const ScreenSources& sources)
{
    canvas.setFont(u8g2_font_helvB08_tf);
    drawText(canvas, 0, 11, "MIXER");
    // An index outside the table leaves the title alone on its line, and the loop below then
    // widens no column.
    if (touched >= 0 && touched < kNumMixerPots)
    {
        const int param = kMixerParams[(size_t)touched];
        drawRight(canvas, 128, 11,
                  juce::String(kMixerNames[(size_t)touched]) + "  " +
                      sources.format(param, sources.value(param), false));
    }
    static constexpr const char* kTags[kNumMixerPots] = {"A", "B", "SUB", "STM", "SPR"};
    canvas.setFont(u8g2_font_5x7_tf);
    for (int k = 0; k < kNumMixerPots; ++k)
    {
        const int param = kMixerParams[(size_t)k];
        // The level becomes 0 to 34 pixels, growing upwards from row 53. A level of 0.5 gives h =
        // 17, which for the touched column fills rows 37 to 53.
        const int h = roundInt(toNormalised(params()[(size_t)param], sources.value(param)) * 34.0);
        // The columns are 25 pixels apart and both frame widths are centred on x0 + 13, so a
        // column grows in place when its pot is touched and its tag does not shift.
        const int x0 = 25 * k;
        if (k == touched)
        {
            canvas.drawFrame(px(x0 + 4), 17, 18, 39);
            if (h > 0) canvas.drawBox(px(x0 + 6), px(54 - h), 14, px(h));
        }
        else
        {
            canvas.drawFrame(px(x0 + 6), 18, 14, 37);
            // The narrow frame is a row shorter at each end, so its fill stops one row earlier, at
            // 52, and a height of 1 draws nothing.
            if (h > 1) canvas.drawBox(px(x0 + 8), px(54 - h), 10, px(h - 1));
        }
        canvas.drawTextCentred(x0 + 13, 63, kTags[k]);
    }
}

// The macro index goes unchecked into the parameter ids and the macro names, so the caller must
// have checked its range, as drawMenu does.
void drawMacro(OledCanvas& canvas, int macro, const SurfaceView& view, const ScreenSources& sources)
{
    const float value = sources.value(pid::macro1 + macro);
    canvas.setFont(u8g2_font_helvB08_tf);
    drawText(canvas, 0, 11, "M" + juce::String(macro + 1) + "  " + view.patch.macroNames[(size_t)macro]);
    drawRight(canvas, 128, 11, juce::String(roundInt(value * 100.0)) + "%");
    canvas.drawFrame(0, 19, 128, 6);
    // The full width is 124, which leaves two pixels free at each end of the 128-pixel frame. A
    // value of 0.5 fills 62 pixels from x 2.
    const int fill = roundInt(value * 124.0);
    if (fill > 0) canvas.drawBox(2, 21, px(fill), 2);

    // The slots this macro drives, as source or as via.
    canvas.setFont(u8g2_font_5x7_tf);
    // The macros hold consecutive values in the slots' source and via choices, starting at 14, so
    // macro index 2 matches the value 16. A change to the order of that list must be followed
    // here.
    const int macroSource = 14 + macro;
    int lines = 0;
    // Four lines fit, on baselines 35, 43, 51 and 59. Further slots driven by the macro are left
    // out without a sign.
    for (int slot = 0; slot < kNumModSlots && lines < 4; ++slot)
    {
        // A slot is four consecutive parameters: source, via, destination and amount. Slot index 2
        // therefore starts at m1_src + 8.
        const int first = pid::m1_src + 4 * slot;
        const int source = roundInt(sources.value(first));
        const int via = roundInt(sources.value(first + 1));
        if (source != macroSource && via != macroSource) continue;
        const int dest = std::clamp(roundInt(sources.value(first + 2)), 0, (int)choice::kModDests.size() - 1);
        const int percent = roundInt(sources.value(first + 3) * 100.0);
        juce::String text;
        // When the macro is the via, the line starts with the source it scales. As plain source it
        // needs no name, because the title already tells which macro this is.
        if (via == macroSource) text << choice::kModSourcesShort[(size_t)std::clamp(source, 0, 23)] << " > ";
        // A negative amount brings its own sign from the number, so only the plus is added by
        // hand.
        text << choice::kModDestsShort[(size_t)dest] << "  " << (percent > 0 ? "+" : "") << percent << "%";
        drawText(canvas, 0, 35 + 8 * lines, canvas.fit(text, 128));
        ++lines;
    }
    if (lines == 0) drawText(canvas, 0, 35, "not assigned: MOD pages");
}

void drawEruption(OledCanvas& canvas, const juce::String& title, const SurfaceView& view)
{
    canvas.setFont(u8g2_font_helvB08_tf);
    canvas.drawTextCentred(64, 11, title);
    // A new spray every meters copy: the seed follows the animation phase.
    const double seed = detail::finiteOr(view.phase * 1000.0 + 7.0, 0.0);
    // The range is checked before the cast because converting a negative or too large double to an
    // unsigned integer is undefined. Anything outside falls back to seed 0.
    dsp::Rng rng(seed > 0.0 && seed < 4.0e9 ? (std::uint32_t)seed : 0u);
    // The added 0.25 keeps a small spray of 11 pixels when the output is 0. From an output of 0.75
    // the height stays at 43, so the top reaches row 19 and remains below the title.
    const int tallest = roundInt(std::min(view.geyserOutput + 0.25f, 1.0f) * 43.0f);
    for (int i = 0; i < 70; ++i)
    {
        const double height = rng.uniform() * tallest;
        // The spread widens with height, from 4 at the vent to about 23 at height 43, so the spray
        // opens like a fan.
        const double spread = 0.45 * height + 4.0;
        const int x = 64 + roundInt(rng.bipolar() * spread);
        const int y = 62 - roundInt(height);
        if (x >= 0 && x < 128 && y >= 0) canvas.drawPixel(px(x), px(y));
    }
    canvas.drawBox(52, 61, 24, 3);
}

void drawTextOverlay(OledCanvas& canvas, const juce::String& title, const juce::String& text)
{
    canvas.setFont(u8g2_font_helvB08_tf);
    canvas.drawTextCentred(64, 11, canvas.fit(title, 128));
    // An overlay without text shows its title again as the large body.
    const juce::String body = text.isEmpty() ? title : text;

    canvas.setFont(u8g2_font_helvB12_tf);
    // The width is measured in the font that is currently set, so the large font has to be
    // selected before this test.
    if (textWidth(canvas, body) <= 124)
    {
        canvas.drawTextCentred(64, 42, body);
        return;
    }
    // Too wide for one big line: wrapped in the small font, centred lines.
    canvas.setFont(u8g2_font_6x10_tf);
    juce::StringArray words;
    words.addTokens(body, " ", "");
    words.removeEmptyStrings();
    int baseline = 29;
    juce::String line;
    for (const auto& word : words)
    {
        const juce::String longer = line.isEmpty() ? word : line + " " + word;
        // The first word of a line is taken whatever its width. Without that case, a word wider
        // than the display would push out an empty line first.
        if (line.isEmpty() || textWidth(canvas, longer) < 125)
        {
            line = longer;
            continue;
        }
        // The lines fall on baselines 29, 40, 51 and 62. A fifth would land on 73 and is dropped.
        if (baseline < 64) canvas.drawTextCentred(64, baseline, line);
        baseline += 11;
        line = word;
    }
    // The loop draws a line only when the next word does not fit, so the last one is still waiting
    // here.
    if (line.isNotEmpty() && baseline < 64) canvas.drawTextCentred(64, baseline, line);
}

// ---- mode screens ----

// Badges along the top right, right to left; returns where the next one ends.
int drawBadge(OledCanvas& canvas, int right, const char* text, bool filled)
{
    // The width follows the caller's current font, with two pixels of margin on each side of the
    // text.
    const int w = textWidth(canvas, text);
    const int x = right - (w + 4);
    if (filled)
    {
        canvas.drawBox(px(x), 0, px(w + 4), 7);
        canvas.setDrawColor(0);
    }
    else
    {
        canvas.drawFrame(px(x), 0, px(w + 4), 7);
    }
    drawText(canvas, x + 2, 6, text);
    canvas.setDrawColor(1);
    // Two pixels stay free between badges. A text 16 wide with its right edge at 128 starts its
    // badge at 108, and the next badge ends at 106.
    return x - 2;
}

void drawHome(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources)
{
    canvas.setFont(u8g2_font_4x6_tf);
    drawText(canvas, 0, 5, "PUMICELIGHT");
    int right = 128;
    if (view.hold) right = drawBadge(canvas, right, "HOLD", true);
    if (sources.value(pid::arp_on) > 0.5f) right = drawBadge(canvas, right, "ARP", true);
    // Comparing takes precedence, so an edited patch shows CMP alone while the comparison is on.
    if (view.comparing)
        right = drawBadge(canvas, right, "CMP", true);
    else if (view.edited)
        right = drawBadge(canvas, right, "EDIT", false);
    if (!view.highQuality) drawBadge(canvas, right, "ECO", false);

    const int category = view.patch.category;
    canvas.setFont(u8g2_font_5x7_tf);
    drawText(canvas, 0, 14, canvas.fit(categoryName(category).toUpperCase(), 100));
    const int count = sources.patchCount(category);
    // The counter appears only for an index the category really holds, so a patch without a place
    // in the list gets none.
    if (view.patch.index >= 0 && view.patch.index < count)
        drawRight(canvas, 128, 14, juce::String(view.patch.index + 1) + "/" + juce::String(count));

    canvas.setFont(u8g2_font_helvB12_tf);
    // A long name first drops to the narrower font, and is elided only if it is still wider than
    // 126 there.
    if (textWidth(canvas, view.patch.name) > 126) canvas.setFont(u8g2_font_7x14B_tf);
    canvas.drawTextCentred(64, 39, canvas.elide(view.patch.name, 126));

    for (int k = 0; k < (int)view.voiceLevels.size(); ++k)
    {
        const float level = view.voiceLevels[(size_t)k];
        if (level > 0.0005f)
        {
            // The bar is h + 1 rows high and ends on row 60, the same row as the dot of a silent
            // voice. A level of 0.5 gives h = 2 and rows 58 to 60.
            const int h = roundInt(std::min(level, 1.0f) * 4.0f);
            canvas.drawBox(px(4 * k), px(60 - h), 3, px(h + 1));
        }
        else
        {
            canvas.drawPixel(px(4 * k + 1), 60);
        }
    }

    // The floor of 0.00001 keeps the logarithm away from zero. The bar covers -48 to 0 dB: a peak
    // of 0.25 is about -12 dB, or 0.75 of the range, and draws 96 pixels.
    const double db = 20.0 * std::log10(std::max((double)view.peak, 0.00001));
    const double v = std::clamp((db + 48.0) / 48.0, 0.0, 1.0);
    const int width = roundInt(128.0 * v);
    if (width >= 1) canvas.drawBox(0, 62, px(width), 2);
}

void drawMenuScreen(OledCanvas& canvas, const SurfaceView& view)
{
    canvas.setFont(u8g2_font_helvB08_tf);
    drawText(canvas, 0, 11, "MENU");
    canvas.setFont(u8g2_font_5x7_tf);
    drawRight(canvas, 128, 10, "BACK = done");

    canvas.setFont(u8g2_font_6x10_tf);
    const int cursor = std::clamp(view.menuCursor, 0, kNumMenuItems - 1);
    // The cursor sits on the second row until the window reaches its last start, 3, and then moves
    // down: cursor 4 is on the second row, cursor 6 on the fourth. The loop reads up to entry 6,
    // so the item table needs at least seven entries.
    const int first = std::clamp(cursor - 1, 0, 3);
    for (int r = 0; r < 4; ++r)
    {
        const int item = first + r;
        const int baseline = kFirstRow + kRowStep * r;
        beginRow(canvas, r, item == cursor);
        drawText(canvas, 3, baseline, kMenuItems[(size_t)item]);
        // The settings at the right are tied to item positions 4 and 5, so reordering the menu
        // table means changing these numbers too. They are drawn before the colour is restored and
        // are cut out of the bar like the label.
        if (item == 4) drawRight(canvas, 125, baseline, view.highQuality ? "HIGH" : "ECO");
        if (item == 5)
        {
            static constexpr const char* kModes[3] = {"JUMP", "SCALE", "PICKUP"};
            drawRight(canvas, 125, baseline, kModes[std::clamp(view.takeover, 0, 2)]);
        }
        canvas.setDrawColor(1);
    }
}

void drawSave(OledCanvas& canvas, const SurfaceView& view)
{
    canvas.setFont(u8g2_font_helvB08_tf);
    drawText(canvas, 0, 11, "SAVE PATCH");
    canvas.setFont(u8g2_font_7x14B_tf);
    drawText(canvas, 0, 31, canvas.elide(view.patch.name, 128));

    // A factory patch can only be saved as a new one.
    const bool overwrite = view.patch.isUser && view.saveOverwrite == 1;
    canvas.setFont(u8g2_font_6x10_tf);
    // The bar is drawn before both labels, covering rows 34 to 44 or 45 to 55. Each label then
    // takes the colour opposite to its background.
    canvas.drawBox(0, overwrite ? 45 : 34, 128, 11);
    canvas.setDrawColor(overwrite ? 1 : 0);
    drawText(canvas, 3, 43, "SAVE AS NEW");
    canvas.setDrawColor(overwrite ? 0 : 1);
    if (view.patch.isUser) drawText(canvas, 3, 54, "OVERWRITE");
    canvas.setDrawColor(1);

    canvas.setFont(u8g2_font_5x7_tf);
    drawText(canvas, 0, 63, "CLICK save");
    drawRight(canvas, 128, 63, "BACK cancel");
}

void drawBrowse(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources)
{
    // A browse index of 0 or more means a choice is pending, and the list follows it. Otherwise it
    // shows the place of the current patch.
    const bool pending = view.browseIndex >= 0;
    const int category = pending ? view.browseCategory : view.patch.category;
    const int index = pending ? view.browseIndex : view.patch.index;
    const int count = sources.patchCount(category);

    canvas.setFont(u8g2_font_helvB08_tf);
    drawText(canvas, 0, 11, canvas.fit(categoryName(category).toUpperCase(), 96));
    if (index >= 0 && index < count)
        drawRight(canvas, 128, 11, juce::String(index + 1) + "/" + juce::String(count));

    // The selected entry sits on the second line whenever the list allows.
    canvas.setFont(u8g2_font_6x10_tf);
    // With 20 patches, index 5 gives first = 4 and sits on the second line, while index 19 gives
    // first = 16 and sits on the fourth. Lists of fewer than four start at 0, and so does an index
    // of -1, which lights no row.
    const int first = index < 1 ? 0 : std::min(std::max(count - 4, 0), index - 1);
    for (int r = 0; r < 4 && first + r < count; ++r)
    {
        beginRow(canvas, r, first + r == index);
        drawText(canvas, 3, kFirstRow + kRowStep * r,
                 canvas.elide(sources.patchName(category, first + r), 120));
        canvas.setDrawColor(1);
    }
}

void drawAbout(OledCanvas& canvas, const SurfaceView& view)
{
    canvas.setFont(u8g2_font_helvB12_tf);
    canvas.drawTextCentred(64, 13, "PUMICELIGHT");
    canvas.setFont(u8g2_font_6x10_tf);
    canvas.drawTextCentred(64, 32, "Quillmere Studio");
    canvas.drawTextCentred(64, 44, "version 1.0");
    canvas.setFont(u8g2_font_5x7_tf);
    canvas.drawTextCentred(64, 58, juce::String(view.factoryPatchCount) + " factory patches");
}

} // namespace

void drawMenu(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources)
{
    // The mode screens return before the overlay is looked at, so an overlay is seen only over the
    // home screen.
    switch (view.mode)
    {
        case kModeMenu:
            drawMenuScreen(canvas, view);
            return;
        case kModeSave:
            drawSave(canvas, view);
            return;
        case kModeBrowse:
            drawBrowse(canvas, view, sources);
            return;
        case kModeAbout:
            drawAbout(canvas, view);
            return;
        default:
            break;
    }
    const auto& overlay = view.overlay;
    if (!overlay.showing)
    {
        drawHome(canvas, view, sources);
        return;
    }
    // The mixer index is passed on unchecked because drawMixer handles a bad one itself. A macro
    // index out of range falls through to the plain text overlay.
    if (overlay.kind == kOverlayMixer)
        drawMixer(canvas, overlay.index, sources);
    else if (overlay.kind == kOverlayMacro && overlay.index >= 0 && overlay.index < kNumMacros)
        drawMacro(canvas, overlay.index, view, sources);
    else if (overlay.kind == kOverlayEruption)
        drawEruption(canvas, overlay.title, view);
    else
        drawTextOverlay(canvas, overlay.title, overlay.text);
}

} // namespace pl::screens
