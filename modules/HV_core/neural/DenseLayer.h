#pragma once

#include <cstddef>

namespace hv::neural
{
    /** A fully connected layer with its sizes fixed at compile time: out = bias + in · kernel.

        The kernel holds one row per input and one column per output, as our model documents store
        it, so the inner loop runs along a row and vectorises. No activation: the network
        that owns the layer applies one. Weights start at zero.
    */
    template <int NumInputs, int NumOutputs>
    class DenseLayer
    {
    public:
        static_assert (NumInputs > 0 && NumOutputs > 0, "a layer needs inputs and outputs");

        static constexpr int numInputs = NumInputs;
        static constexpr int numOutputs = NumOutputs;

        void setWeight (int input, int output, float value) noexcept { kernel[input][output] = value; }
        float getWeight (int input, int output) const noexcept { return kernel[input][output]; }

        void setBias (int output, float value) noexcept { bias[output] = value; }
        float getBias (int output) const noexcept { return bias[output]; }

        /** Audio thread: numOutputs values into out from numInputs values of in. */
        void process (const float* in, float* out) const noexcept
        {
            // Sums in a local array, so the compiler needn't fear that out overlaps in or the weights.
            alignas (16) float sum[(std::size_t)NumOutputs];

            for (int j = 0; j < NumOutputs; ++j)
                sum[j] = bias[j];

            for (int i = 0; i < NumInputs; ++i)
            {
                const float x = in[i];
                const float* row = kernel[i];

                for (int j = 0; j < NumOutputs; ++j)
                    sum[j] += x * row[j];
            }

            for (int j = 0; j < NumOutputs; ++j)
                out[j] = sum[j];
        }

    private:
        alignas (16) float kernel[(std::size_t)NumInputs][(std::size_t)NumOutputs] {};
        alignas (16) float bias[(std::size_t)NumOutputs] {};
    };
} // namespace hv::neural
