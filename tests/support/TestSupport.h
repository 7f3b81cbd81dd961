#pragma once

// Where the tests find the project's files and built programs.

#include <juce_core/juce_core.h>

namespace pl::test
{
juce::File sourceDir();
juce::File binaryDir();
} // namespace pl::test
