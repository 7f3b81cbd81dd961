#pragma once

// Stand-ins for the surface and processor behind the replica widgets: frames
// a test writes and publishes, and controls that remember what the widgets
// asked for and answer with values the test sets.

#include "editor/FixedReplicaControls.h"
#include "editor/Replica.h"

#include "params/ParamIds.h"
#include "params/Params.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pl::test
{

class FakeFrames : public ReplicaFrames
{
public:
    std::array<std::array<std::uint8_t, 1024>, 16> published{};
    std::uint64_t counter = 0;
    // Mutable because copyFrame is const in the interface yet has to leave a trace of each copy
    // for the test.
    mutable int copies = 0;
    mutable std::size_t lastCopyBytes = 0;
    mutable int lastCopyDisplay = -1;

    std::uint64_t frameCounter() const noexcept override { return counter; }
    // The display must be 0 to 15 and bytes at most 1024; neither is checked. The copy takes the
    // pixels as they stand, including ones lit since the last publish.
    void copyFrame(int display, std::uint8_t* destination, std::size_t bytes) const override
    {
        ++copies;
        lastCopyBytes = bytes;
        lastCopyDisplay = display;
        std::memcpy(destination, published[static_cast<size_t>(display)].data(), bytes);
    }

    // Sets one pixel of a display's frame in the page format: byte
    // (y / 8) * 128 + x, bit y mod 8.
    void light(int display, int x, int y, bool on = true)
    {
        // For x = 5, y = 19 the byte is 2 * 128 + 5 = 261 and the bit is 3, mask 0x08. The 1024
        // bytes hold x from 0 to 127 and y from 0 to 63.
        auto& byte = published[static_cast<size_t>(display)][static_cast<size_t>((y / 8) * 128 + x)];
        const auto bit = static_cast<std::uint8_t>(1u << (y % 8));
        // Only the one bit changes, so the seven other pixels sharing the byte keep their state.
        byte = on ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
    }
    // Lighting leaves the counter alone, so many pixels can be set first and then announced as a
    // single new frame.
    void publish() { ++counter; }
};

// Fixed controls that remember what the widgets asked for.
class FakeControls : public FixedReplicaControls
{
public:
    struct Call
    {
        std::string what;
        int a = 0;
        float x = 0.0f;
        bool flag = false;
        double atMs = 0.0;
    };

    std::vector<Call> calls;

    FakeControls() { patch = "Glass Choir"; }

    int count(const std::string& what) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.what == what ? 1 : 0;
        return n;
    }
    // Searches from the newest call back and gives null when none matches. The pointer goes into
    // the calls vector, so the next recorded call may leave it dangling.
    const Call* last(const std::string& what) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == what) return &*it;
        return nullptr;
    }

    // Logged and also stored, so a widget that reads the parameter back straight away sees its own
    // write.
    void setParameterValue(int parameter, float plainValue) override
    {
        record("set", parameter, plainValue);
        values[static_cast<size_t>(parameter)] = plainValue;
    }
    void beginGesture(int parameter) override { record("begin", parameter); }
    void endGesture(int parameter) override { record("end", parameter); }
    void claim() override { record("claim"); }
    // Moves the pot's norm alone: the assigned parameter's plain value stays as it was, unlike in
    // assign.
    void guiSetPot(int pot, float normalised, bool gesture) override
    {
        record("pot", pot, normalised, gesture);
        norms[static_cast<size_t>(pot)] = normalised;
    }
    void encoder(int steps) override { record("encoder", steps); }
    void encoderClick() override { record("click"); }
    void button(int number, bool down) override { record(down ? "down" : "up", number); }

    // What the surface makes of a press and release of UNDO: redo when held
    // 600 ms or more, by the clock, as the hardware's button is timed.
    std::string undoOutcome() const
    {
        const Call* down = nullptr;
        for (const auto& c : calls)
        {
            if (c.what == "down" && c.a == 24) down = &c;
            if (c.what == "up" && c.a == 24 && down != nullptr)
                return c.atMs - down->atMs >= 600.0 ? "redo" : "undo";
        }
        return "none";
    }

private:
    void record(const std::string& what, int a = 0, float x = 0.0f, bool flag = false)
    {
        calls.push_back({what, a, x, flag, juce::Time::getMillisecondCounterHiRes()});
    }
};

// Mouse events as the framework delivers them to a component: positions in
// its coordinates, modifiers, the press position and time, click counts.
class Mouse
{
public:
    explicit Mouse(juce::Component& c) : component(c) {}

    void press(juce::Point<float> at, juce::ModifierKeys extra = {}, int clicks = 1)
    {
        downAt = at;
        mods = extra.withFlags(juce::ModifierKeys::leftButtonModifier);
        downTime = tick();
        lastAt = at;
        dragged = false;
        component.mouseDown(event(at, clicks));
    }
    void dragTo(juce::Point<float> at)
    {
        dragged = dragged || at.getDistanceFrom(downAt) > 0.0f;
        tick();
        component.mouseDrag(event(at, 1));
        lastAt = at;
    }
    void release()
    {
        tick();
        mods = mods.withoutMouseButtons();
        component.mouseUp(event(lastAt, 1));
    }
    void click(juce::Point<float> at)
    {
        press(at);
        lastAt = at;
        release();
    }
    // Two clicks in quick succession: the second press carries the double
    // click, as the framework sends it.
    void doubleClick(juce::Point<float> at)
    {
        click(at);
        press(at, {}, 2);
        component.mouseDoubleClick(event(at, 2));
        lastAt = at;
        release();
    }
    void wheel(float deltaY, juce::ModifierKeys extra = {}, bool smooth = false)
    {
        mods = extra;
        juce::MouseWheelDetails details{};
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = smooth;
        details.isInertial = false;
        tick();
        component.mouseWheelMove(event(component.getLocalBounds().getCentre().toFloat(), 0), details);
    }
    void enter() { component.mouseEnter(event({1.0f, 1.0f}, 0)); }
    void exit() { component.mouseExit(event({1.0f, 1.0f}, 0)); }

private:
    juce::Time tick()
    {
        // Each step moves time on by 16 ms without waiting, so the two presses of a double click
        // lie 32 ms apart.
        now = now + juce::RelativeTime::milliseconds(16);
        return now;
    }
    juce::MouseEvent event(juce::Point<float> at, int clicks) const
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt,
                                downTime, clicks, dragged);
    }

    juce::Component& component;
    juce::Point<float> downAt, lastAt;
    juce::ModifierKeys mods;
    juce::Time now{juce::Time::getCurrentTime()};
    juce::Time downTime;
    bool dragged = false;
};

// The framework's message thread and desktop, once for the whole program.
class GuiEnvironment : public ::testing::Environment
{
public:
    // Built here rather than in the constructor, so the framework starts when the test run does
    // and is shut down before static objects are destroyed.
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

} // namespace pl::test
