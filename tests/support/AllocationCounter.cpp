#include "AllocationCounter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

namespace
{
    // Per thread, so that the framework's timer and writer threads don't disturb a count. Plain
    // thread-locals in the executable need no allocation to reach.
    thread_local int countingScopes = 0;
    thread_local std::size_t allocations = 0;
    thread_local int freeCountingScopes = 0;
    thread_local std::size_t frees = 0;

    // Bytes held, and the most held, while a ScopedHeapPeak is alive: what this thread allocated less
    // what it freed, by the sizes the allocator gave.
    thread_local int peakScopes = 0;
    thread_local std::int64_t heldBytes = 0;
    thread_local std::int64_t peakBytes = 0;

    [[maybe_unused]] void noteAllocation() noexcept
    {
        if (countingScopes > 0)
            ++allocations;
    }

    [[maybe_unused]] void* noteHeld (void* p) noexcept
    {
        if (peakScopes > 0 && p != nullptr)
        {
            heldBytes += (std::int64_t)malloc_usable_size (p);
            peakBytes = heldBytes > peakBytes ? heldBytes : peakBytes;
        }
        return p;
    }

    [[maybe_unused]] void noteReleased (void* p) noexcept
    {
        if (peakScopes > 0 && p != nullptr)
            heldBytes -= (std::int64_t)malloc_usable_size (p);
    }
} // namespace

// The sanitizers bring their own allocators, which these replacements would fight: in sanitizer
// builds nothing is hooked and every count reads 0 (those builds check memory, not allocations).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// glibc's own entry points, so the replacements below can forward to the real allocator.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

extern "C" void free (void* p) noexcept
{
    if (p != nullptr && freeCountingScopes > 0)
        ++frees;
    noteReleased (p);
    __libc_free (p);
}

extern "C" void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return noteHeld (__libc_malloc (size));
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return noteHeld (__libc_calloc (count, size));
}

extern "C" void* realloc (void* p, std::size_t size) noexcept
{
    noteAllocation();
    noteReleased (p);
    return noteHeld (__libc_realloc (p, size));
}

extern "C" void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return noteHeld (__libc_memalign (alignment, size));
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return noteHeld (__libc_memalign (alignment, size));
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = noteHeld (p);
    return 0;
}

#endif

namespace testing_support
{
    ScopedAllocationCount::ScopedAllocationCount()
        : startCount (allocations)
    {
        ++countingScopes;
    }

    ScopedAllocationCount::~ScopedAllocationCount()
    {
        --countingScopes;
    }

    std::size_t ScopedAllocationCount::count() const noexcept
    {
        return allocations - startCount;
    }

    ScopedFreeCount::ScopedFreeCount()
        : startCount (frees)
    {
        ++freeCountingScopes;
    }

    ScopedFreeCount::~ScopedFreeCount()
    {
        --freeCountingScopes;
    }

    std::size_t ScopedFreeCount::count() const noexcept
    {
        return frees - startCount;
    }

    ScopedHeapPeak::ScopedHeapPeak()
    {
        if (peakScopes++ == 0)
            heldBytes = peakBytes = 0;
        startHeld = heldBytes;
    }

    ScopedHeapPeak::~ScopedHeapPeak()
    {
        --peakScopes;
    }

    std::int64_t ScopedHeapPeak::peak() const noexcept
    {
        return peakBytes - startHeld;
    }
} // namespace testing_support
