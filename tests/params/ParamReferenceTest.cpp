// docs/PARAMETERS.md is the reference tool's output; it must never drift from the table.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ParamReference, CommittedDocumentMatchesTheTool)
{
    const auto tool = pl::test::binaryDir().getChildFile("tools/pumicelight-params");
    ASSERT_TRUE(tool.existsAsFile()) << "build every target first";

    juce::ChildProcess process;
    // Only standard output is captured, so a warning on the error stream cannot end up in the
    // compared text.
    ASSERT_TRUE(process.start(tool.getFullPathName(), juce::ChildProcess::wantStdOut));
    const auto generated = process.readAllProcessOutput();
    EXPECT_EQ(process.getExitCode(), 0u);

    const auto committed = pl::test::sourceDir().getChildFile("docs/PARAMETERS.md").loadFileAsString();
    // Comparing inside EXPECT_TRUE keeps a failure from printing both documents in full.
    EXPECT_TRUE(generated == committed) << "docs/PARAMETERS.md is stale: regenerate it with "
                                           "build/tools/pumicelight-params > docs/PARAMETERS.md";
    // Two empty texts would also be equal, so one known row proves that the tool wrote a table.
    EXPECT_TRUE(generated.contains("| 57 | `f1_cutoff` | Filter 1 Cutoff | CUTOFF |"));
}
