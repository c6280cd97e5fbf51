#pragma once

#include "LstmWeightSet.h"

#include <cstddef>
#include <string>

namespace hv::neural
{
    /** Reads an LSTM model document: a JSON object whose "state_dict" holds the six arrays of a
        one-layer LSTM with its dense output layer, in the names and shapes PyTorch gives them.

        Every array is checked for its shape, for numbers and for the float range before anything
        is handed back, so a caller either gets a whole weight set or none. Nothing throws out:
        a failure comes back as one line saying what is wrong. Not for the audio thread.
    */
    class LstmModelReader
    {
    public:
        static constexpr const char* inputWeightsPointer = "/state_dict/rec.weight_ih_l0";
        static constexpr const char* recurrentWeightsPointer = "/state_dict/rec.weight_hh_l0";
        static constexpr const char* inputBiasPointer = "/state_dict/rec.bias_ih_l0";
        static constexpr const char* recurrentBiasPointer = "/state_dict/rec.bias_hh_l0";
        static constexpr const char* denseWeightsPointer = "/state_dict/lin.weight";
        static constexpr const char* denseBiasPointer = "/state_dict/lin.bias";

        /** Fills weights from the document's text for a layer of hiddenSize units. On failure
            returns false, leaves weights as they were and describes the problem in one line. */
        static bool read (const char* text,
                          std::size_t numBytes,
                          int hiddenSize,
                          LstmWeightSet& weights,
                          std::string& problem) noexcept;
    };
} // namespace hv::neural
