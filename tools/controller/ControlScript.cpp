/*
 * Turns one line of text into a Control. parseControl cuts the comment, splits the rest at white
 * space and picks a branch by the first word and the word count. The branch checks its numbers
 * with readNumber, and ControllerDevice's static functions build the MIDI messages. Nothing is
 * kept between calls.
 */
#include "controller/ControlScript.h"

#include "device/ControllerDevice.h"

#include <charconv>
#include <sstream>

namespace pl::tools
{
namespace
{

// A whole number within [lowest, highest], with an optional leading '+'.
bool readNumber(const std::string& text, int lowest, int highest, int& value)
{
    // from_chars takes a minus sign but no plus, so a plus is stepped over first; a lone "+" stays
    // in place and fails.
    const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    const auto [next, problem] = std::from_chars(begin, end, value);
    // Stopping short of the end refuses "12x". The value may already be written when the range
    // test fails, so use it only after true.
    return problem == std::errc() && next == end && value >= lowest && value <= highest;
}

} // namespace

bool parseControl(const std::string& line, Control& control, std::string& error)
{
    // Clears what an earlier line left, so a blank line returns true with kind nothing and no
    // messages.
    control = {};
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    if (w.empty()) return true;

    const auto fail = [&](const std::string& why)
    {
        error = why + ": " + line;
        return false;
    };
    // The word count is part of each test, so "pot 3" matches no branch and ends as "not a
    // command".
    const auto& name = w[0];
    int a = 0, b = 0;
    // Set before the arguments are checked, so a refused line can leave kind at send with no
    // messages: go by the return value.
    control.kind = Control::Kind::send;
    if (name == "pot" && w.size() == 3)
    {
        if (!readNumber(w[1], 0, kNumPots - 1, a) || !readNumber(w[2], 0, 127, b))
            return fail("pot takes a pot 0-29 and a value 0-127");
        control.messages = {ControllerDevice::pot(a, b)};
    }
    else if (name == "button" && (w.size() == 2 || w.size() == 3))
    {
        if (!readNumber(w[1], kFirstButtonController, kLastButtonController, a))
            return fail("button takes a button 2-24");
        const std::string how = w.size() == 3 ? w[2] : "";
        if (how == "down")
            control.messages = {ControllerDevice::button(a, true)};
        else if (how == "up")
            control.messages = {ControllerDevice::button(a, false)};
        else if (how.empty())
            control.messages = {ControllerDevice::button(a, true), ControllerDevice::button(a, false)};
        else
            return fail("a button goes down or up");
    }
    else if (name == "encoder" && w.size() == 2)
    {
        if (!readNumber(w[1], -63, 63, a) || a == 0)
            return fail("encoder takes steps +1 to +63 or -1 to -63");
        control.messages = {ControllerDevice::encoderTurn(a)};
    }
    else if (name == "click" && w.size() == 1)
        control.messages = {ControllerDevice::encoderClick()};
    else if (name == "redraw" && w.size() == 1)
        control.messages = {ControllerDevice::redrawRequest()};
    else if (name == "pots" && w.size() >= 2 && w.size() <= 1 + (std::size_t)kNumPots)
    {
        std::vector<int> values;
        for (std::size_t i = 1; i < w.size(); ++i)
        {
            if (!readNumber(w[i], 0, 127, a)) return fail("pot positions are 0-127");
            values.push_back(a);
        }
        control.messages = {ControllerDevice::potPositions(values)};
    }
    else if (name == "wait" && w.size() == 2)
    {
        if (!readNumber(w[1], 0, 600000, control.waitMs)) return fail("wait takes milliseconds, 0-600000");
        control.kind = Control::Kind::wait;
    }
    else if (name == "quit" && w.size() == 1)
        control.kind = Control::Kind::quit;
    else
        return fail("not a command");
    return true;
}

} // namespace pl::tools
