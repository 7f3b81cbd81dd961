// The processor with every thread of a session at work at once: the host's
// audio thread with random MIDI and block sizes, a thread automating host
// parameters, and the message thread loading, mutating, comparing, switching
// quality, re-preparing and restoring states. A few seconds of the soak
// session; the ThreadSanitizer build runs it to look for data races.

#include "soak/Soak.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST(ProcessorThreads, AudioAutomationAndPatchOperationsRunTogether)
{
    pl::soak::Options options;
    options.seconds = 4.0;
    options.seed = 12;
    options.messageIntervalMs = 1;
    // The master's limiter and final clip bound the output at ±1 whatever
    // the voices sum to, so the soak's default bound holds for every block.
    options.limit = 1.0f;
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
