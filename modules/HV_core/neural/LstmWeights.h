#pragma once

#include <cstddef>

namespace hv::neural
{
    /** The weights of an LSTM layer with one input and H hidden units and of the dense layer H -> 1
        behind it, packed for the step kernels.

        Units go in groups of eight; within a group the four gates (i, f, g, o) lie side by side, so
        one pass over the hidden state with eight-wide multiply-adds yields all four gates of eight
        units at once. The four-wide kernels read each eight-wide run as two halves.
    */
    template <int H>
    struct LstmWeights
    {
        static_assert (H > 0 && H % 8 == 0, "hidden size must be a multiple of 8");

        static constexpr int unitsPerGroup = 8;
        static constexpr int numGroups = H / unitsPerGroup;
        static constexpr int numGates = 4;
        static constexpr auto h = static_cast<std::size_t> (H);
        static constexpr auto groups = static_cast<std::size_t> (numGroups);

        // recurrent[group][k][gate][lane]: from hidden unit k to unit group * 8 + lane.
        alignas (64) float recurrent[groups][h][numGates][unitsPerGroup];
        // input[group][gate][lane] and the sum of both biases in the same layout.
        alignas (64) float input[groups][numGates][unitsPerGroup];
        alignas (64) float bias[groups][numGates][unitsPerGroup];

        alignas (64) float dense[h];
        float denseBias;
    };
} // namespace hv::neural
