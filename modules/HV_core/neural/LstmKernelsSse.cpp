// The four-wide kernels for any x86-64 CPU (SSE2 only, no fused multiply-add).

#include "ActivationsSse.h"
#include "KernelEntryPoints.h"

namespace hv::neural::sse
{
    namespace
    {
        constexpr int numGates = 4;

        inline float horizontalSum (__m128 v) noexcept
        {
            v = _mm_add_ps (v, _mm_movehl_ps (v, v));
            v = _mm_add_ss (v, _mm_shuffle_ps (v, v, 1));
            return _mm_cvtss_f32 (v);
        }

        // One group of eight units per pass: its four gates in two halves are eight accumulators,
        // as many as the sixteen registers hold beside the operands.
        template <int H, ActivationOrder order, int group>
        inline void runGroup (const LstmWeights<H>& w,
                              float* cell,
                              const float* hiddenIn,
                              float* hiddenOut,
                              __m128 input,
                              __m128& denseSum) noexcept
        {
            __m128 acc[numGates][2];

            for (int gate = 0; gate < numGates; ++gate)
                for (int half = 0; half < 2; ++half)
                    acc[gate][half] = _mm_add_ps (_mm_mul_ps (_mm_load_ps (w.input[group][gate] + 4 * half), input),
                                                  _mm_load_ps (w.bias[group][gate] + 4 * half));

#pragma GCC unroll 4
            for (int k = 0; k < H; ++k)
            {
                const __m128 h = _mm_load1_ps (hiddenIn + k);

                for (int gate = 0; gate < numGates; ++gate)
                    for (int half = 0; half < 2; ++half)
                        acc[gate][half] = _mm_add_ps (
                            _mm_mul_ps (_mm_load_ps (w.recurrent[group][k][gate] + 4 * half), h), acc[gate][half]);
            }

            for (int half = 0; half < 2; ++half)
            {
                const int offset = group * 8 + half * 4;
                const __m128 i = sigmoidOfExponent<order> (acc[0][half]);
                const __m128 f = sigmoidOfExponent<order> (acc[1][half]);
                const __m128 candidate = tanh<order> (acc[2][half]);
                const __m128 o = sigmoidOfExponent<order> (acc[3][half]);

                const __m128 c = _mm_add_ps (_mm_mul_ps (f, _mm_load_ps (cell + offset)), _mm_mul_ps (i, candidate));
                _mm_store_ps (cell + offset, c);

                const __m128 h = _mm_mul_ps (o, tanh<order> (c));
                _mm_store_ps (hiddenOut + offset, h);
                denseSum = _mm_add_ps (_mm_mul_ps (_mm_load_ps (w.dense + offset), h), denseSum);
            }
        }

        template <int H, ActivationOrder order, int group>
        inline void runGroups (const LstmWeights<H>& w,
                               float* cell,
                               const float* hiddenIn,
                               float* hiddenOut,
                               __m128 input,
                               __m128& denseSum) noexcept
        {
            if constexpr (group < LstmWeights<H>::numGroups)
            {
                runGroup<H, order, group> (w, cell, hiddenIn, hiddenOut, input, denseSum);
                runGroups<H, order, group + 1> (w, cell, hiddenIn, hiddenOut, input, denseSum);
            }
        }

        template <int H, ActivationOrder order>
        void
        process (const LstmWeights<H>& w, LstmState<H>& state, float* samples, const float* drive, int num) noexcept
        {
            // The new hidden vector goes to the other buffer: every unit needs all of the old one.
            alignas (16) float hiddenA[static_cast<std::size_t> (H)];
            alignas (16) float hiddenB[static_cast<std::size_t> (H)];

            for (int j = 0; j < H; j += 4)
                _mm_store_ps (hiddenA + j, _mm_load_ps (state.hidden + j));

            float* hiddenIn = hiddenA;
            float* hiddenOut = hiddenB;

            for (int n = 0; n < num; ++n)
            {
                const __m128 input = _mm_set1_ps (samples[n] * drive[n]);
                __m128 denseSum = _mm_setzero_ps();

                runGroups<H, order, 0> (w, state.cell, hiddenIn, hiddenOut, input, denseSum);

                samples[n] = w.denseBias + horizontalSum (denseSum);

                float* const previous = hiddenIn;
                hiddenIn = hiddenOut;
                hiddenOut = previous;
            }

            for (int j = 0; j < H; j += 4)
                _mm_store_ps (state.hidden + j, _mm_load_ps (hiddenIn + j));
        }

        template <__m128 (*function) (__m128) noexcept>
        void applyToArray (const float* in, float* out, int num) noexcept
        {
            int n = 0;
            for (; n + 4 <= num; n += 4)
                _mm_storeu_ps (out + n, function (_mm_loadu_ps (in + n)));

            if (n < num)
            {
                alignas (16) float tail[4] = {};
                for (int j = 0; j < num - n; ++j)
                    tail[j] = in[n + j];
                _mm_store_ps (tail, function (_mm_load_ps (tail)));
                for (int j = 0; j < num - n; ++j)
                    out[n + j] = tail[j];
            }
        }
    } // namespace

    void sigmoidFull (const float* in, float* out, int num) noexcept
    {
        applyToArray<sigmoid<ActivationOrder::full>> (in, out, num);
    }

    void sigmoidLighter (const float* in, float* out, int num) noexcept
    {
        applyToArray<sigmoid<ActivationOrder::lighter>> (in, out, num);
    }

    void tanhFull (const float* in, float* out, int num) noexcept
    {
        applyToArray<tanh<ActivationOrder::full>> (in, out, num);
    }

    void tanhLighter (const float* in, float* out, int num) noexcept
    {
        applyToArray<tanh<ActivationOrder::lighter>> (in, out, num);
    }

    void
    processFull40 (const LstmWeights<40>& w, LstmState<40>& state, float* samples, const float* drive, int num) noexcept
    {
        process<40, ActivationOrder::full> (w, state, samples, drive, num);
    }

    void processLighter32 (
        const LstmWeights<32>& w, LstmState<32>& state, float* samples, const float* drive, int num) noexcept
    {
        process<32, ActivationOrder::lighter> (w, state, samples, drive, num);
    }
} // namespace hv::neural::sse
