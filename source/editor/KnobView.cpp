/*
 * Draws one rotary knob for a pot of the control surface and turns mouse input into changes of
 * whatever that pot currently controls. The knob owns no setting: refresh reads the target, value,
 * texts and physical position from the controls, keeps copies for paint, and asks for a repaint
 * when a copy differs or the pointer is still gliding. Mouse methods write to the controls, and
 * the picture follows through refresh. The target can change between any two calls, so it is
 * looked up afresh, except that a drag remembers the one it began with to close its gesture.
 */
#include "editor/Theme.h"
#include "editor/Widgets.h"

#include "params/Pages.h"
#include "params/ParamIds.h"
#include "params/Params.h"
#include "params/ValueFormat.h"
#include "patches/Categories.h"

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{

using Controls = ReplicaControls;

constexpr float kGhostThreshold = 0.01968504f; // 2.5 of the pot's 127 steps
constexpr float kGlide = 0.35f;                // share of the distance the shown position moves per refresh
constexpr float kMoveThreshold = 0.0001f;
// Larger than the move threshold, so a glide ends exactly on the value and repaints stop.
constexpr float kSnap = 0.001f;
constexpr float kDragPixels = 180.0f; // a vertical drag this long covers the range
constexpr float kFineFactor = 5.0f;   // Shift divides the speed by this
constexpr float kWheelStep = 0.02f;
constexpr float kFineWheelStep = 0.004f;
constexpr int kTextLine = 13;

// Guards each lookup in params(): a target may also be a special one, such as the patch or the
// page selector, which has no entry there.
bool isParameter(int target)
{
    return target >= 0 && target < kNumParams;
}

} // namespace

// Sizes below 20 are raised to 20. The refresh at the end fills the label, value and target, so
// the first paint has something to show.
KnobView::KnobView(ReplicaControls& c, int p, int s, bool text)
    : controls(c), pot(p), size(std::max(s, 20)), showText(text), accent(theme::sulfur)
{
    setSize(size + (showText ? 24 : 0), getNaturalHeight());
    refresh();
}

int KnobView::getNaturalHeight() const noexcept
{
    // The text part reserves two lines, though the second is filled only while hovering or
    // dragging. A size of 40 gives 40 + 4 + 28 = 72.
    return size + 4 + (showText ? 2 * kTextLine + 2 : 0);
}

float KnobView::angleOf(float position) noexcept
{
    // Zero degrees points straight up and positive angles run clockwise, so position 0.5 is the
    // top and the two ends mirror each other.
    const float degrees = -0.5f * kArcDegrees + kArcDegrees * position;
    return juce::degreesToRadians(degrees);
}

void KnobView::setFixedLabel(const juce::String& newLabel)
{
    fixedLabel = newLabel;
    refresh();
}

void KnobView::setAccent(juce::Colour colour)
{
    if (colour != accent)
    {
        accent = colour;
        requestRepaint();
    }
}

juce::String KnobView::deriveLabel(int target) const
{
    // The order sets the priority: a fixed label wins, then the pot's own role, then its target.
    // The role tests precede the parameter test because such a pot need not point at a parameter.
    if (fixedLabel.isNotEmpty()) return fixedLabel;
    if (kPageSelectorPot.contains(pot)) return "PAGE";
    if (kCategoryPot.contains(pot) || target == kCategoryTarget) return "CATEGORY";
    if (kPatchPot.contains(pot) || target == kPatchTarget) return "PATCH";
    if (!isParameter(target)) return {};
    if (target >= pid::macro(0) && target < pid::macro(kNumMacros))
        return controls.macroName(target - pid::macro(0));
    if (kPagePots.contains(pot))
    {
        const auto& pageList = pages();
        const int page = controls.currentPage();
        if (page >= 0 && page < static_cast<int>(pageList.size()))
        {
            const auto& def = pageList[static_cast<size_t>(page)];
            static const char* const kColumns[] = {"AMT ", "SRC ", "VIA ", "DST "};
            // Kinds 1 to 4 name a column, and the slot number is added: kind 2 with first slot 9
            // labels pot 3 "SRC 12". Other kinds fall through to the parameter's short name.
            if (def.kind >= 1 && def.kind <= 4)
                return juce::String(kColumns[def.kind - 1]) + juce::String(def.firstSlot + pot);
        }
    }
    return params()[static_cast<size_t>(target)].shortName;
}

