#pragma once

#include <cstddef>
#include <cstdint>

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

    /** The most heap this thread held at once, beyond what it held when the scope began, while alive:
        what it allocated less what it freed, by the sizes the allocator gave. The same way; 0 in
        sanitizer builds. */
    class ScopedHeapPeak
    {
    public:
        ScopedHeapPeak();
        ~ScopedHeapPeak();

        std::int64_t peak() const noexcept;

    private:
        std::int64_t startHeld = 0;
    };
} // namespace testing_support
