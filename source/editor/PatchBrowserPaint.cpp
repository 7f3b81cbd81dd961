// How the patch browser looks: the dimmed backdrop and the panel with its
// categories, detail pane and status line; the card grid; the action
// buttons. And the grid's and buttons' mouse handling, which is small.

#include "editor/PatchBrowser.h"

#include "editor/Theme.h"
#include "patches/Categories.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"

namespace pl
{
namespace
{

constexpr float kKerning = 0.18f;

juce::Font spaced(float height, bool bold)
{
    return theme::font(height, bold).withExtraKerningFactor(kKerning);
}

const char* const kHint =
    "Click a patch to load it, double-click to load it and close.   Arrows step, Return "
    "closes.   "
    "The controller's PATCH knob and encoder browse too.";

} // namespace

// ---------------------------------------------------------------------------
// The browser

void PatchBrowser::paint(juce::Graphics& g)
{
    // 0x9E is 158 of 255, about 62 per cent black, so the editor still shows through around the
    // panel.
    g.fillAll(juce::Colours::black.withAlpha((juce::uint8)0x9E));

    // The layout is worked out from the current size at each paint and passed to the helpers
    // below, so that the parts of one frame agree on it.
    const auto geo = geometryFor(getWidth(), getHeight());
    const auto panel = geo.panel().toFloat();

    // A soft shadow made of six faint rounded rectangles, 6 pixels lower than the panel and grown
    // by 0, 3, ... 15 pixels. Where all six overlap their 6 per cent blacks add up to about 30 per
    // cent; at the outer rim only one is left.
    for (int k = 0; k < 6; ++k)
    {
        g.setColour(juce::Colours::black.withAlpha((juce::uint8)0x0F));
        g.fillRoundedRectangle(panel.translated(0.0f, 6.0f).expanded(3.0f * (float)k),
                               16.0f + 3.0f * (float)k);
    }

    g.setGradientFill(juce::ColourGradient(theme::browserTop, 0.0f, panel.getY(), theme::browserBottom, 0.0f,
                                           panel.getBottom(), false));
    g.fillRoundedRectangle(panel, 14.0f);
    g.setColour(theme::panelEdge);
    // A stroke is centred on its path, so half a pixel inwards puts the one-pixel line exactly on
    // the panel's outermost pixels.
    g.drawRoundedRectangle(panel.reduced(0.5f), 14.0f, 1.0f);

    g.setColour(theme::text);
    g.setFont(theme::light(28.0f));
    g.drawText("Patches", geo.x0 + 22, geo.y0 + 18, 220, 40, juce::Justification::centredLeft, false);

    const auto now = processor.current();
    paintCategories(g, geo, now.category);

    if (searching)
    {
        g.setColour(theme::textDim);
        g.setFont(spaced(9.5f, true));
        g.drawText(juce::String((int)entries.size()) + " RESULTS", viewport.getX(), geo.y0 + 58, 300, 14,
                   juce::Justification::centredLeft, false);
    }

    paintDetails(g, geo);

    // The heading and the rule are placed from the name field, 22 and 32 pixels above its top, so
    // they follow wherever the field is laid out.
    const int nameY = nameField.getY();
    g.setColour(theme::textDim);
    g.setFont(spaced(10.0f, true));
    g.drawText("SAVE THE CURRENT SOUND", geo.cx, nameY - 22, std::max(0, geo.cw), 14,
               juce::Justification::centredLeft, false);
    g.setColour(theme::panelEdge);
    g.fillRect(geo.cx, nameY - 32, std::max(0, geo.cw), 1);

    paintStatusLine(g, geo);
}

// Two marks are kept apart here: the filled row is the category being browsed, the bold name also
// marks the one the current patch belongs to. During a search no row is filled, since the grid
// then isn't showing a single category.
void PatchBrowser::paintCategories(juce::Graphics& g, const Geometry& geo, int currentCategory)
{
    for (int i = 0; i < kNumCategories; ++i)
    {
        const auto row = geo.categoryRow(i);
        const auto a = accent(i);
        const bool browsed = !searching && i == category;
        if (browsed)
        {
            g.setColour(a.withAlpha((juce::uint8)0x29));
            g.fillRoundedRectangle(row.toFloat(), 7.0f);
        }
        if (i == kUserCategory)
        {
            g.setColour(theme::panelEdge);
            g.fillRect(row.getX(), row.getY() - 2, row.getWidth(), 1);
        }
        g.setColour(a);
        g.fillEllipse((float)row.getX() + 10.0f, (float)row.getY() + 11.0f, 8.0f, 8.0f);

        g.setFont(theme::font(13.5f, browsed || i == currentCategory));
        g.setColour(browsed ? theme::text : theme::text.withAlpha((juce::uint8)0xC7));
        g.drawText(kCategoryNames[(size_t)i], row.withTrimmedLeft(28), juce::Justification::centredLeft,
                   true);

        g.setFont(theme::font(11.0f, false));
        g.setColour(theme::textDim);
        // The count ends 210 pixels from the row's left edge whatever the row's own width, so the
        // numbers line up in a column.
        g.drawText(juce::String(library.count(i)), row.getX(), row.getY(), 210, row.getHeight(),
                   juce::Justification::centredRight, false);
    }
}

void PatchBrowser::paintDetails(juce::Graphics& g, const Geometry& geo)
{
    // The selection is a position in entries and may be negative or past the end of a shorter
    // list; the test covers both. Without a selection, or without any width for the pane, nothing
    // is drawn.
    if (!juce::isPositiveAndBelow(selected, (int)entries.size()) || geo.cw <= 0) return;
    const auto& e = entries[(size_t)selected];
    const int cx = geo.cx, cw = geo.cw, y0 = geo.y0;

    // The category's own colour, lightened where it would be too dark to read.
    g.setColour(theme::readableOn(accent(e.category), theme::browserTop));
    g.setFont(spaced(10.0f, true));
    g.drawText(
        juce::String(kCategoryNames[(size_t)juce::jlimit(0, kNumCategories - 1, e.category)]).toUpperCase(),
        cx, y0 + 74, cw, 14, juce::Justification::centredLeft, false);

    // During a rename only the name is left out; the category above it and the macros below are
    // still painted.
    if (!renaming)
    {
        g.setColour(theme::text);
        g.setFont(theme::light(25.0f));
        // A long name may take two lines and be squeezed to 90 per cent of its width before it is
        // shortened.
        g.drawFittedText(e.name, cx, y0 + 90, cw, 56, juce::Justification::topLeft, 2, 0.9f);
    }

    g.setColour(theme::textDim);
    g.setFont(spaced(10.0f, true));
    g.drawText("MACROS", cx, y0 + 254, cw, 14, juce::Justification::centredLeft, false);

    // Two columns with 8 pixels between them: a width of 200 gives 96 each, the second starting
    // 104 pixels in.
    const int kw = (cw - 8) / 2;
    for (int k = 0; k < kNumMacros; ++k)
    {
        const int x = cx + (k % 2) * (kw + 8);
        // Whole-number division puts two macros on a line: k = 5 lands in the second column of the
        // third line, at y0 + 324.
        const int y = y0 + 272 + 26 * (k / 2);
        g.setColour(juce::Colour(0xff1b1d22));
        g.fillRoundedRectangle((float)x, (float)y, (float)kw, 22.0f, 5.0f);
        // The same spread as the accents of the macro knobs in the editor (0.08 for the first,
        // 0.92 for index 9), so a dot here has its knob's colour. Change both together.
        g.setColour(theme::prism((float)k * 0.84f / 9.0f + 0.08f));
        g.fillEllipse((float)x + 7.0f, (float)y + 8.0f, 6.0f, 6.0f);
        g.setColour(theme::text.withAlpha((juce::uint8)0xCC));
        g.setFont(theme::font(11.0f, false));
        g.drawText("M" + juce::String(k + 1) + "  " + selectedMacros[(size_t)k], x + 18, y,
                   std::max(0, kw - 22), 22, juce::Justification::centredLeft, true);
    }
}

void PatchBrowser::paintStatusLine(juce::Graphics& g, const Geometry& geo)
{
    // The line leaves 260 pixels free on the left and 100 on the right; the lower bound of 0 keeps
    // the width from going negative in a small panel.
    const juce::Rectangle<int> line(geo.x0 + 260, geo.b - 36, std::max(0, geo.W - 360), 24);
    if (isStatusShown())
    {
        g.setFont(theme::font(12.0f, false));
        g.setColour(statusIsError ? theme::danger : theme::sulfur.withAlpha((juce::uint8)0xE6));
        g.drawText(status, line, juce::Justification::centredLeft, true);
    }
    else
    {
        g.setFont(theme::font(11.5f, false));
        g.setColour(theme::textDim);
        g.drawText(kHint, line, juce::Justification::centredLeft, true);
    }
}

// ---------------------------------------------------------------------------
// The grid

PatchBrowser::Grid::Grid(PatchBrowser& owner) : browser(&owner)
{
}

// The one place that turns a card's number into its position, filling row by row. Painting and hit
// testing both use it, so a card is clicked exactly where it is drawn.
juce::Rectangle<int> PatchBrowser::Grid::cardBounds(int card)
{
    return {(card % kColumns) * kPitchX, (card / kColumns) * kPitchY, kCellWidth, kCellHeight};
}

int PatchBrowser::Grid::cardAt(juce::Point<float> p) const
{
    // Tested before the casts, which round towards zero: an x of -0.5 would otherwise count as
    // column 0.
    if (p.x < 0.0f || p.y < 0.0f) return -1;
    const int column = (int)p.x / kPitchX, row = (int)p.y / kPitchY;
    // Past the last column the sum below would wrap round to the first card of the next row.
    if (column >= kColumns) return -1;
    const int card = row * kColumns + column;
    if (!cardBounds(card).toFloat().contains(p)) return -1; // in a gap
    // The last row may be partly empty, so a place in the grid is not yet a card.
    return card < (int)browser->entries.size() ? card : -1;
}

void PatchBrowser::Grid::setHovered(int card)
{
    // Mouse moves arrive far more often than the card under the pointer changes; only a change
    // costs a repaint.
    if (card == hovered) return;
    hovered = card;
    repaint();
}

void PatchBrowser::Grid::mouseMove(const juce::MouseEvent& e)
{
    setHovered(cardAt(e.position));
}

void PatchBrowser::Grid::mouseExit(const juce::MouseEvent&)
{
    setHovered(-1);
}

void PatchBrowser::Grid::mouseUp(const juce::MouseEvent& e)
{
    // The release that ends a double click belongs to the double click.
    if (e.mouseWasDraggedSinceMouseDown() || e.getNumberOfClicks() > 1 || !browser->isVisible()) return;
    // With false the browser stays open. The first release of a double click comes through here
    // too, so the patch is already loaded when the second one arrives.
    if (const int card = cardAt(e.position); card >= 0) browser->choose(card, false);
}

void PatchBrowser::Grid::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The framework calls this after mouseUp has turned the second release away, so the card is
    // chosen once more, this time with true to close the browser.
    if (const int card = cardAt(e.position); card >= 0) browser->choose(card, true);
}

