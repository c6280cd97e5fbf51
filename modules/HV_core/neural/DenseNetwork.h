#pragma once

#include "DenseLayer.h"

namespace hv::neural
{
    /** The cabinet network: dense 2 -> 16, tanh, dense 16 -> 16, tanh, dense 16 -> 1.

        Stateless: one call maps the two inputs (the sample, then the engine's state) to one
        output. tanh is the full amplifier model's approximation, run four units at a time. A new
        network has all weights at zero and answers 0; DenseModelReader fills it.
    */
    class DenseNetwork
    {
    public:
        static constexpr int numInputs = 2;
        static constexpr int hiddenSize = 16;
        static constexpr int numOutputs = 1;

        using InputLayer = DenseLayer<numInputs, hiddenSize>;
        using HiddenLayer = DenseLayer<hiddenSize, hiddenSize>;
        using OutputLayer = DenseLayer<hiddenSize, numOutputs>;

        static_assert (hiddenSize % 4 == 0, "tanh runs on groups of four units");

        /** Audio thread: the network's output for the inputs (in0, in1). */
        float process (float in0, float in1) const noexcept;

        InputLayer& getInputLayer() noexcept { return inputLayer; }
        HiddenLayer& getHiddenLayer() noexcept { return hiddenLayer; }
        OutputLayer& getOutputLayer() noexcept { return outputLayer; }

        const InputLayer& getInputLayer() const noexcept { return inputLayer; }
        const HiddenLayer& getHiddenLayer() const noexcept { return hiddenLayer; }
        const OutputLayer& getOutputLayer() const noexcept { return outputLayer; }

    private:
        InputLayer inputLayer;
        HiddenLayer hiddenLayer;
        OutputLayer outputLayer;
    };
} // namespace hv::neural
