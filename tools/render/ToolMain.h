#pragma once

// The main() of a tool that reads a request from its command line and then
// does one job with the framework running: --help, --list-patches, the exit statuses (0 done,
// 1 failed, 2 a bad command line, 128 + a signal's number when stopped) and
// the one-line errors, the same in each.

#include "PatchChoice.h"
#include "files/Interruption.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace pl::render
{

// `parse`, `usage` and `run` are the tool's parseCommandLine(args,
// workingDirectory, request, error), usageText() and run(request, error);
// `beforeStart` runs after the command line is read, before the framework.
template <typename Request, typename Parse, typename Usage, typename Run, typename BeforeStart>
int runTool(int argc, char* argv[], const char* programName, Parse parse, Usage usage, Run run,
            BeforeStart beforeStart)
{
    constexpr int kFailed = 1;
    constexpr int kBadCommandLine = 2;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Request request;
    juce::String error;
    if (!parse(args, juce::File::getCurrentWorkingDirectory(), request, error))
    {
        std::cerr << programName << ": " << error << "\n";
        return kBadCommandLine;
    }
    if (request.showHelp)
    {
        std::cout << usage();
        return 0;
    }
    if (request.listPatches)
    {
        beforeStart();
        std::cout << patchListText();
        return 0;
    }

    beforeStart();
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    // A tool's job is short: asked to stop, it finishes it and then stops,
    // so that what it keeps in the temporary folder goes with it.
    tools::catchInterruptions();
    const bool done = run(request, error);
    if (const int signal = tools::interruption()) return tools::interruptedExitStatus(signal);
    if (!done)
    {
        std::cerr << programName << ": " << error << "\n";
        return kFailed;
    }
    return 0;
}

} // namespace pl::render
