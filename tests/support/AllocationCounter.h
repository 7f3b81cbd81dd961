#pragma once

// Counts heap allocations, through the global operator new and through
// malloc, calloc and realloc, to prove that audio-thread code allocates
// nothing. Linking this replaces the program's operator new and delete with
// counting versions and wraps the C allocation functions.

#include <cstdint>

namespace pl::test
{

std::int64_t allocationsSoFar() noexcept;

// Allocations made by the calling thread so far, whatever other threads do.
std::int64_t allocationsOnThisThread() noexcept;

// Allocations made since construction.
class AllocationCounter
{
public:
    AllocationCounter() noexcept : start(allocationsSoFar()) {}
    std::int64_t count() const noexcept { return allocationsSoFar() - start; }

private:
    std::int64_t start;
};

} // namespace pl::test
