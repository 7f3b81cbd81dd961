/*
 * Wraps the two directory paths fixed at compile time as juce::File.
 */
#include "support/TestSupport.h"

namespace pl::test
{
juce::File sourceDir()
{
    return juce::File(PL_SOURCE_DIR);
}
juce::File binaryDir()
{
    return juce::File(PL_BINARY_DIR);
}
} // namespace pl::test
