/*
 * Draws the plugin's top bar and turns clicks on it into patch, takeover, quality and window
 * actions. State flows one way: refresh() reads the processor, its surface and the controller
 * link, and hands each chip its text through Chip::set, which drops values that have not changed.
 * Clicks travel back through the onClick handlers, either straight to the processor and surface or
 * out through the Actions callbacks. The constructor must create the chips before placing and
 * wiring them, and it ends with a refresh() that dereferences them.
 */
#include "editor/EditorHeader.h"

#include "editor/Theme.h"
#include "patches/Categories.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"
#include "surface/SurfaceTables.h"

namespace pl
{
namespace
{

const juce::Colour kChipFill{0xff181a1e};
const juce::Colour kChipHover{0xff22252b};

} // namespace

//==============================================================================
Chip::Chip(const juce::String& t, bool hasLed) : title(t), colour(theme::textFaint), led(hasLed)
{
}

// Compares before storing, so refresh() can be called on each tick without redrawing a chip that
// shows the same thing. All four values take part: a change of colour or active state alone also
// repaints.
bool Chip::set(const juce::String& newTitle, const juce::String& newValue, juce::Colour newColour,
               bool newActive)
{
    if (newTitle == title && newValue == value && newColour == colour && newActive == active) return false;
    title = newTitle;
    value = newValue;
    colour = newColour;
    active = newActive;
    // Counts the repaints asked for by changed content; the hover repaints in mouseEnter and
    // mouseExit are not counted.
    ++repaintRequests;
    repaint();
    return true;
}

void Chip::paint(juce::Graphics& g)
{
    // The half-pixel inset puts the middle of the one-pixel outline on pixel centres, so it draws
    // sharp and stays inside the component.
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    const float radius = bounds.getHeight() * 0.5f;
    g.setColour(hovered ? kChipHover : kChipFill);
    g.fillRoundedRectangle(bounds, radius);
    g.setColour(active ? theme::sulfur.withAlpha((juce::uint8)0xb2) : theme::panelEdge);
    g.drawRoundedRectangle(bounds, radius, 1.0f);

    float textX = 12.5f;
    if (led)
    {
        // The LED is a 6-pixel dot over a 24-pixel glow that fades to transparent at its rim. Its
        // centre is fixed 14 pixels from the left, so the text start moves from 12.5 to 26.5 to
        // clear it.
        const float cx = 14.0f, cy = bounds.getCentreY();
        g.setGradientFill(juce::ColourGradient(colour.withAlpha((juce::uint8)0x4c), cx, cy,
                                               colour.withAlpha((juce::uint8)0), cx + 12.0f, cy, true));
        g.fillEllipse(cx - 12.0f, cy - 12.0f, 24.0f, 24.0f);
        g.setColour(colour);
        g.fillEllipse(cx - 3.0f, cy - 3.0f, 6.0f, 6.0f);
        textX = 26.5f;
    }
    // An LED chip's title is dimmed slightly while inactive; a chip without an LED keeps the full
    // text colour and shows its state by the outline alone.
    const auto titleColour = (led && !active) ? theme::text.withAlpha((juce::uint8)0xd9) : theme::text;
    auto area = bounds.withTrimmedLeft(textX).withTrimmedRight(8.0f);
    if (value.isNotEmpty())
    {
        // removeFromTop also shrinks area, which is then the value's line. For the 34-pixel patch
        // chip, bounds are 33 high: about 18 pixels go to the title and 15 to the value.
        const auto top = area.removeFromTop(area.getHeight() * 0.55f);
        g.setFont(theme::kerned(theme::font(9.0f, true), 0.18f));
        g.setColour(titleColour);
        g.drawText(title, top.withTrimmedBottom(1.0f), juce::Justification::bottomLeft, true);
        g.setFont(theme::font(9.5f, false));
        g.setColour(theme::textDim);
        g.drawText(value, area.withTrimmedTop(1.0f), juce::Justification::topLeft, true);
    }
    else
    {
        g.setFont(theme::font(9.5f, true));
        g.setColour(titleColour);
        // Without a value, an LED chip's title stays left-aligned beside its dot. A plain chip's
        // title is centred in the full bounds, because area has unequal margins and would push it
        // off centre.
        if (led)
            g.drawText(title, area, juce::Justification::centredLeft, true);
        else
            g.drawText(title, bounds, juce::Justification::centred, true);
    }
}

void Chip::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Chip::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void Chip::mouseUp(const juce::MouseEvent& e)
{
    // JUCE sends the mouse-up to the component that was pressed, even when the pointer has left
    // it, so the position test lets the user drag off to cancel. An unset onClick is skipped,
    // since calling an empty std::function throws.
    if (getLocalBounds().contains(e.getPosition()) && onClick) onClick();
}

//==============================================================================
Arrow::Arrow(bool pointsRight) : right(pointsRight)
{
}

void Arrow::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(hovered ? kChipHover : kChipFill);
    g.fillEllipse(bounds);
    g.setColour(theme::panelEdge);
    g.drawEllipse(bounds, 1.0f);
    const auto c = bounds.getCentre();
    // Mirrors one set of chevron points: with d = 1 the tip lies 3 pixels right of centre, with d
    // = -1 it lies 3 pixels left.
    const float d = right ? 1.0f : -1.0f;
    juce::Path chevron;
    chevron.startNewSubPath(c.x - 3.0f * d, c.y - 6.0f);
    chevron.lineTo(c.x + 3.0f * d, c.y);
    chevron.lineTo(c.x - 3.0f * d, c.y + 6.0f);
    g.setColour(hovered ? theme::text : theme::textDim);
    g.strokePath(chevron,
                 juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void Arrow::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Arrow::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void Arrow::mouseUp(const juce::MouseEvent& e)
{
    if (getLocalBounds().contains(e.getPosition()) && onClick) onClick();
}

//==============================================================================
EditorHeader::EditorHeader(PumicelightProcessor& p, Actions a) : processor(p), actions(std::move(a))
{
    // These titles are placeholders until the refresh() at the end of the constructor. The second
    // argument is fixed for the chip's life, and the controller chip alone has an LED.
    chips[patchChip] = std::make_unique<Chip>("BROWSE PATCH", false);
    chips[saveChip] = std::make_unique<Chip>("SAVE", false);
    chips[keysChip] = std::make_unique<Chip>("KEYS", false);
    chips[controllerChip] = std::make_unique<Chip>("NO CONTROLLER", true);
    chips[takeoverChip] = std::make_unique<Chip>("TAKEOVER", false);
    chips[qualityChip] = std::make_unique<Chip>("HQ", false);
    chips[cpuChip] = std::make_unique<Chip>("0%", false);

    // Positions are absolute in the 1440 x 54 design set below, so changing one width means moving
    // its neighbours by hand. The arrows sit 8 pixels either side of the patch chip: 464 to 472 on
    // the left, 740 to 748 on the right.
    left.setBounds(432, 11, 32, 32);
    right.setBounds(748, 11, 32, 32);
    chips[patchChip]->setBounds(472, 10, 268, 34);
    chips[saveChip]->setBounds(792, 11, 84, 32);
    chips[keysChip]->setBounds(884, 11, 76, 32);
    chips[controllerChip]->setBounds(1018, 9, 214, 36);
    chips[takeoverChip]->setBounds(1240, 11, 82, 32);
    chips[qualityChip]->setBounds(1330, 11, 42, 32);
    chips[cpuChip]->setBounds(1378, 11, 50, 32);

    chips[keysChip]->setTooltip("Show or hide the on-screen keyboard.");
    chips[controllerChip]->setTooltip(
        "The Quorvane Controller. Click to make this Pumicelight the one it plays "
        "(it takes it from Kestrune too).");
    chips[takeoverChip]->setTooltip("How a hardware knob takes over a value: JUMP at once, SCALE meets it "
                                    "smoothly, PICKUP waits until it passes.");
    chips[qualityChip]->setTooltip("High quality: voices run at twice the sample rate. Off halves the CPU.");
    chips[cpuChip]->setTooltip("Audio CPU load of this instance.");

    left.onClick = [this] { processor.stepPatch(-1); };
    right.onClick = [this] { processor.stepPatch(+1); };
    chips[patchChip]->onClick = [this]
    {
        // The flag is the callback's forSaving: the patch chip opens the browser for choosing, the
        // save chip opens the same browser for saving.
        if (actions.openBrowser) actions.openBrowser(false);
    };
    chips[saveChip]->onClick = [this]
    {
        if (actions.openBrowser) actions.openBrowser(true);
    };
    chips[keysChip]->onClick = [this]
    {
        if (actions.toggleKeys) actions.toggleKeys();
    };
    chips[controllerChip]->onClick = [this]
    {
        if (actions.claim) actions.claim();
    };
    chips[takeoverChip]->onClick = [this]
    {
        auto& surface = processor.getSurface();
        // Cycles 0, 1, 2 and back to 0, the order of takeoverNames in refresh(). Refreshing here
        // shows the new mode at once instead of at the editor's next tick.
        surface.setTakeover((surface.getTakeover() + 1) % 3);
        refresh();
    };
    chips[qualityChip]->onClick = [this]
    {
        processor.setHighQuality(!processor.isHighQuality());
        refresh();
    };

    addAndMakeVisible(left);
    addAndMakeVisible(right);
    for (auto& chip : chips)
        addAndMakeVisible(*chip);
    setSize(1440, 54);
    refresh();
}

void EditorHeader::refresh()
{
    const auto current = processor.current();
    // The category indexes a name table, so it is clamped to stay within it.
    const int category = juce::jlimit(0, kNumCategories - 1, current.category);
    juce::String where = kCategoryNames[(size_t)category];
    // The index counts from 0 and is shown from 1; a negative index adds no number.
    if (current.index >= 0) where << "  " << (current.index + 1);
    // Just after a load left unsaved edits behind, the chip says where they went.
    if (const auto left = processor.getLeftEditsName(); left.isNotEmpty())
        chips[patchChip]->set("EDITS TO " + left.toUpperCase() + " KEPT", "Ctrl+Z brings them back",
                              theme::sulfur, true);
    else
        chips[patchChip]->set("BROWSE PATCH", where, theme::textFaint, false);
    // The active outline marks unsaved changes here; on the keys and quality chips it marks a
    // switch that is on.
    chips[saveChip]->set("SAVE", {}, theme::textFaint, processor.isModified());
    chips[keysChip]->set("KEYS", {}, theme::textFaint, actions.keysVisible && actions.keysVisible());

    auto& surface = processor.getSurface();
    const auto& link = surface.getLink();
    // The order of these tests matters: ownership is looked at once both ports are open, and the
    // named owner is tried before the general wording, which covers an owner whose name is empty.
    if (!link.isInputOpen() || !link.isOutputOpen())
        chips[controllerChip]->set("NO CONTROLLER", "plug it in, it is found by itself", theme::textFaint,
                                   false);
    else if (link.getOwner() == &surface)
        chips[controllerChip]->set("QUORVANE CONTROLLER", "connected, playing this instance",
                                   theme::prism(0.35f), true);
    else if (const auto other = link.getOtherOwnerName(); other.isNotEmpty())
        chips[controllerChip]->set("QUORVANE CONTROLLER", "in use by " + other, theme::sulfur, false);
    else
        chips[controllerChip]->set("QUORVANE CONTROLLER", "in use by another instance", theme::sulfur, false);

    static const char* const takeoverNames[] = {"JUMP", "SCALE", "PICKUP"};
    // How a hardware knob takes a value over: named so, not to be read as the window's scale.
    chips[takeoverChip]->set("TAKEOVER", takeoverNames[juce::jlimit(0, 2, surface.getTakeover())],
                             theme::textFaint, false);
    chips[qualityChip]->set("HQ", {}, theme::textFaint, processor.isHighQuality());
    // Rounding to a whole percent also limits repaints: loads of 0.237 and 0.241 both read 24%, so
    // Chip::set finds no change.
    chips[cpuChip]->set(juce::String(juce::roundToInt(processor.getCpuLoad() * 100.0f)) + "%", {},
                        theme::textFaint, false);
}

void EditorHeader::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff131418), 0.0f, 0.0f, juce::Colour(0xff0e0f12),
                                           0.0f, bounds.getBottom(), false));
    // Without an argument, fillAll uses the current fill, here the gradient set just above.
    g.fillAll();
    g.setColour(juce::Colours::black);
    g.fillRect(0.0f, bounds.getBottom() - 1.0f, bounds.getWidth(), 1.0f);

    // The logo: six stacked bands of the prism, with steam rising off them.
    const float positions[] = {1.0f, 0.833f, 0.667f, 0.5f, 0.333f, 0.167f};
    const float logoX = 20.0f, logoY = 30.0f, logoW = 32.0f, band = 3.0f;
    for (int i = 0; i < 6; ++i)
    {
        // The inset runs from 8 pixels for the top band to 0 for the bottom one, giving widths
        // from 16 to 32 pixels around the same centre.
        const float inset = (float)(5 - i) * 1.6f; // wider towards the bottom: a pool seen from the side
        g.setColour(theme::prism(positions[i]));
        g.fillRoundedRectangle(logoX + inset, logoY + (float)i * (band + 0.6f), logoW - 2.0f * inset, band,
                               1.5f);
    }
    g.setColour(juce::Colours::white.withAlpha((juce::uint8)0x8c));
    for (int k = 0; k < 2; ++k)
    {
        const float x = logoX + 11.0f + (float)k * 9.0f;
        juce::Path steam;
        steam.startNewSubPath(x, logoY - 2.0f);
        // The two control points pull to opposite sides, which bends the wisp into an S that ends
        // straight above its start.
        steam.cubicTo(x - 4.0f, logoY - 8.0f, x + 4.0f, logoY - 13.0f, x, logoY - 20.0f);
        g.strokePath(steam,
                     juce::PathStrokeType(1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour(theme::text);
    g.setFont(theme::kerned(theme::light(25.0f), 0.32f));
    g.drawText("PUMICELIGHT", 64, 7, 300, 30, juce::Justification::centredLeft, false);
    g.setColour(theme::sulfur.withAlpha((juce::uint8)0xd9));
    g.setFont(theme::kerned(theme::font(8.0f, true), 0.4f));
    g.drawText("QUILLMERE STUDIO", 66, 35, 300, 12, juce::Justification::centredLeft, false);
}

} // namespace pl
