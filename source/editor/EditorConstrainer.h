#pragma once

// The editor window's sizes. Dragged by the musician (the editor's corner,
// or the stand-alone window's border), the window keeps the editor's shape
// within its limits. Sized from outside (an LV2 host resizing its window, a
// wrapper fitting the editor to the window it was given), it takes the size
// as it is: the editor scales its content to fit and centres it, so nothing
// is cut off and the host's window and ours stay one size. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pl
{

class EditorConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    // Whether the change comes from a drag in our own window; the mouse's
    // by default (a host's window border is the system's, never ours).
    explicit EditorConstrainer(std::function<bool()> dragging = {})
        : musicianDrags(dragging ? std::move(dragging)
                                 : []
                            { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); })
    {
    }

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                     const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                     bool stretchingBottom, bool stretchingRight) override
    {
        if (musicianDrags())
            juce::ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, stretchingTop,
                                                          stretchingLeft, stretchingBottom, stretchingRight);
    }

private:
    std::function<bool()> musicianDrags;
};

} // namespace pl
