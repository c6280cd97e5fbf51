#pragma once

// Declarations and plain data only: the kernel units include this with other code-generation
// flags, so nothing inline may be shared with them.

#include "SimdSupport.h"

namespace hv::neural
{
    class DenseNetwork;

    /** The dense network's weights laid out for the wide loop kernels.

        The hidden layer comes twice. By rows, one per input as the model stores it, for the kernels
        that keep the baseline's order of sums. By diagonals for the fused ones: diagonal r holds,
        for each unit j, the weight from unit j xor r; a kernel multiplies it by the activations
        permuted with j -> j xor r, which in-lane shuffles and half swaps make without index
        registers, and sums the sixteen products.
    */
    struct alignas (64) DenseLoopWeights
    {
        static constexpr int size = 16;

        float inputFromSample[size];
        float inputFromState[size];
        float inputBias[size];
        float hiddenRows[size][size];
        float hiddenDiagonals[size][size];
        float hiddenBias[size];
        float output[size];
        float outputBias;

        static DenseLoopWeights from (const DenseNetwork& network) noexcept;
    };

    /** The loop around the network, per sample x with state s and low-pass memory z:

            y = net (x, s),  v = s + ratio · y,  s = b0 · v + z,  z = b1 · v - a1 · s,
            x <- x + amount · (s - x)
    */
    struct DenseLoopSettings
    {
        float ratio, b0, b1, a1, amount;
    };

    struct DenseLoopState
    {
        float state, memory;
    };

    /** Audio thread: runs the loop over the samples in place. */
    using DenseLoopKernel = void (*) (const DenseLoopWeights& weights,
                                      const DenseLoopSettings& settings,
                                      DenseLoopState& state,
                                      float* samples,
                                      int numSamples) noexcept;

    /** How a wide kernel rounds.

        fused: multiply-adds fused and sums taken as trees, for the shortest chain per sample. Its
        output differs from the baseline path's by float rounding noise, about 1e-7 in absolute
        terms whatever the level.

        baseline: the baseline path's operations in its order, so the same bits, at a longer chain.
    */
    enum class DenseLoopArithmetic
    {
        fused,
        baseline,
    };

    /** The wide loop kernels. The baseline path has none: its callers run DenseNetwork::process
        one sample at a time. */
    class DenseNetworkKernels
    {
    public:
        static constexpr SimdPath highestPath = SimdPath::avx512;

        /** The kernel for the path (resolved to what the CPU runs), or null for the baseline path. */
        static DenseLoopKernel get (SimdPath path, DenseLoopArithmetic arithmetic) noexcept;
    };

    // The entry points of the kernel units, built with their own code-generation flags.
    namespace avx2
    {
        void runDenseLoop (const DenseLoopWeights&, const DenseLoopSettings&, DenseLoopState&, float*, int) noexcept;
        void
        runDenseLoopExact (const DenseLoopWeights&, const DenseLoopSettings&, DenseLoopState&, float*, int) noexcept;
    } // namespace avx2

    namespace avx512
    {
        void runDenseLoop (const DenseLoopWeights&, const DenseLoopSettings&, DenseLoopState&, float*, int) noexcept;
        void
        runDenseLoopExact (const DenseLoopWeights&, const DenseLoopSettings&, DenseLoopState&, float*, int) noexcept;
    } // namespace avx512
} // namespace hv::neural
