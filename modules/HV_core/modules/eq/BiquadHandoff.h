#pragma once

#include "Biquad.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace hv
{
    /** Hands biquad coefficients from one writing thread to one reading (audio) thread.

        A sequence lock: the writer makes the counter odd, stores the five numbers and makes it even
        again; the reader keeps a copy only when the counter was even and unchanged around its read.
        Neither side waits, allocates or frees. A reader that meets a write in progress simply takes
        the set at its next try, and the writer may publish as often as it likes: the reader always
        ends up with the latest complete set.
    */
    class BiquadHandoff
    {
    public:
        BiquadHandoff() { publish ({}); }

        /** Writer: makes a new set current. One writer at a time. */
        void publish (const Biquad::Coefficients& c) noexcept
        {
            const auto s = sequence.load (std::memory_order_relaxed);
            sequence.store (s + 1, std::memory_order_relaxed);

            // Release stores: the odd counter can't be seen after any of the new numbers.
            values[0].store (c.b0, std::memory_order_release);
            values[1].store (c.b1, std::memory_order_release);
            values[2].store (c.b2, std::memory_order_release);
            values[3].store (c.a1, std::memory_order_release);
            values[4].store (c.a2, std::memory_order_release);

            sequence.store (s + 2, std::memory_order_release);
        }

        /** Reader, wait-free: true and the set in result when a set not taken before is complete. */
        bool take (Biquad::Coefficients& result) noexcept
        {
            const auto before = sequence.load (std::memory_order_acquire);

            if (before == taken || (before & 1u) != 0)
                return false;

            // Acquire loads: the second look at the counter can't move before any of them, and a
            // number from a newer write brings that write's odd counter with it.
            const Biquad::Coefficients c { values[0].load (std::memory_order_acquire),
                                           values[1].load (std::memory_order_acquire),
                                           values[2].load (std::memory_order_acquire),
                                           values[3].load (std::memory_order_acquire),
                                           values[4].load (std::memory_order_acquire) };

            if (sequence.load (std::memory_order_relaxed) != before)
                return false;

            taken = before;
            result = c;
            return true;
        }

        /** Reader, while no write runs: the next take returns the current set even if taken before. */
        void forgetTaken() noexcept { taken = 1u; }

    private:
        std::atomic<std::uint32_t> sequence { 0 };
        std::array<std::atomic<double>, 5> values {};

        // Reader's own: the even counter value of the set it holds; odd means none.
        std::uint32_t taken = 1u;

        static_assert (std::atomic<double>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free);
    };
} // namespace hv
