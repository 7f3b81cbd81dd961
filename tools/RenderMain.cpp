// pumicelight-render: renders the synthesizer offline from a MIDI file or a
// note list into a WAV file, for musicians and build scripts. See --help.

#include "files/Interruption.h"
#include "render/CommandLine.h"
#include "render/PatchChoice.h"
#include "render/Renderer.h"
#include "render/UserWaves.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <iostream>

#include <unistd.h>

namespace
{

constexpr const char* kProgramName = "pumicelight-render";

// Exit statuses, as the help text promises.
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// A percentage on one terminal line, redrawn a few times a second, and only
// once a render has run long enough for anyone to wonder.
class ProgressLine
{
public:
    explicit ProgressLine(bool enabled) : on(enabled) {}

    void show(double fraction)
    {
        if (!on) return;
        const auto now = Clock::now();
        if (now - start < kFirstDelay || (shown && now - last < kInterval)) return;
        std::cerr << '\r' << kProgramName << ": rendering " << (int)(fraction * 100.0) << "%" << std::flush;
        shown = true;
        last = now;
    }

    // Leaves the line clean for whatever is printed next.
    void finish()
    {
        if (shown) std::cerr << "\r\033[K" << std::flush;
        shown = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFirstDelay = std::chrono::milliseconds(500);
    static constexpr auto kInterval = std::chrono::milliseconds(250);

    bool on;
    bool shown = false;
    Clock::time_point start = Clock::now(), last;
};

} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    pl::render::CommandLine commandLine;
    juce::String error;
    if (!pl::render::parseCommandLine(args, juce::File::getCurrentWorkingDirectory(), commandLine, error))
    {
        std::cerr << kProgramName << ": " << error << "\n";
        return kBadCommandLine;
    }
    if (commandLine.showHelp)
    {
        std::cout << pl::render::usageText();
        return 0;
    }
    if (commandLine.listPatches)
    {
        std::cout << pl::render::patchListText();
        return 0;
    }

    // The processor's timers need a message manager to exist, and tearing it
    // down afterwards stops their thread cleanly.
    const juce::ScopedJuceInitialiser_GUI juceLifetime;

    if (commandLine.exportWave.isNotEmpty())
    {
        if (pl::render::exportWave(commandLine.exportWave, commandLine.request.output, error)) return 0;
        std::cerr << kProgramName << ": " << error << "\n";
        return kFailed;
    }

    // Ctrl-C, a closed terminal or a kill stops the render between blocks,
    // and its temporary files are removed as it unwinds.
    pl::tools::catchInterruptions();

    ProgressLine progress(!commandLine.quiet && isatty(STDERR_FILENO) != 0);
    const auto result = pl::render::renderToFile(commandLine.request,
                                                 [&progress](double fraction)
                                                 {
                                                     progress.show(fraction);
                                                     return pl::tools::interruption() == 0;
                                                 });
    progress.finish();

    if (!result.ok)
    {
        std::cerr << kProgramName << ": " << result.error << "\n";
        const int signal = pl::tools::interruption();
        return signal != 0 ? pl::tools::interruptedExitStatus(signal) : kFailed;
    }
    for (const auto& warning : result.warnings)
        std::cerr << kProgramName << ": warning: " << warning << "\n";
    if (!commandLine.quiet)
        std::cerr << kProgramName << ": " << pl::render::summaryLine(commandLine.request, result) << "\n";
    return 0;
}
