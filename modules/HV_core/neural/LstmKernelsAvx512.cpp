// The sixteen-wide kernels. This unit alone is compiled for AVX-512 (F, VL, BW, DQ) with FMA and
// is only called after the CPU and the system have reported it; it must not define anything with
// external linkage other than its entry points, nor call inline library code, or the linker could
// hand AVX-512 code to callers on older CPUs.

#include "ActivationsAvx512.h"
#include "KernelEntryPoints.h"

namespace hv::neural::avx512
{
    namespace
    {
        constexpr int numGates = 4;

        /** One pass over the hidden state: numWide groups of sixteen units from firstWide on, and,
            with tail, the eight units after the last whole group of sixteen. The sum over the
            hidden state runs in numSplits parts, so that enough chains of multiply-adds are in
            flight. */
        template <int firstWide, int numWide, bool tail, int numSplits>
        struct Pass
        {
            static constexpr int first = firstWide;
            static constexpr int wide = numWide;
            static constexpr bool hasTail = tail;
            static constexpr int splits = numSplits;
        };

        template <int H, ActivationOrder order, typename P>
        inline void runPass (const LstmWeights<H>& w,
                             float* cell,
                             const float* hiddenIn,
                             float* hiddenOut,
                             __m512 input,
                             __m512& denseSum) noexcept
        {
            constexpr int numWide = P::wide;
            constexpr int numSplits = P::splits;
            constexpr int span = H / numSplits;
            static_assert (H % numSplits == 0);

            // The tail's eight units: i|f in one register, g|o in the other.
            constexpr int tailGroup = LstmWeights<H>::numWideGroups * 2;
            constexpr int numSlots = numWide * numGates + (P::hasTail ? 2 : 0);
            static_assert (!P::hasTail || tailGroup < LstmWeights<H>::numGroups);

            __m512 acc[static_cast<std::size_t> (numSplits)][static_cast<std::size_t> (numSlots)];

            for (int g = 0; g < numWide; ++g)
                for (int gate = 0; gate < numGates; ++gate)
                    acc[0][g * numGates + gate] = _mm512_fmadd_ps (_mm512_load_ps (w.wideInput[P::first + g][gate]),
                                                                   input,
                                                                   _mm512_load_ps (w.wideBias[P::first + g][gate]));
            if constexpr (P::hasTail)
                for (int pair = 0; pair < 2; ++pair)
                    acc[0][numWide * numGates + pair] = _mm512_fmadd_ps (_mm512_load_ps (w.input[tailGroup][2 * pair]),
                                                                         input,
                                                                         _mm512_load_ps (w.bias[tailGroup][2 * pair]));

            for (int split = 1; split < numSplits; ++split)
                for (int slot = 0; slot < numSlots; ++slot)
                    acc[split][slot] = _mm512_setzero_ps();

#pragma GCC unroll 4
            for (int k = 0; k < span; ++k)
            {
                for (int split = 0; split < numSplits; ++split)
                {
                    const int from = k + split * span;
                    const __m512 h = _mm512_set1_ps (hiddenIn[from]);

                    for (int g = 0; g < numWide; ++g)
                        for (int gate = 0; gate < numGates; ++gate)
                            acc[split][g * numGates + gate] =
                                _mm512_fmadd_ps (_mm512_load_ps (w.wideRecurrent[P::first + g][from][gate]),
                                                 h,
                                                 acc[split][g * numGates + gate]);

                    if constexpr (P::hasTail)
                        for (int pair = 0; pair < 2; ++pair)
                            acc[split][numWide * numGates + pair] =
                                _mm512_fmadd_ps (_mm512_load_ps (w.recurrent[tailGroup][from][2 * pair]),
                                                 h,
                                                 acc[split][numWide * numGates + pair]);
                }
            }

            for (int split = 1; split < numSplits; ++split)
                for (int slot = 0; slot < numSlots; ++slot)
                    acc[0][slot] = _mm512_add_ps (acc[0][slot], acc[split][slot]);

            for (int g = 0; g < numWide; ++g)
            {
                const int offset = (P::first + g) * 16;
                const __m512 i = sigmoidOfExponent<order> (acc[0][g * numGates]);
                const __m512 f = sigmoidOfExponent<order> (acc[0][g * numGates + 1]);
                const __m512 candidate = tanh<order> (acc[0][g * numGates + 2]);
                const __m512 o = sigmoidOfExponent<order> (acc[0][g * numGates + 3]);

                const __m512 c = _mm512_fmadd_ps (f, _mm512_load_ps (cell + offset), _mm512_mul_ps (i, candidate));
                _mm512_store_ps (cell + offset, c);

                const __m512 h = _mm512_mul_ps (o, tanh<order> (c));
                _mm512_store_ps (hiddenOut + offset, h);
                denseSum = _mm512_fmadd_ps (_mm512_load_ps (w.dense + offset), h, denseSum);
            }

            if constexpr (P::hasTail)
            {
                // g|o gets both activations over the whole register, a half of each kept: half a
                // register costs as much as a whole one.
                constexpr int offset = tailGroup * 8;
                const __m512 inputAndForget = sigmoidOfExponent<order> (acc[0][numWide * numGates]);
                const __m512 candidateAndOutput = acc[0][numWide * numGates + 1];

                const __m256 i = _mm512_castps512_ps256 (inputAndForget);
                const __m256 f = _mm512_extractf32x8_ps (inputAndForget, 1);
                const __m256 candidate = _mm512_castps512_ps256 (tanh<order> (candidateAndOutput));
                const __m256 o = _mm512_extractf32x8_ps (sigmoidOfExponent<order> (candidateAndOutput), 1);

                const __m256 c = _mm256_fmadd_ps (f, _mm256_load_ps (cell + offset), _mm256_mul_ps (i, candidate));
                _mm256_store_ps (cell + offset, c);

                const __m256 h = _mm256_mul_ps (o, _mm512_castps512_ps256 (tanh<order> (_mm512_zextps256_ps512 (c))));
                _mm256_store_ps (hiddenOut + offset, h);
                denseSum = _mm512_fmadd_ps (
                    _mm512_zextps256_ps512 (_mm256_load_ps (w.dense + offset)), _mm512_zextps256_ps512 (h), denseSum);
            }
        }

