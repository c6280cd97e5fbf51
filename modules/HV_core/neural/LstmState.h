#pragma once

#include <cstddef>

namespace hv::neural
{
    /** The recurrent state of an LSTM layer with H hidden units: all zero is the reset state. */
    template <int H>
    struct LstmState
    {
        alignas (64) float hidden[static_cast<std::size_t> (H)];
        alignas (64) float cell[static_cast<std::size_t> (H)];
    };
} // namespace hv::neural
