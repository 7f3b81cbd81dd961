#pragma once

// The on-screen replica of the controller: its displays (OledView), pots
// (KnobView), buttons (PanelButton) and push encoder (EncoderView). They show
// what the surface draws and drive the same operations as the hardware,
// through the interfaces of Replica.h. Touching any of them claims the
// controller for this instance.
//
// All on the message thread. The editor calls refresh() on each of them from
// its tick (about 31 times a second); a refresh that finds nothing changed
// does not repaint.

#include "editor/Replica.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pl
{

// One of the sixteen displays: display 15 is the 128 x 64 main display, the
// others are 128 x 32. Its place in the design is the screen at a scale of
// 1.25 (1.0 for the two browsing displays, 13 and 14) inside a bezel of
// kBezel pixels.
//
// The screen is drawn in the device's own pixels, so that every pixel of the
// display has one size on the screen: a whole number of device pixels per
// display pixel when that fills most of the place (the screen then sits a
// little smaller inside its bezel, on the device's pixel grid), else an
// area-correct resampling to the place's size, which shows every lit pixel
// and loses no line. Its colours: the unlit pixel grid, the lit pixels in
// theme::oled (theme::oledBlue below the main display's top band of 16 rows),
// a faint glow around them and the glass's reflection over the upper half.
// The picture is composed again only when the frame or the device scale
// changed, so a window repaint costs little.
class OledView : public juce::Component
{
public:
    static constexpr int kBezel = 6;
    static constexpr int kBlueFromRow = 16;
    static constexpr int kWidth = 128;
    static inline const juce::Colour kGridColour{0xff1c1608};   // the unlit pixels
    static inline const juce::Colour kScreenColour{0xff020202}; // between them

    OledView(const ReplicaFrames& frames, int display);

    int getDisplay() const noexcept { return display; }
    int getRows() const noexcept { return rows; }
    float getPixelScale() const noexcept { return scale; }
    // The screen at its pixel scale plus the bezel on every side.
    int getNaturalWidth() const noexcept { return juce::roundToInt(kWidth * scale) + 2 * kBezel; }
    int getNaturalHeight() const noexcept { return juce::roundToInt((float)rows * scale) + 2 * kBezel; }

    // How the screen meets the device at `deviceScale` device pixels per
    // design pixel: `cell` device pixels per display pixel (0: resampled),
    // and the drawn screen's size in device pixels.
    struct Placement
    {
        int cell = 1;
        int width = kWidth, height = 32;
    };
    Placement placementFor(float deviceScale) const noexcept;

    // Looks at the published frames; only when one was published since the
    // last look is this display's frame copied, and only when its bytes
    // differ is the screen recomposed and repainted.
    void refresh();

    std::function<void()> onClick;      // a click that was not a drag
    std::function<void(float)> onWheel; // the wheel's vertical delta

    int getRepaintRequests() const noexcept { return repaintRequests; }

    void paint(juce::Graphics&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    static constexpr int kFullGlow = 6;
    static constexpr std::uint8_t kLitShade = 255;
    // The colours of one screen row: lit, then a grid cell at each glow
    // 0-6, then a gap between cells at each glow.
    struct RowColours
    {
        juce::PixelARGB lit;
        std::array<std::array<juce::PixelARGB, kFullGlow + 1>, 2> off;
    };

    void compose();
    void composeScreen(Placement placement);
    RowColours coloursOfRow(int displayRow, float glass) const;

    const ReplicaFrames& frames;
    const int display;
    const int rows;
    const float scale;
    std::array<std::uint8_t, 1024> frame{};
    std::array<std::uint8_t, 1024> incoming{};
    bool seenAnyFrame = false;
    std::uint64_t lastCounter = 0;
    std::array<std::uint8_t, 130 * 66> litMask{}; // the frame's pixels with a dark border of one
    std::array<std::uint8_t, 128 * 64> shade{};   // per display pixel: kLitShade, or its glow 0-6
    juce::Image screen;                           // in device pixels, for screenPlacement
    Placement screenPlacement{0, 0, 0};
    bool screenStale = true;
    int repaintRequests = 0;
};

// A pot: a 270-degree arc with the value, a cap with a pointer, a marker
// where the physical pot stands when it has not taken the value over yet,
// and optionally the label and (while hovered) the value under it. A pot
// with nothing to set on the current page is not drawn and takes no clicks.
//
// Dragging up by 180 pixels covers the range (900 with Shift), horizontal
// movement counts half; the wheel moves discrete parameters by one step and
// everything else by 0.02 of the range (0.004 with Shift); a double click
// resets a parameter to its default.
class KnobView : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float kArcDegrees = 270.0f;

    KnobView(ReplicaControls& controls, int pot, int size, bool showText);

    // Reads the pot's value, marker and texts and moves the shown position
    // a step towards the value; repaints only when something changed.
    void refresh();

    void setFixedLabel(const juce::String& label);
    void setAccent(juce::Colour colour);

    int getPot() const noexcept { return pot; }
    int getKnobSize() const noexcept { return size; }
    // The component's height for this size: the knob, and the two text lines
    // when it shows them.
    int getNaturalHeight() const noexcept;

    float getShownPosition() const noexcept { return shown; }
    float getValuePosition() const noexcept { return value; }
    float getGhostPosition() const noexcept { return ghost; }
    bool isBipolar() const noexcept { return bipolar; }
    bool isDragging() const noexcept { return dragging; }
    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getValueText() const noexcept { return valueText; }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    // The angle of a position 0-1 on the arc, in radians clockwise from the top.
    static float angleOf(float position) noexcept;

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

private:
    juce::String deriveLabel(int target) const;
    juce::String deriveValueText(int target) const;
    float deriveGhost(int target) const;
    void requestRepaint();

    ReplicaControls& controls;
    const int pot;
    const int size;
    const bool showText;
    bool hovered = false, dragging = false, bipolar = false, hasTarget = false;
    float shown = -1.0f, value = 0.0f, ghost = -1.0f, dragStart = 0.0f;
    int dragTarget = -1;
    juce::String label, valueText, fixedLabel;
    juce::Colour accent;
    int repaintRequests = 0;
};

// A button: pressing and releasing reach the surface as the hardware's do
// (so holding it down works: UNDO held redoes, MUTATE held takes a big
// step), unless the editor gives it a click callback instead.
class PanelButton : public juce::Component
{
public:
    static constexpr float kHintHeight = 11.0f; // the hint under the label
    // number: the controller's button number (2-24), 0 for none.
    PanelButton(ReplicaControls& controls, int number, const juce::String& label,
                const juce::String& hint = {});

    std::function<void()> onClick; // called on press, instead of the surface's button
    std::function<bool()> isLit;   // re-evaluated by refresh()

    void setAccent(juce::Colour colour);
    // Re-evaluates the lit predicate; repaints when it changed.
    void refresh();

    bool isLitNow() const noexcept { return lit; }
    bool isPressed() const noexcept { return pressed; }
    int getNumber() const noexcept { return number; }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    void requestRepaint();

    ReplicaControls& controls;
    const int number;
    const juce::String label, hint;
    bool lit = false, pressed = false;
    juce::Colour accent;
    int repaintRequests = 0;
};

// The push encoder: dragging up or down by kStepPixels turns it one step,
// the wheel turns it too, and a press released without turning is a click.
class EncoderView : public juce::Component
{
public:
    static constexpr int kStepPixels = 14;
    static constexpr float kStepAngle = 0.25f;         // radians the drawing turns per step
    static constexpr float kSmoothStepsPerUnit = 8.0f; // a trackpad's scrolling, by distance

    explicit EncoderView(ReplicaControls& controls);

    float getAngle() const noexcept { return angle; }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void turn(int direction);

    ReplicaControls& controls;
    float angle = 0.0f;
    float dragAccumulator = 0.0f;
    float wheelAccumulator = 0.0f;
    int lastY = 0;
    bool moved = false;
    int repaintRequests = 0;
};

} // namespace pl