        template <int H, ActivationOrder order, typename... Passes>
        inline void runStep (const LstmWeights<H>& w,
                             float* cell,
                             const float* hiddenIn,
                             float* hiddenOut,
                             __m512 input,
                             __m512& denseSum) noexcept
        {
            (runPass<H, order, Passes> (w, cell, hiddenIn, hiddenOut, input, denseSum), ...);
        }

        template <int H, ActivationOrder order, typename... Passes>
        void
        process (const LstmWeights<H>& w, LstmState<H>& state, float* samples, const float* drive, int num) noexcept
        {
            // The new hidden vector goes to the other buffer: every unit needs all of the old one.
            alignas (64) float hiddenA[static_cast<std::size_t> (H)];
            alignas (64) float hiddenB[static_cast<std::size_t> (H)];

            for (int j = 0; j < H; j += 8)
                _mm256_store_ps (hiddenA + j, _mm256_load_ps (state.hidden + j));

            float* hiddenIn = hiddenA;
            float* hiddenOut = hiddenB;

            for (int n = 0; n < num; ++n)
            {
                const __m512 input = _mm512_set1_ps (samples[n] * drive[n]);
                __m512 denseSum = _mm512_setzero_ps();

                runStep<H, order, Passes...> (w, state.cell, hiddenIn, hiddenOut, input, denseSum);

                samples[n] = w.denseBias + _mm512_reduce_add_ps (denseSum);

                float* const previous = hiddenIn;
                hiddenIn = hiddenOut;
                hiddenOut = previous;
            }

            for (int j = 0; j < H; j += 8)
                _mm256_store_ps (state.hidden + j, _mm256_load_ps (hiddenIn + j));
        }

        template <__m512 (*function) (__m512) noexcept>
        void applyToArray (const float* in, float* out, int num) noexcept
        {
            int n = 0;
            for (; n + 16 <= num; n += 16)
                _mm512_storeu_ps (out + n, function (_mm512_loadu_ps (in + n)));

            if (n < num)
            {
                const auto mask = static_cast<__mmask16> ((1u << (num - n)) - 1u);
                _mm512_mask_storeu_ps (out + n, mask, function (_mm512_maskz_loadu_ps (mask, in + n)));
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
        // Both groups of sixteen in one pass (16 chains of 20), then the eight left over with their
        // sum in four parts (8 chains of 10) while the first pass's activations run.
        process<40, ActivationOrder::full, Pass<0, 2, false, 2>, Pass<2, 0, true, 4>> (w, state, samples, drive, num);
    }

    void processLighter32 (
        const LstmWeights<32>& w, LstmState<32>& state, float* samples, const float* drive, int num) noexcept
    {
        // One pass: 16 chains of 16 multiply-adds.
        process<32, ActivationOrder::lighter, Pass<0, 2, false, 2>> (w, state, samples, drive, num);
    }
} // namespace hv::neural::avx512
