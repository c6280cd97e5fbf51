#include "DenseNetworkKernels.h"

#include "DenseNetwork.h"

namespace hv::neural
{
    static_assert (DenseLoopWeights::size == DenseNetwork::hiddenSize);
    static_assert (DenseNetwork::numInputs == 2 && DenseNetwork::numOutputs == 1);

    DenseLoopWeights DenseLoopWeights::from (const DenseNetwork& network) noexcept
    {
        DenseLoopWeights w {};

        const auto& input = network.getInputLayer();
        const auto& hidden = network.getHiddenLayer();
        const auto& output = network.getOutputLayer();

        for (int j = 0; j < size; ++j)
        {
            w.inputFromSample[j] = input.getWeight (0, j);
            w.inputFromState[j] = input.getWeight (1, j);
            w.inputBias[j] = input.getBias (j);
            w.hiddenBias[j] = hidden.getBias (j);
            w.output[j] = output.getWeight (j, 0);

            for (int r = 0; r < size; ++r)
            {
                w.hiddenRows[r][j] = hidden.getWeight (r, j);
                w.hiddenDiagonals[r][j] = hidden.getWeight (j ^ r, j);
            }
        }

        w.outputBias = output.getBias (0);
        return w;
    }

    DenseLoopKernel DenseNetworkKernels::get (SimdPath path, DenseLoopArithmetic arithmetic) noexcept
    {
        const auto baseline = arithmetic == DenseLoopArithmetic::baseline;

        switch (SimdSupport::resolve (path, highestPath))
        {
            case SimdPath::avx512:
                return baseline ? avx512::runDenseLoopExact : avx512::runDenseLoop;
            case SimdPath::avx2:
                return baseline ? avx2::runDenseLoopExact : avx2::runDenseLoop;
            case SimdPath::sse:
                break;
        }
        return nullptr;
    }
} // namespace hv::neural
