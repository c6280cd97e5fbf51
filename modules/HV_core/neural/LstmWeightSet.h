#pragma once

#include <vector>

namespace hv::neural
{
    /** The weights of an LSTM layer (one input, hiddenSize units) and its dense layer to one output,
        unpacked, in the row order of the model documents: row gate * hiddenSize + unit, gates i, f,
        g, o. LstmModel packs them for its kernels. */
    struct LstmWeightSet
    {
        int hiddenSize = 0;

        std::vector<float> input;     // 4H: weight from the input to each row
        std::vector<float> recurrent; // 4H x H, row-major: [row * H + k] is the weight from unit k
        std::vector<float> bias;      // 4H: input and recurrent biases summed
        std::vector<float> dense;     // H
        float denseBias = 0.0f;
    };
} // namespace hv::neural
