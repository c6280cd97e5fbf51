#pragma once

#include <cstddef>

namespace hv::neural
{
    /** The weights of an LSTM layer with one input and H hidden units and of the dense layer H -> 1
        behind it, packed for the step kernels.

        Units go in groups of eight; within a group the four gates (i, f, g, o) lie side by side, so
        one pass over the hidden state with eight-wide multiply-adds yields all four gates of eight
        units at once. The four-wide kernels read each eight-wide run as two halves.

        The sixteen-wide kernels read the units of whole groups of sixteen from a second copy laid
        out the same way sixteen units wide; units left over (eight, at 40) come from the first.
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

        static constexpr int unitsPerWideGroup = 16;
        static constexpr int numWideGroups = H / unitsPerWideGroup;
        static constexpr auto wideGroups = static_cast<std::size_t> (numWideGroups > 0 ? numWideGroups : 1);

        // wideRecurrent[group][k][gate][lane]: from hidden unit k to unit group * 16 + lane.
        alignas (64) float wideRecurrent[wideGroups][h][numGates][unitsPerWideGroup];
        alignas (64) float wideInput[wideGroups][numGates][unitsPerWideGroup];
        alignas (64) float wideBias[wideGroups][numGates][unitsPerWideGroup];

        alignas (64) float dense[h];
        float denseBias;
    };
} // namespace hv::neural
