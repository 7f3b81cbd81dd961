#pragma once

// The options of our command-line tools, read one at a time: "--name value"
// and "--name=value" alike, flags that take no value, and a one-line error
// that points at --help for anything else. Each tool then decides what its
// values mean.

#include <juce_core/juce_core.h>

namespace pl::render
{

class OptionReader
{
public:
    OptionReader(const juce::StringArray& args, juce::StringArray flags, juce::StringArray withValue)
        : args(args), flags(std::move(flags)), withValue(std::move(withValue))
    {
    }

    // The next option's name and value (empty for a flag). False at the end,
    // and false with `error` set for an unknown option, a flag given a value
    // or an option missing its value.
    bool next(juce::String& name, juce::String& value, juce::String& error)
    {
        if (at >= args.size()) return false;
        name = args[at++];
        value = {};
        bool hasValue = false;
        if (name.startsWith("--") && name.containsChar('='))
        {
            value = name.fromFirstOccurrenceOf("=", false, false);
            name = name.upToFirstOccurrenceOf("=", false, false);
            hasValue = true;
        }
        if (flags.contains(name))
        {
            if (!hasValue) return true;
            error = name + " takes no value (see --help)";
            return false;
        }
        if (!withValue.contains(name))
        {
            error = "unknown option " + name.quoted() + " (see --help)";
            return false;
        }
        if (!hasValue)
        {
            if (at >= args.size())
            {
                error = name + " needs a value (see --help)";
                return false;
            }
            value = args[at++];
        }
        return true;
    }

private:
    const juce::StringArray& args;
    const juce::StringArray flags, withValue;
    int at = 0;
};

} // namespace pl::render
