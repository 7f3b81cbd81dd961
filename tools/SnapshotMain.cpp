// pumicelight-snapshot: paints the editor window of a processor in a chosen
// state into a PNG, offscreen. See --help.

#include "snapshot/Snapshot.h"
#include "support/ScratchHome.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr const char* kProgramName = "pumicelight-snapshot";
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    pl::snapshot::Request request;
    juce::String error;
    if (!pl::snapshot::parseCommandLine(args, juce::File::getCurrentWorkingDirectory(), request, error))
    {
        std::cerr << kProgramName << ": " << error << "\n";
        return kBadCommandLine;
    }
    if (request.showHelp)
    {
        std::cout << pl::snapshot::usageText();
        return 0;
    }

    // The editor reads and writes the settings file: a scratch home keeps
    // the user's own untouched and the snapshot at the defaults.
    pl::tools::useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    if (!pl::snapshot::run(request, error))
    {
        std::cerr << kProgramName << ": " << error << "\n";
        return kFailed;
    }
    return 0;
}
