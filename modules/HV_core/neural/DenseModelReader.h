#pragma once

#include "DenseNetwork.h"

#include <cstddef>
#include <string>

namespace hv::neural
{
    /** Reads a dense model document into a DenseNetwork.

        The document is a JSON object: "in_shape" [null, 2] and "layers", three objects with
        "type" "dense", "activation" ("tanh", "tanh", then ""), "shape" [null, outputs] and
        "weights" [kernel, bias], the kernel as one row per layer input.

        Every layer is checked for its type, activation and sizes, and every weight for being a
        number within the float range, before anything is handed back: a caller gets a whole
        network or none. Nothing throws out; a failure comes back as one line saying what is
        wrong. Not for the audio thread.
    */
    class DenseModelReader
    {
    public:
        /** Fills network from the document's text. On failure returns false, leaves network as it
            was and describes the problem in one line. */
        static bool read (const char* text, std::size_t numBytes, DenseNetwork& network, std::string& problem) noexcept;
    };
} // namespace hv::neural
