// The eight-wide kernels. This unit alone is compiled with -mavx2 -mfma and is only called after
// the CPU has reported both; it must not define anything with external linkage other than its
// entry points, nor call inline library code, or the linker could hand AVX2 code to callers on
// older CPUs.

#include "ActivationsAvx2.h"
#include "KernelEntryPoints.h"

namespace hv::neural::avx2
{
    namespace
    {
        constexpr int numGates = 4;

        // Groups of eight units per pass over the hidden state: three groups keep twelve
        // accumulators in flight, enough to cover the multiply-add latency without spilling.
        constexpr int groupsInPass (int remaining) noexcept
        {
            return remaining >= 3 ? 3 : remaining;
        }

        inline float horizontalSum (__m256 v) noexcept
        {
            __m128 s = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
            s = _mm_add_ps (s, _mm_movehl_ps (s, s));
            s = _mm_add_ss (s, _mm_movehdup_ps (s));
            return _mm_cvtss_f32 (s);
        }

        template <int H, ActivationOrder order, int firstGroup, int numGroups>
        inline void runPass (const LstmWeights<H>& w,
                             float* cell,
                             const float* hiddenIn,
                             float* hiddenOut,
                             __m256 input,
                             __m256& denseSum) noexcept
        {
            // A lone group sums the two halves of the hidden state separately, so that it too has
            // eight chains of multiply-adds in flight.
            constexpr int numSplits = numGroups == 1 ? 2 : 1;
            constexpr int span = H / numSplits;
            static_assert (H % numSplits == 0);

            __m256 acc[static_cast<std::size_t> (numSplits)][static_cast<std::size_t> (numGroups)][numGates];

            for (int g = 0; g < numGroups; ++g)
            {
                for (int gate = 0; gate < numGates; ++gate)
                {
                    acc[0][g][gate] = _mm256_fmadd_ps (_mm256_load_ps (w.input[firstGroup + g][gate]),
                                                       input,
                                                       _mm256_load_ps (w.bias[firstGroup + g][gate]));
                    for (int split = 1; split < numSplits; ++split)
                        acc[split][g][gate] = _mm256_setzero_ps();
                }
            }

#pragma GCC unroll 4
            for (int k = 0; k < span; ++k)
            {
                for (int split = 0; split < numSplits; ++split)
                {
                    const int from = k + split * span;
                    const __m256 h = _mm256_broadcast_ss (hiddenIn + from);

                    for (int g = 0; g < numGroups; ++g)
                        for (int gate = 0; gate < numGates; ++gate)
                            acc[split][g][gate] = _mm256_fmadd_ps (
                                _mm256_load_ps (w.recurrent[firstGroup + g][from][gate]), h, acc[split][g][gate]);
                }
            }

            for (int split = 1; split < numSplits; ++split)
                for (int g = 0; g < numGroups; ++g)
                    for (int gate = 0; gate < numGates; ++gate)
                        acc[0][g][gate] = _mm256_add_ps (acc[0][g][gate], acc[split][g][gate]);

            for (int g = 0; g < numGroups; ++g)
            {
                const int offset = (firstGroup + g) * 8;
                const __m256 i = sigmoidOfExponent<order> (acc[0][g][0]);
                const __m256 f = sigmoidOfExponent<order> (acc[0][g][1]);
                const __m256 candidate = tanh<order> (acc[0][g][2]);
                const __m256 o = sigmoidOfExponent<order> (acc[0][g][3]);

                const __m256 c = _mm256_fmadd_ps (f, _mm256_load_ps (cell + offset), _mm256_mul_ps (i, candidate));
                _mm256_store_ps (cell + offset, c);

                const __m256 h = _mm256_mul_ps (o, tanh<order> (c));
                _mm256_store_ps (hiddenOut + offset, h);
                denseSum = _mm256_fmadd_ps (_mm256_load_ps (w.dense + offset), h, denseSum);
            }
        }

        template <int H, ActivationOrder order, int firstGroup>
        inline void runPasses (const LstmWeights<H>& w,
                               float* cell,
                               const float* hiddenIn,
                               float* hiddenOut,
                               __m256 input,
                               __m256& denseSum) noexcept
        {
            constexpr int totalGroups = LstmWeights<H>::numGroups;

            if constexpr (firstGroup < totalGroups)
            {
                constexpr int count = groupsInPass (totalGroups - firstGroup);
                runPass<H, order, firstGroup, count> (w, cell, hiddenIn, hiddenOut, input, denseSum);
                runPasses<H, order, firstGroup + count> (w, cell, hiddenIn, hiddenOut, input, denseSum);
            }
        }

        template <int H, ActivationOrder order>
        void
        process (const LstmWeights<H>& w, LstmState<H>& state, float* samples, const float* drive, int num) noexcept
        {
            // The new hidden vector goes to the other buffer: every unit needs all of the old one.
            alignas (32) float hiddenA[static_cast<std::size_t> (H)];
            alignas (32) float hiddenB[static_cast<std::size_t> (H)];

            for (int j = 0; j < H; j += 8)
                _mm256_store_ps (hiddenA + j, _mm256_load_ps (state.hidden + j));

            float* hiddenIn = hiddenA;
            float* hiddenOut = hiddenB;

            for (int n = 0; n < num; ++n)
            {
                const __m256 input = _mm256_set1_ps (samples[n] * drive[n]);
                __m256 denseSum = _mm256_setzero_ps();

                runPasses<H, order, 0> (w, state.cell, hiddenIn, hiddenOut, input, denseSum);

                samples[n] = w.denseBias + horizontalSum (denseSum);

                float* const previous = hiddenIn;
                hiddenIn = hiddenOut;
                hiddenOut = previous;
            }

            for (int j = 0; j < H; j += 8)
                _mm256_store_ps (state.hidden + j, _mm256_load_ps (hiddenIn + j));
        }

        template <__m256 (*function) (__m256) noexcept>
        void applyToArray (const float* in, float* out, int num) noexcept
        {
            int n = 0;
            for (; n + 8 <= num; n += 8)
                _mm256_storeu_ps (out + n, function (_mm256_loadu_ps (in + n)));

            if (n < num)
            {
                alignas (32) float tail[8] = {};
                for (int j = 0; j < num - n; ++j)
                    tail[j] = in[n + j];
                _mm256_store_ps (tail, function (_mm256_load_ps (tail)));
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
} // namespace hv::neural::avx2
