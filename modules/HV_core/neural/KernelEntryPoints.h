#pragma once

// The functions each kernel translation unit exports. Declarations only: the AVX2 and AVX-512 units
// are built with other code-generation flags, so nothing inline may be shared with them.

#include "LstmKernels.h"

namespace hv::neural
{
    namespace sse
    {
        void sigmoidFull (const float* in, float* out, int num) noexcept;
        void sigmoidLighter (const float* in, float* out, int num) noexcept;
        void tanhFull (const float* in, float* out, int num) noexcept;
        void tanhLighter (const float* in, float* out, int num) noexcept;

        void processFull40 (const LstmWeights<40>&, LstmState<40>&, float*, const float*, int) noexcept;
        void processLighter32 (const LstmWeights<32>&, LstmState<32>&, float*, const float*, int) noexcept;
    } // namespace sse

    namespace avx2
    {
        void sigmoidFull (const float* in, float* out, int num) noexcept;
        void sigmoidLighter (const float* in, float* out, int num) noexcept;
        void tanhFull (const float* in, float* out, int num) noexcept;
        void tanhLighter (const float* in, float* out, int num) noexcept;

        void processFull40 (const LstmWeights<40>&, LstmState<40>&, float*, const float*, int) noexcept;
        void processLighter32 (const LstmWeights<32>&, LstmState<32>&, float*, const float*, int) noexcept;
    } // namespace avx2

    namespace avx512
    {
        void sigmoidFull (const float* in, float* out, int num) noexcept;
        void sigmoidLighter (const float* in, float* out, int num) noexcept;
        void tanhFull (const float* in, float* out, int num) noexcept;
        void tanhLighter (const float* in, float* out, int num) noexcept;

        void processFull40 (const LstmWeights<40>&, LstmState<40>&, float*, const float*, int) noexcept;
        void processLighter32 (const LstmWeights<32>&, LstmState<32>&, float*, const float*, int) noexcept;
    } // namespace avx512
} // namespace hv::neural