juce::String KnobView::deriveValueText(int target) const
{
    switch (target)
    {
        case kPatchTarget:
            return controls.patchName();
        case kCategoryTarget:
        {
            const int category = controls.patchCategory();
            return (category >= 0 && category < kNumCategories)
                       ? juce::String(kCategoryNames[static_cast<size_t>(category)])
                       : juce::String();
        }
        case kPageSelectorTarget:
        {
            const auto& pageList = pages();
            const int page = controls.currentPage();
            return (page >= 0 && page < static_cast<int>(pageList.size()))
                       ? juce::String(pageList[static_cast<size_t>(page)].title)
                       : juce::String();
        }
        default:
            break;
    }
    if (!isParameter(target)) return {};
    return formatValue(params()[static_cast<size_t>(target)], controls.parameterValue(target), false);
}

float KnobView::deriveGhost(int target) const
{
    // A result of -1 means no marker. It is given for non-parameters, in takeover mode 0, and
    // while the pot's position is negative.
    if (!isParameter(target) || controls.takeoverMode() == 0) return -1.0f;
    const int position = controls.potPosition(pot);
    if (position < 0) return -1.0f;
    const float physical = static_cast<float>(position) / 127.0f;
    // With the value at 0.5, position 70 (about 0.551) shows a marker and position 64 (about
    // 0.504) does not.
    return std::abs(physical - value) > kGhostThreshold ? physical : -1.0f;
}

void KnobView::refresh()
{
    const int target = controls.potTarget(pot);
    bool changed = false;
    // Writes a field only when it differs and notes that in changed, so a refresh that finds
    // nothing new costs no repaint.
    auto update = [&changed](auto& field, const auto& now)
    {
        if (!(field == now))
        {
            field = now;
            changed = true;
        }
    };

    // Has to come before the ghost, which deriveGhost measures against this field.
    update(value, std::clamp(controls.potNorm(pot), 0.0f, 1.0f));
    update(ghost, deriveGhost(target));
    update(label, deriveLabel(target));
    update(valueText, deriveValueText(target));
    update(hasTarget, target != kNoTarget && target >= kPatchTarget && target < kNumParams);

    bool nowBipolar = false;
    if (isParameter(target))
    {
        const auto& info = params()[static_cast<size_t>(target)];
        // The range must have zero strictly inside: -1 to 1 counts as bipolar, 0 to 1 does not,
        // and neither does a stepped parameter.
        nowBipolar = info.kind == Kind::Continuous && info.minValue < 0.0f && info.maxValue > 0.0f;
    }
    update(bipolar, nowBipolar);

    // A negative shown position stands for nothing shown yet, so the knob starts at its value
    // instead of sweeping up to it.
    if (shown < 0.0f)
    {
        shown = value;
        changed = true;
    }
    else if (std::abs(value - shown) > kMoveThreshold)
    {
        // Going from 0 to 1, successive refreshes show 0.35, 0.5775 and about 0.725. A drag covers
        // the whole distance at once, so the knob does not lag behind the mouse.
        shown += (dragging ? 1.0f : kGlide) * (value - shown);
        if (std::abs(value - shown) < kSnap) shown = value;
        changed = true;
    }

    if (changed)
    {
        // A pot with nothing on this page (a page with fewer than its
        // parameters) is left out of the picture, and takes no clicks.
        setInterceptsMouseClicks(hasTarget, false);
        setTooltip(hasTarget ? label + ": " + valueText : juce::String());
        requestRepaint();
    }
}

void KnobView::requestRepaint()
{
    // Counts requests, not paints: the framework may merge several requests into one paint.
    ++repaintRequests;
    repaint();
}

