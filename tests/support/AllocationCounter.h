#pragma once

// Counts heap allocations made through the global operator new, to prove
// that audio-thread code allocates nothing. Linking this replaces the
// program's operator new and delete with counting versions.

#include <cstdint>

namespace pl::test
{

std::int64_t allocationsSoFar() noexcept;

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
