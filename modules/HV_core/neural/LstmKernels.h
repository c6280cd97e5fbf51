#pragma once

#include "Activations.h"
#include "LstmState.h"
#include "LstmWeights.h"
#include "SimdSupport.h"

namespace hv::neural
{
    /** A block of model steps: each sample is multiplied by its drive, fed through the LSTM layer
        and replaced by the dense layer's output. Audio thread: no allocation, no locks. */
    template <int H>
    using LstmKernel = void (*) (const LstmWeights<H>& weights,
                                 LstmState<H>& state,
                                 float* samples,
                                 const float* drive,
                                 int numSamples) noexcept;

    /** Finds the step kernel for a hidden size and activation order on a SIMD path.

        Kernels exist for the two models: 40 units with the full activations and 32 units with the
        lighter ones. A path the CPU lacks resolves to the best one it has.
    */
    class LstmKernels
    {
    public:
        template <int H, ActivationOrder order>
        static LstmKernel<H> get (SimdPath path) noexcept;
    };

    template <>
    LstmKernel<40> LstmKernels::get<40, ActivationOrder::full> (SimdPath path) noexcept;

    template <>
    LstmKernel<32> LstmKernels::get<32, ActivationOrder::lighter> (SimdPath path) noexcept;
} // namespace hv::neural
