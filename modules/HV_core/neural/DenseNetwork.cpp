#include "DenseNetwork.h"

#include "ActivationsSse.h"

namespace hv::neural
{
    namespace
    {
        template <int size>
        void applyTanh (float* values) noexcept
        {
            for (int i = 0; i < size; i += 4)
                _mm_store_ps (values + i, sse::tanh<ActivationOrder::full> (_mm_load_ps (values + i)));
        }
    } // namespace

    float DenseNetwork::process (float in0, float in1) const noexcept
    {
        alignas (16) const float input[numInputs] = { in0, in1 };
        alignas (16) float first[hiddenSize];
        alignas (16) float second[hiddenSize];
        float output[numOutputs];

        inputLayer.process (input, first);
        applyTanh<hiddenSize> (first);

        hiddenLayer.process (first, second);
        applyTanh<hiddenSize> (second);

        outputLayer.process (second, output);
        return output[0];
    }
} // namespace hv::neural
