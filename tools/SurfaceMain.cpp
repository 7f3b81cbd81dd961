// pumicelight-surface: draws the controller's sixteen displays for a
// processor in a chosen state, as PBM files and one PNG sheet. See --help.

#include "surfacetool/SurfaceRender.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr const char* kProgramName = "pumicelight-surface";
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    pl::surfacetool::Request request;
    juce::String error;
    if (!pl::surfacetool::parseCommandLine(args, juce::File::getCurrentWorkingDirectory(), request, error))
    {
        std::cerr << kProgramName << ": " << error << "\n";
        return kBadCommandLine;
    }
    if (request.showHelp)
    {
        std::cout << pl::surfacetool::usageText();
        return 0;
    }

    // The processor's timers need a message manager, and so do the images.
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    if (!pl::surfacetool::run(request, error))
    {
        std::cerr << kProgramName << ": " << error << "\n";
        return kFailed;
    }
    return 0;
}
