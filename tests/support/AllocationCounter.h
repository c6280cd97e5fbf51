#pragma once

#include <cstddef>

/** Counts heap allocations made on the calling thread while a ScopedAllocationCount is alive.
    In sanitizer builds nothing is hooked and every count reads 0.

    It hooks the C allocator (malloc, calloc, realloc and the aligned forms), which both operator new
    and JUCE's HeapBlock use, so buffers that grow are seen as well as objects that are created. */
namespace testing_support
{
    class ScopedAllocationCount
    {
    public:
        ScopedAllocationCount();
        ~ScopedAllocationCount();

        std::size_t count() const noexcept;

    private:
        std::size_t startCount;
    };

    /** Counts frees made on the calling thread while alive, the same way. */
    class ScopedFreeCount
    {
    public:
        ScopedFreeCount();
        ~ScopedFreeCount();

        std::size_t count() const noexcept;

    private:
        std::size_t startCount;
    };
} // namespace testing_support
