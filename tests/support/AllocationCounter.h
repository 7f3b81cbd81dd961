#pragma once

// Counts heap allocations made through operator new anywhere in the test
// program, so a test can prove that a real-time path allocates nothing.
// Linking this helper replaces the global operator new and delete.

namespace pl::test
{
long allocationCount();
} // namespace pl::test