void KnobView::paint(juce::Graphics& g)
{
    if (!hasTarget) return;
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    // The knob's square sits two pixels down, which centres it in the size + 4 pixels above the
    // text.
    const float cy = static_cast<float>(size) * 0.5f + 2.0f;
    const float radius = static_cast<float>(size) * 0.5f - 3.0f;
    const float start = angleOf(0.0f);
    const float end = angleOf(1.0f);

    juce::Path track;
    track.addCentredArc(cx, cy, radius, radius, 0.0f, start, end, true);
    g.setColour(theme::groove);
    g.strokePath(track,
                 juce::PathStrokeType(4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour(juce::Colour(0xff24262b));
    g.strokePath(track,
                 juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float shownPosition = std::clamp(shown, 0.0f, 1.0f);
    const float valueAngle = angleOf(shownPosition);
    if (hasTarget)
    {
        // A bipolar arc grows from the top to either side. At position 0.25 the value's angle is
        // the smaller one, so the ends are sorted before drawing.
        const float from = bipolar ? 0.0f : start;
        if (std::abs(valueAngle - from) > 1.0e-4f)
        {
            juce::Path arc;
            arc.addCentredArc(cx, cy, radius, radius, 0.0f, std::min(from, valueAngle),
                              std::max(from, valueAngle), true);
            g.setColour(accent.withAlpha(static_cast<juce::uint8>(0x38)));
            // The wide faint stroke goes first, so that it remains as a glow on both sides of the
            // narrow one.
            g.strokePath(
                arc, juce::PathStrokeType(7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            g.setColour((hovered || dragging) ? accent.withMultipliedBrightness(1.15f) : accent);
            g.strokePath(
                arc, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }
    }

    // The cap: shadow, body, rim, inner disc.
    const float cap = static_cast<float>(size) * 0.5f - 9.0f;
    // At the minimum size of 20 the cap radius is exactly 1, so only the arcs are drawn; size 22
    // gives 2 and gets a cap.
    if (cap > 1.0f)
    {
        const auto body = juce::Rectangle<float>(cx - cap, cy - cap, 2.0f * cap, 2.0f * cap);
        g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x8c)));
        g.fillEllipse(body.translated(0.0f, 2.5f));
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3a3d44), cx, body.getY(),
                                               juce::Colour(0xff101114), cx, body.getBottom(), false));
        g.fillEllipse(body);
        g.setColour(juce::Colour(0xcc4b4f57));
        g.drawEllipse(body.reduced(0.5f), 1.0f);
        const float inner = 0.62f * cap;
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2c2f35), cx, cy - inner,
                                               juce::Colour(0xff17181c), cx, cy + inner, false));
        g.fillEllipse(cx - inner, cy - inner, 2.0f * inner, 2.0f * inner);

        if (hasTarget)
        {
            // Angles start at the top and y grows downwards, so a point lies at plus sine in x and
            // minus cosine in y.
            const float s = std::sin(valueAngle);
            const float c = std::cos(valueAngle);
            g.setColour(theme::text);
            g.drawLine(cx + 0.28f * cap * s, cy - 0.28f * cap * c, cx + 0.86f * cap * s, cy - 0.86f * cap * c,
                       2.0f);
        }
    }

    // Where the physical pot stands while it has not taken the value over:
    // a small triangle pointing at the arc from just outside it.
    if (ghost >= 0.0f)
    {
        const float a = angleOf(ghost);
        const float s = std::sin(a);
        const float c = std::cos(a);
        // The tip touches the outer edge of the 4.5 pixel track, half of which is 2.25. The base
        // lies 3.5 further out, and its corners are 2.5 to each side along the tangent.
        const float tip = radius + 2.25f;
        const float base = radius + 5.75f;
        const float half = 2.5f;
        juce::Path marker;
        marker.addTriangle(cx + tip * s, cy - tip * c, cx + base * s + half * c, cy - base * c + half * s,
                           cx + base * s - half * c, cy - base * c - half * s);
        g.setColour(theme::sulfur);
        g.fillPath(marker);
    }

    if (showText)
    {
        auto font = theme::font(10.5f, true);
        font.setExtraKerningFactor(0.18f);
        g.setFont(font);
        g.setColour(theme::text);
        const auto labelLine = juce::Rectangle<int>(0, size + 4, getWidth(), kTextLine);
        g.drawText(label.toUpperCase(), labelLine, juce::Justification::centred, true);
        if (hovered || dragging)
        {
            g.setFont(theme::font(11.0f, false));
            g.setColour(accent);
            g.drawText(valueText, labelLine.translated(0, kTextLine), juce::Justification::centred, true);
        }
    }
}

