#pragma once

// The editor's header: the logo and name, the patch arrows, and seven status
// chips (patch, save, keys, controller, takeover, quality, CPU). The chips'
// texts come from the processor, its surface and the controller link; the
// editor calls refresh() from its tick, and a chip repaints only when its
// title, value, colour or state changed.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace pl
{

class PumicelightProcessor;

// A pill with a title, an optional value line under it and an optional
// coloured LED. A click is reported on mouse up inside the chip.
class Chip : public juce::Component, public juce::SettableTooltipClient
{
public:
    Chip(const juce::String& title, bool led);

    // Returns true when anything changed (and then repaints).
    bool set(const juce::String& title, const juce::String& value, juce::Colour colour, bool active);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getValue() const noexcept { return value; }
    juce::Colour getColour() const noexcept { return colour; }
    bool isActive() const noexcept { return active; }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    std::function<void()> onClick;

    void paint(juce::Graphics&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    juce::String title, value;
    juce::Colour colour;
    bool active = false, hovered = false;
    const bool led;
    int repaintRequests = 0;
};

// A round button with a chevron, pointing left or right.
class Arrow : public juce::Component
{
public:
    explicit Arrow(bool pointsRight);
    std::function<void()> onClick;

    void paint(juce::Graphics&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    const bool right;
    bool hovered = false;
};

class EditorHeader : public juce::Component
{
public:
    enum ChipIndex
    {
        patchChip,
        saveChip,
        keysChip,
        controllerChip,
        takeoverChip,
        qualityChip,
        cpuChip,
        numChips
    };

    // What the header asks of the editor around it.
    struct Actions
    {
        std::function<void(bool forSaving)> openBrowser;
        std::function<void()> toggleKeys;
        std::function<bool()> keysVisible;
        std::function<void()> claim;
    };

    EditorHeader(PumicelightProcessor& processor, Actions actions);

    // Brings every chip up to date; repaints only the chips that changed.
    void refresh();

    Chip& getChip(ChipIndex index) { return *chips[(size_t)index]; }
    Arrow& getLeftArrow() { return left; }
    Arrow& getRightArrow() { return right; }

    void paint(juce::Graphics&) override;

private:
    PumicelightProcessor& processor;
    Actions actions;
    Arrow left{false}, right{true};
    std::array<std::unique_ptr<Chip>, numChips> chips;
};

} // namespace pl