void PatchBrowser::Grid::paint(juce::Graphics& g)
{
    const auto& entries = browser->entries;
    if (entries.empty())
    {
        // The search is tested first because the category keeps its value during one, and the hint
        // about saving would be wrong for a search without results.
        const char* message = browser->searching ? "Nothing matches."
                              : browser->category == kUserCategory
                                  ? "No user patches yet. Save one on the right."
                                  : "Empty.";
        g.setColour(theme::textDim);
        g.setFont(theme::font(14.0f, false));
        g.drawText(message, 0, 0, getWidth(), 80, juce::Justification::centred, false);
        return;
    }

    const auto now = browser->processor.current();
    const bool searching = browser->searching;
    const auto clip = g.getClipBounds();
    const juce::Font nameFont = theme::font(13.5f, false), currentFont = theme::font(13.5f, true);
    const juce::Font categoryFont = spaced(10.0f, true);

    for (int i = 0; i < (int)entries.size(); ++i)
    {
        const auto box = cardBounds(i);
        // Only cards touching the area being repainted are drawn, which keeps scrolling a long
        // list cheap.
        if (!box.intersects(clip)) continue;
        const auto& e = entries[(size_t)i];
        const auto a = accent(e.category);
        // Category and index must both match, since results of a search can mix categories. This
        // is about the patch in use; the selection below is merely a position in the list.
        const bool current = e.category == now.category && e.index == now.index;
        const bool isSelected = i == browser->selected;
        const auto x = (float)box.getX(), y = (float)box.getY();

        g.setColour(isSelected ? theme::cardSelected : i == hovered ? theme::cardHovered : theme::card);
        g.fillRoundedRectangle(box.toFloat(), 7.0f);

        // Half a pixel in, for a sharp line. The size is written out, so it has to change along
        // with kCellWidth and kCellHeight.
        const juce::Rectangle<float> outline(x + 0.5f, y + 0.5f, 195.0f, 45.0f);
        // The accent outline of the current patch wins over that of the selection; a card that is
        // both still shows the selected fill.
        if (current)
        {
            g.setColour(a);
            g.drawRoundedRectangle(outline, 7.0f, 1.6f);
        }
        else
        {
            g.setColour(isSelected ? theme::text.withAlpha((juce::uint8)0x66) : theme::panelEdge);
            g.drawRoundedRectangle(outline, 7.0f, 1.0f);
        }

        g.setColour(a);
        g.fillRoundedRectangle(x + 8.0f, y + 12.0f, 3.0f, 22.0f, 1.5f);

        g.setFont(current ? currentFont : nameFont);
        g.setColour(current ? theme::text : theme::text.withAlpha((juce::uint8)0xDB));
        // While browsing, the name has the card's full 46 pixels. In a search it sits in the part
        // that ends at 27.6, and the category takes the remaining 18.4.
        if (!searching)
            g.drawText(e.name, juce::Rectangle<float>(x + 20.0f, y, 168.0f, 46.0f),
                       juce::Justification::centredLeft, true);
        else
        {
            g.drawText(e.name, juce::Rectangle<float>(x + 20.0f, y + 4.0f, 168.0f, 23.6f),
                       juce::Justification::bottomLeft, true);
            g.setFont(categoryFont);
            g.setColour(theme::textDim);
            g.drawText(juce::String(kCategoryNames[(size_t)juce::jlimit(0, kNumCategories - 1, e.category)])
                           .toUpperCase(),
                       juce::Rectangle<float>(x + 20.0f, y + 27.6f, 168.0f, 18.4f),
                       juce::Justification::centredLeft, true);
        }
    }
}

