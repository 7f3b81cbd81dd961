#pragma once

// The stand-in controller's commands, typed or read from a script, one per
// line ('#' starts a comment):
//
//     pot N V          pot N (0-29) moved to V (0-127)
//     button N         button N (2-24) pressed and released
//     button N down    ... or only pressed, or only released ("up")
//     encoder +K       K steps forward (-K back), K 1-63
//     click            the encoder pushed
//     pots V V ...     the pot positions, pot 0 first (at most 30)
//     redraw           ask the program to resend every display
//     wait MS          pause (at most ten minutes)
//     quit

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace pl::tools
{

struct Control
{
    enum class Kind
    {
        nothing, // a blank line or a comment
        send,
        wait,
        quit
    };

    Kind kind = Kind::nothing;
    std::vector<juce::MidiMessage> messages; // for send, in order
    int waitMs = 0;
};

// The control of one line; false with what is wrong in `error`.
bool parseControl(const std::string& line, Control& control, std::string& error);

} // namespace pl::tools
