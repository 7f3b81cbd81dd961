// pumicelight-soak: plays the real processor for a long stretch of audio with
// everything a session throws at it at once, and says whether the sound stayed
// finite and within bounds, whether the audio thread ever allocated and how
// long the slowest block took. See --help.

#include "soak/Soak.h"
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <iostream>

#include <unistd.h>

namespace
{

// The defaults quoted here are not set in parse, which leaves an option that is not given at the
// value Options starts with. Change both together.
constexpr const char* kHelp = R"(usage: pumicelight-soak [options]

Plays the synthesizer's processor for a stretch of simulated audio. An audio
thread renders blocks of 1 to 4096 samples with random MIDI (notes, bend,
controllers, sustain, all-notes-off, SysEx), a second thread automates host
parameters, and the message thread loads, steps, mutates and compares
patches, switches quality, re-prepares, saves user patches and saves and
restores (also damaged) states, all while the sound plays. Every sample must
be finite and within the limit and the audio thread must never allocate.

  --seconds S    audio to play, in seconds (default 600)
  --seed N       random seed (default 1)
  --rate R       sample rate in Hz (default 48000)
  --limit L      the bound every sample must stay within (default 1)
  --interval MS  how often the message thread acts (default 10)

Exit status: 0 passed, 1 failed, 2 bad command line.
)";

// Fills o from pairs of option and value, and returns false at the first thing it cannot use, with
// the earlier options already stored. Help does not return at all: it prints and ends the process,
// which is why main calls this before it creates any folder.
bool parse(int argc, char** argv, pl::soak::Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--help" || arg == "-h")
        {
            std::cout << kHelp;
            std::exit(0);
        }
        if (i + 1 >= argc) return false;
        const juce::String value(argv[++i]);
        // JUCE's number readers take the leading digits and ignore the rest, so "48000Hz" would
        // pass as 48000. Checking the characters first refuses that, and also signs and exponents
        // such as "-5" or "1e3".
        if (!value.containsOnly("0123456789.")) return false;
        if (arg == "--seconds")
            o.seconds = value.getDoubleValue();
        else if (arg == "--seed")
            o.seed = (std::uint32_t)value.getLargeIntValue();
        else if (arg == "--rate")
            o.sampleRate = value.getDoubleValue();
        else if (arg == "--limit")
            o.limit = value.getFloatValue();
        else if (arg == "--interval")
            o.messageIntervalMs = value.getIntValue();
        else
            return false;
    }
    // Checked once at the end, on the values as converted: "--interval 0.5" is read as the whole
    // number 0 and refused here. The seed has no limits.
    return o.seconds > 0.0 && o.sampleRate >= 8000.0 && o.sampleRate <= 384000.0 && o.limit > 0.0f &&
           o.messageIntervalMs > 0;
}

} // namespace

int main(int argc, char** argv)
{
    pl::soak::Options options;
    if (!parse(argc, argv, options))
    {
        std::cerr << "pumicelight-soak: bad command line (see --help)\n";
        return 2;
    }

    // Quality switches write the settings file under the home folder: keep
    // the user's own out of reach.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("pl-soak-home-" + juce::String((int)getpid()));
    // The process id in the name keeps two soaks running at once out of each other's settings.
    home.createDirectory();
    // Must come before the run: whatever looks up HOME later has to find the scratch folder, and
    // changing the environment while other threads read it is a data race.
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Progress is drawn only on a terminal, so a log made from stderr gets no carriage returns or
    // escape codes.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // No percentage equals -1, so the first call prints even at 0%.
    int shown = -1;
    const auto report = pl::soak::run(options, pl::test::allocationsOnThisThread,
                                      [&](double fraction)
                                      {
                                          const int percent = (int)(fraction * 100.0);
                                          // The line is redrawn only when the whole percentage
                                          // changes: 0.101 and 0.109 both give 10, so the second
                                          // prints nothing.
                                          if (!terminal || percent == shown) return;
                                          shown = percent;
                                          std::cerr << "\rpumicelight-soak: " << percent << "%" << std::flush;
                                      });
    // Returns to the start of the line and erases it, so that the report does not begin behind the
    // last percentage.
    if (terminal) std::cerr << "\r\033[K" << std::flush;
    // Done before the verdict, so a failed run removes its folder just as a passed one does.
    home.deleteRecursively();

    const auto& r = report;
    // The report goes to stdout and the progress to stderr, so the report can be redirected alone.
    // The speed is audio time over time spent rendering: 600 s rendered in 30 s prints 20x, and a
    // render time of zero prints 0 instead of dividing by it. The worst load is a fraction, so
    // 0.25 prints as 25 %.
    std::cout << "audio played         " << r.audioSeconds << " s at " << options.sampleRate << " Hz in "
              << r.blocks << " blocks (and " << r.skippedBlocks << " waits while suspended), seed "
              << options.seed << "\n"
              << "wall time            " << r.wallSeconds << " s; " << r.renderSeconds
              << " s inside processBlock ("
              << (r.renderSeconds > 0.0 ? r.audioSeconds / r.renderSeconds : 0.0) << "x real time)\n"
              << "worst block          " << r.worstBlockMs << " ms (" << r.worstBlockSize
              << " samples); worst load " << r.worstLoad * 100.0 << " % of a block's length\n"
              << "peak                 " << r.peak << " (limit " << options.limit << "); "
              << r.samplesOverLimit << " samples over it, " << r.nonFiniteSamples << " not finite\n"
              << "audio-thread allocs  " << r.audioThreadAllocations << " in " << r.allocatingBlocks
              << " blocks\n"
              << "MIDI                 " << r.midiEvents << " events, " << r.sysExMessages << " SysEx\n"
              << "automation           " << r.automationMoves << " moves\n"
              << "message thread       " << r.patchLoads << " loads, " << r.mutations << " mutations, "
              << r.compareToggles << " compare toggles, " << r.qualitySwitches << " quality switches, "
              << r.stateSaves << " state saves, " << r.stateRestores << " restores, " << r.damagedRestores
              << " damaged restores, " << r.preparations << " preparations, " << r.userSaves
              << " user saves, " << r.otherOperations << " others\n";
    // The exit status follows this one verdict, so a build script need not read the figures above.
    if (r.passed())
    {
        std::cout << "result               passed\n";
        return 0;
    }
    std::cout << "result               FAILED: " << r.firstProblem << "\n";
    return 1;
}
