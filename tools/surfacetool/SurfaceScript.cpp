/*
 * Reads control scripts into a list and plays that list on a surface in simulated time. Parsing
 * checks each control's words and ranges, so runScript passes the numbers on without checking them
 * again. Playing moves the shared clock by hand, steps the surface at the new time and then runs
 * the messages waiting for this thread, so a long wait need not take real time. It must therefore
 * run on the message thread.
 */
#include "surfacetool/SurfaceScript.h"

#include "render/TextNumber.h"
#include "surface/ControllerMessages.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own: runs one message of the message thread's queue.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace pl::surfacetool
{
namespace
{

constexpr double kRoundMs = 33.0;
constexpr int kMaxWaitMs = 60 * 60 * 1000;

// Drops one leading plus sign before parsing, so "+5" reads as 5.
bool number(const juce::String& text, int lowest, int highest, int& out)
{
    auto t = text.trim();
    if (t.startsWithChar('+')) t = t.substring(1);
    return render::parseWholeNumber(t, out) && out >= lowest && out <= highest;
}

// The word count is part of each match, so a missing or extra word makes the line unreadable. On
// false the control may be half filled; parseScript discards it.
bool parseLine(const juce::String& line, Control& control)
{
    juce::StringArray words;
    words.addTokens(line, " \t", "");
    words.removeEmptyStrings();
    const auto verb = words[0].toLowerCase();
    const int n = words.size();
    using K = Control::Kind;
    if (verb == "pot" && n == 3)
    {
        control.kind = K::pot;
        return number(words[1], 0, kNumPots - 1, control.a) && number(words[2], 0, 127, control.b);
    }
    if (verb == "button" && n == 2)
    {
        control.kind = K::button;
        return number(words[1], kFirstButtonController, kLastButtonController, control.a);
    }
    if (verb == "release" && (n == 2 || (n == 4 && words[2].equalsIgnoreCase("after"))))
    {
        control.kind = K::release;
        // Without "after", b keeps its default of 0 and the release comes with no wait.
        return number(words[1], kFirstButtonController, kLastButtonController, control.a) &&
               (n == 2 || number(words[3], 0, kMaxWaitMs, control.b));
    }
    if (verb == "encoder" && n == 2)
    {
        control.kind = K::encoder;
        return number(words[1], -63, 63, control.a) && control.a != 0;
    }
    if (verb == "click" && n == 1)
    {
        control.kind = K::click;
        return true;
    }
    if (verb == "wait" && n == 2)
    {
        control.kind = K::wait;
        return number(words[1], 0, kMaxWaitMs, control.a);
    }
    return false;
}

void dispatchPosted()
{
    // Passing true makes the call return false on an empty queue instead of blocking. Messages
    // posted by the ones being run are handled in the same loop.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

} // namespace

// Collects into a local list first, so a bad line adds nothing to out, not even the good lines
// before it.
bool parseScript(const juce::String& text, std::vector<Control>& out, juce::String& error)
{
    std::vector<Control> result;
    juce::StringArray lines;
    // Separators are replaced before comments are cut, so a ';' also ends a comment: "# first;
    // click" still clicks.
    lines.addTokens(text.replaceCharacter(';', '\n'), "\n", "");
    for (auto line : lines)
    {
        line = line.upToFirstOccurrenceOf("#", false, false).trim();
        if (line.isEmpty()) continue;
        Control control;
        if (!parseLine(line, control))
        {
            error = "cannot read the control \"" + line + "\" (see --help)";
            return false;
        }
        result.push_back(control);
    }
    out.insert(out.end(), result.begin(), result.end());
    return true;
}

void runScript(const std::vector<Control>& controls, Surface& surface, std::atomic<double>& clock)
{
    // The clock moves before the step, so the surface's own clock and the time passed to step
    // agree.
    auto pass = [&](double ms)
    {
        clock.store(clock.load() + ms);
        surface.step(clock.load());
        dispatchPosted();
    };
    // Splits a wait into rounds, the last taking what is left: 100 ms becomes three rounds of 33
    // and one of 1. A wait of 0 still makes one round.
    auto wait = [&](double ms)
    {
        for (; ms > kRoundMs; ms -= kRoundMs)
            pass(kRoundMs);
        pass(ms);
    };
    for (const auto& c : controls)
    {
        using K = Control::Kind;
        switch (c.kind)
        {
            case K::pot:
                surface.pot(c.a, c.b);
                break;
            case K::button:
                // The button stays down until the script releases it; nothing here lets it go by
                // itself.
                surface.button(c.a, true);
                break;
            case K::release:
                if (c.b > 0) wait(c.b);
                surface.button(c.a, false);
                break;
            case K::encoder:
                surface.encoder(c.a);
                break;
            case K::click:
                surface.encoderClick();
                break;
            case K::wait:
                wait(c.a);
                break;
        }
        // A round with no time passing, so the next control meets a surface that has already
        // handled this one.
        pass(0.0);
    }
}

} // namespace pl::surfacetool
