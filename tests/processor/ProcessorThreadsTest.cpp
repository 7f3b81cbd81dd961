// The processor with every thread of a session at work at once: the host's
// audio thread with random MIDI and block sizes, a thread automating host
// parameters, and the message thread loading, mutating, comparing, switching
// quality, re-preparing and restoring states. A few seconds of the soak
// session; the ThreadSanitizer build runs it to look for data races.

#include "soak/Soak.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
// Nothing bounds the sum of the voices before the master stage, and a loud
// chord passes ±1 on its way there; this bound catches a sound that runs
// away, not one that is merely loud.
constexpr float kRunaway = 16.0f;
} // namespace

TEST(ProcessorThreads, AudioAutomationAndPatchOperationsRunTogether)
{
    pl::soak::Options options;
    options.seconds = 4.0;
    options.seed = 12;
    options.messageIntervalMs = 1;
    options.limit = kRunaway;
    const auto report = pl::soak::run(options, pl::test::allocationsOnThisThread);

    EXPECT_TRUE(report.firstProblem.isEmpty()) << report.firstProblem;
    EXPECT_EQ(report.nonFiniteSamples, 0);
    EXPECT_EQ(report.samplesOverLimit, 0) << "peak " << report.peak;
    EXPECT_EQ(report.audioThreadAllocations, 0);
    EXPECT_DOUBLE_EQ(report.audioSeconds, 4.0);
    // The threads really overlapped.
    EXPECT_GT(report.automationMoves, 0);
    EXPECT_GT(report.messageOperations(), 0);
    EXPECT_GT(report.midiEvents, 0);
}
