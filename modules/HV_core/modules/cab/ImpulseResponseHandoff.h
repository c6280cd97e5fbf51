#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

/** The samples of a response and the rate they were recorded at. */
struct ImpulseResponseCopy
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Hands owned copies of something (by default an impulse response) from one producing thread
    to one consuming thread.

    A latest-value triple buffer: the producer fills its spare slot and swaps it in with one
    atomic exchange; the consumer swaps out the newest copy the same way and may move its samples
    away. The consumer never waits, allocates or frees: a copy it never took comes back to the
    producer, which frees it in publish(); one it took holds only what it didn't move away.
*/
template <typename CopyType>
class LatestCopyHandoff
{
public:
    /** What the consumer receives. */
    using Copy = CopyType;

    LatestCopyHandoff() = default;

    //==============================================================================
    /** Producer: makes copy the newest one. A copy still waiting is freed here. */
    void publish (Copy&& copy)
    {
        slots[(size_t)back] = std::move (copy);

        const auto previous = middle.exchange ((std::uint8_t) (back | freshBit), std::memory_order_acq_rel);
        back = previous & indexMask;

        if ((previous & freshBit) != 0)
            slots[(size_t)back] = Copy();
    }

    /** Producer, wait-free and without freeing anything: swaps copy into the spare slot and makes
        it the newest. copy receives what the spare slot held (a copy never taken, or what the
        consumer left behind), for the caller to free where freeing is allowed. */
    void publishBySwap (Copy& copy) noexcept
    {
        std::swap (slots[(size_t)back], copy);

        const auto previous = middle.exchange ((std::uint8_t) (back | freshBit), std::memory_order_acq_rel);
        back = previous & indexMask;
    }

    /** Producer: true while a published copy waits to be taken. */
    bool hasWaitingCopy() const noexcept { return (middle.load (std::memory_order_acquire) & freshBit) != 0; }

    //==============================================================================
    /** Consumer, wait-free: when a copy waits, calls use (Copy&) with it and returns true. */
    template <typename Use>
    bool take (Use&& use) noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshBit) == 0)
            return false;

        front = middle.exchange ((std::uint8_t)front, std::memory_order_acq_rel) & indexMask;
        use (slots[(size_t)front]);
        return true;
    }

private:
    static constexpr std::uint8_t indexMask = 3;
    static constexpr std::uint8_t freshBit = 4;

    // Each slot belongs to exactly one of: the producer (back), the consumer (front) or the
    // exchange (middle); only the atomic exchange moves a slot from one owner to another.
    std::array<Copy, 3> slots;
    std::uint8_t back = 0;
    std::uint8_t front = 2;
    std::atomic<std::uint8_t> middle { 1 };

    JUCE_DECLARE_NON_COPYABLE (LatestCopyHandoff)
};

using ImpulseResponseHandoff = LatestCopyHandoff<ImpulseResponseCopy>;