// ---------------------------------------------------------------------------
// The buttons

PatchBrowser::ActionButton::ActionButton(juce::String text, bool isDanger)
    : label(std::move(text)), danger(isDanger)
{
}

void PatchBrowser::ActionButton::paint(juce::Graphics& g)
{
    const auto c = danger ? theme::danger : theme::sulfur;
    const bool enabled = isEnabled();
    const auto box = getLocalBounds().toFloat().reduced(0.5f);

    // Pressed comes before hovered because both are set while the button is held under the
    // pointer.
    if (pressed)
        g.setColour(c.withAlpha((juce::uint8)0x47));
    else if (hovered && enabled)
        g.setColour(c.withAlpha((juce::uint8)0x24));
    else
        g.setColour(juce::Colour(0xff1d1f24));
    g.fillRoundedRectangle(box, 6.0f);

    g.setColour(!enabled ? theme::panelEdge : c.withAlpha((juce::uint8)(hovered ? 0xE6 : 0x8C)));
    g.drawRoundedRectangle(box, 6.0f, 1.0f);

    g.setFont(spaced(10.5f, true));
    g.setColour(enabled ? theme::text : theme::textFaint);
    // Squeezed rather than cut where a narrow editor makes the half-column
    // buttons too small for "CONFIRM DELETE".
    g.drawFittedText(label, getLocalBounds().reduced(3, 0), juce::Justification::centred, 1, 0.7f);
}

void PatchBrowser::ActionButton::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PatchBrowser::ActionButton::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PatchBrowser::ActionButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PatchBrowser::ActionButton::mouseUp(const juce::MouseEvent& e)
{
    // The button is drawn released before its action runs, and nothing here touches the button
    // after that call.
    pressed = false;
    repaint();
    // The release comes to the button that got the press even when the pointer has left it, so
    // letting go outside cancels the click.
    if (isEnabled() && getLocalBounds().contains(e.getPosition()) && action) action();
}

} // namespace pl
