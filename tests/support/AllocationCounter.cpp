/*
 * Counts heap allocations by replacing the global operator new and delete and by receiving the C
 * allocation calls that the linker redirects to the __wrap_ functions. Allocating paths pass
 * through count(), which raises a process-wide total and a per-thread one, and then fetch memory
 * through the __real_ functions. The operators call those directly, so one new is counted once,
 * not again as a malloc. Freeing is not counted.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The framework allocates with malloc, calloc and realloc as often as with
// operator new (a MidiMessage longer than eight bytes, an Array that grows,
// every HeapBlock), so both are counted. The C functions are reached through
// the linker's --wrap (see tests/CMakeLists.txt), which sends every call to
// them from the program's own objects and static libraries here.
extern "C"
{
    void* __real_malloc(std::size_t size);
    void* __real_calloc(std::size_t count, std::size_t size);
    void* __real_realloc(void* p, std::size_t size);
    void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
    int __real_posix_memalign(void** p, std::size_t alignment, std::size_t size);
}

namespace
{
std::atomic<std::int64_t> allocations{0};
// Needs no atomic, since each thread touches only its own copy. It runs from the thread's start,
// so callers compare two readings taken on the same thread.
thread_local std::int64_t allocationsHere = 0;

void count() noexcept
{
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++allocationsHere;
}

void* allocate(std::size_t size)
{
    count();
    // malloc(0) may return null, which would look like failure here, so an empty request asks for
    // one byte.
    if (void* p = __real_malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    count();
    const auto alignment = (std::size_t)align;
    // aligned_alloc wants a size that is a multiple of the alignment: 40 bytes at 32 become 71 /
    // 32 * 32 = 64. Zero stays zero and is replaced by one whole alignment unit below.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (void* p = __real_aligned_alloc(alignment, rounded != 0 ? rounded : alignment)) return p;
    throw std::bad_alloc();
}
} // namespace

std::int64_t pl::test::allocationsSoFar() noexcept
{
    return allocations.load(std::memory_order_relaxed);
}

std::int64_t pl::test::allocationsOnThisThread() noexcept
{
    return allocationsHere;
}

extern "C"
{
    void* __wrap_malloc(std::size_t size)
    {
        count();
        return __real_malloc(size);
    }
    void* __wrap_calloc(std::size_t n, std::size_t size)
    {
        count();
        return __real_calloc(n, size);
    }
    void* __wrap_realloc(void* p, std::size_t size)
    {
        // Counted on every call, even when the block shrinks or stays in place.
        count();
        return __real_realloc(p, size);
    }
    void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size)
    {
        count();
        return __real_aligned_alloc(alignment, size);
    }
    int __wrap_posix_memalign(void** p, std::size_t alignment, std::size_t size)
    {
        count();
        return __real_posix_memalign(p, alignment, size);
    }
}

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Doesn't go through allocate(), because this form must report failure as null instead of
    // throwing.
    count();
    return __real_malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    count();
    return __real_malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return allocateAligned(size, align);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    // Memory from aligned_alloc is released by plain free, so the alignment isn't needed here.
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