void KnobView::mouseDown(const juce::MouseEvent&)
{
    // The controls are claimed before the start value is read and the gesture opened. The drag
    // starts from the real value, not the gliding one.
    controls.claim();
    dragStart = controls.potNorm(pot);
    dragging = true;
    dragTarget = controls.potTarget(pot);
    if (isParameter(dragTarget)) controls.beginGesture(dragTarget);
}

void KnobView::mouseDrag(const juce::MouseEvent& e)
{
    const float f = e.mods.isShiftDown() ? kDragPixels * kFineFactor : kDragPixels;
    const auto dx = static_cast<float>(e.getDistanceFromDragStartX());
    const auto dy = static_cast<float>(e.getDistanceFromDragStartY());
    // Dragging up 90 pixels from 0.2 gives 0.7, or 0.3 with Shift; moving right counts half as
    // much. The result is worked out from the start of the drag, so rounding does not add up over
    // many events.
    const float next = std::clamp(dragStart - dy / f + dx / (2.0f * f), 0.0f, 1.0f);
    // Our own gesture wraps the drag of a parameter; the surface opens one
    // itself when there is none, or when the page changed under the drag.
    const bool gesture = !isParameter(dragTarget) || controls.potTarget(pot) != dragTarget;
    controls.guiSetPot(pot, next, gesture);
    refresh();
}

void KnobView::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
    // Closes the gesture on the target remembered by mouseDown, even if the page has since given
    // the pot another one.
    if (isParameter(dragTarget)) controls.endGesture(dragTarget);
    dragTarget = -1;
    requestRepaint();
}

void KnobView::mouseDoubleClick(const juce::MouseEvent&)
{
    const int target = controls.potTarget(pot);
    // Only parameters have a default value. The pointer glides there on later refreshes.
    if (isParameter(target))
        controls.setParameterValue(target, params()[static_cast<size_t>(target)].defaultValue);
}

void KnobView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A purely sideways scroll has no vertical part and would otherwise count as a step down.
    if (wheel.deltaY == 0.0f) return;
    const float direction = wheel.deltaY > 0.0f ? 1.0f : -1.0f;
    const int target = controls.potTarget(pot);
    // Stepped parameters move by one whole unit per event, since a small share of the range could
    // fall short of the next choice. Only the sign of the wheel movement matters.
    if (isParameter(target) && params()[static_cast<size_t>(target)].kind != Kind::Continuous)
    {
        const auto& info = params()[static_cast<size_t>(target)];
        controls.setParameterValue(
            target, std::clamp(controls.parameterValue(target) + direction, info.minValue, info.maxValue));
    }
    else
    {
        const float step = e.mods.isShiftDown() ? kFineWheelStep : kWheelStep;
        // Passing true leaves the gesture to the surface, as this method opens none.
        controls.guiSetPot(pot, std::clamp(controls.potNorm(pot) + direction * step, 0.0f, 1.0f), true);
    }
    refresh();
}

void KnobView::mouseEnter(const juce::MouseEvent&)
{
    // Hovering brightens the arc and reveals the value text, neither of which refresh would
    // notice.
    hovered = true;
    requestRepaint();
}

void KnobView::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    requestRepaint();
}

} // namespace pl
