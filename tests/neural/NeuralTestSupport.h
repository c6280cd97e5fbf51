#pragma once

#include "neural/Activations.h"
#include "neural/LstmWeightSet.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace neural_testing
{
    /** A model of the given size with random weights from a fixed seed, small enough that the
        network forgets its past (as trained amplifier models do). */
    hv::neural::LstmWeightSet makeRandomWeights (int hiddenSize, unsigned seed);

    /** The weights as a model document, in the layout PyTorch exports; the summed bias is split
        between its two arrays. */
    nlohmann::json makeDocument (const hv::neural::LstmWeightSet& weights);

    std::string makeDocumentText (const hv::neural::LstmWeightSet& weights);

    /** The model step written out plainly from the unpacked weights, with the scalar reference
        activations: the oracle for the packed SIMD kernels. */
    class ReferenceLstm
    {
    public:
        ReferenceLstm (hv::neural::LstmWeightSet weights, hv::neural::ActivationOrder order);

        float step (float input);
        void reset();

    private:
        hv::neural::LstmWeightSet w;
        hv::neural::ActivationOrder order;
        std::vector<float> hidden, cell, preActivation;
    };

    /** A test signal at 96 kHz that drives the gates well into saturation: a rising sweep whose
        level grows to the given peak. */
    std::vector<float> makeSweep (int numSamples, float peak);
} // namespace neural_testing
