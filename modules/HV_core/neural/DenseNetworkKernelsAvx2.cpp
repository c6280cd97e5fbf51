// The dense network's loop, eight units to a vector. This unit alone is compiled with -mavx2 -mfma
// and only called after the CPU has reported both; apart from its entry point everything here has
// internal linkage (see LstmKernelsAvx2.cpp).
//
// Each sample's state depends on the one before, so the loop is bound by the latency of one
// pass through the network. The fused kernel shortens that chain: the sums are trees rather than
// chains, the state never leaves the vector registers, and the sum of the output layer ends up in
// every lane without a broadcast. The exact kernel repeats the baseline path's operations in its
// order; the unit is built with -ffp-contract=off so that the compiler fuses none of them, and the
// fused kernel asks for its multiply-adds by name.

#include "Activations.h"
#include "DenseNetworkKernels.h"

#include <immintrin.h>
#include <utility>

namespace hv::neural::avx2
{
    namespace
    {
        constexpr int numUnits = DenseLoopWeights::size;

        /** The full model's tanh times a factor per unit (the next layer's weight, which then
            costs no multiply of its own): the same polynomial, estimate and Newton step as the
            other kernels, regrouped for a shorter chain. */
        inline __m256 scaledTanhFull (__m256 z, __m256 scale) noexcept
        {
            constexpr float limit = Activations::tanhLimitFull;
            z = _mm256_min_ps (z, _mm256_set1_ps (limit));
            z = _mm256_max_ps (z, _mm256_set1_ps (-limit));

            // s = z + z^3 (c0 + c1 z^2 + z^4 (c2 + c3 z^2))
            constexpr auto& c = Activations::sinhFull;
            const __m256 z2 = _mm256_mul_ps (z, z);
            const __m256 low = _mm256_fmadd_ps (_mm256_set1_ps (c[1]), z2, _mm256_set1_ps (c[0]));
            const __m256 high = _mm256_fmadd_ps (_mm256_set1_ps (c[3]), z2, _mm256_set1_ps (c[2]));
            const __m256 p = _mm256_fmadd_ps (high, _mm256_mul_ps (z2, z2), low);
            const __m256 s = _mm256_fmadd_ps (_mm256_mul_ps (z, z2), p, z);

            // s / sqrt (t) with r ~ 1 / sqrt (t) and one Newton step: s r (1.5 - t/2 r^2). t >= 1, so
            // halving it is one less in its exponent field. Written as (1.5 s) r - (t/2 s) r r^2,
            // both parts of which are ready when r is.
            const __m256 t = _mm256_fmadd_ps (s, s, _mm256_set1_ps (1.0f));
            const __m256 r = _mm256_rsqrt_ps (t);
            const __m256 halfT =
                _mm256_castsi256_ps (_mm256_sub_epi32 (_mm256_castps_si256 (t), _mm256_set1_epi32 (1 << 23)));
            const __m256 scaledS = _mm256_mul_ps (s, scale);
            const __m256 linear = _mm256_mul_ps (_mm256_mul_ps (scaledS, _mm256_set1_ps (1.5f)), r);
            const __m256 cubic = _mm256_mul_ps (_mm256_mul_ps (halfT, scaledS), r);
            return _mm256_fnmadd_ps (cubic, _mm256_mul_ps (r, r), linear);
        }

        inline __m256 tanhFull (__m256 z) noexcept
        {
            return scaledTanhFull (z, _mm256_set1_ps (1.0f));
        }

        /** Lanes j -> j xor 4: the two halves swapped. */
        inline __m256 swapHalves (__m256 v) noexcept
        {
            return _mm256_permute2f128_ps (v, v, 1);
        }

        /** Lanes j -> j xor r for r < 4, within each half. */
        template <int r>
        inline __m256 xorLanes (__m256 v) noexcept
        {
            static_assert (r > 0 && r < 4);
            constexpr int lane0 = r, lane1 = 1 ^ r, lane2 = 2 ^ r, lane3 = 3 ^ r;
            return _mm256_permute_ps (v, (lane3 << 6) | (lane2 << 4) | (lane1 << 2) | lane0);
        }

        /** The eight permutations j -> j xor r of a half of the units, r = 0 to 7. */
        struct Permuted
        {
            __m256 v[8];

            explicit Permuted (__m256 x) noexcept
            {
                v[0] = x;
                v[1] = xorLanes<1> (x);
                v[2] = xorLanes<2> (x);
                v[3] = xorLanes<3> (x);
                v[4] = swapHalves (x);
                v[5] = xorLanes<1> (v[4]);
                v[6] = xorLanes<2> (v[4]);
                v[7] = xorLanes<3> (v[4]);
            }
        };

        /** One half of the hidden layer's output: own[r] holds the half's units permuted by r, other[r]
            the other half's; their diagonal rows are r and r + 8. Four sums of four products, in
            the order the permutations become ready, then a tree. */
        inline __m256 hiddenHalf (const float (*diagonals)[numUnits],
                                  int half,
                                  const Permuted& own,
                                  const Permuted& other,
                                  __m256 bias) noexcept
        {
            const auto row = [diagonals, half] (int r) { return _mm256_load_ps (diagonals[r] + 8 * half); };

            __m256 a = _mm256_fmadd_ps (row (0), own.v[0], bias);
            __m256 b = _mm256_mul_ps (row (8), other.v[0]);
            __m256 c = _mm256_mul_ps (row (1), own.v[1]);
            __m256 d = _mm256_mul_ps (row (9), other.v[1]);

            a = _mm256_fmadd_ps (row (2), own.v[2], a);
            b = _mm256_fmadd_ps (row (10), other.v[2], b);
            c = _mm256_fmadd_ps (row (3), own.v[3], c);
            d = _mm256_fmadd_ps (row (11), other.v[3], d);

            a = _mm256_fmadd_ps (row (4), own.v[4], a);
            b = _mm256_fmadd_ps (row (12), other.v[4], b);
            c = _mm256_fmadd_ps (row (5), own.v[5], c);
            d = _mm256_fmadd_ps (row (13), other.v[5], d);

            a = _mm256_fmadd_ps (row (6), own.v[6], a);
            b = _mm256_fmadd_ps (row (14), other.v[6], b);
            c = _mm256_fmadd_ps (row (7), own.v[7], c);
            d = _mm256_fmadd_ps (row (15), other.v[7], d);

            return _mm256_add_ps (_mm256_add_ps (a, b), _mm256_add_ps (c, d));
        }

        /** The sum of all sixteen lanes of two vectors, in every lane. */
        inline __m256 sumInEveryLane (__m256 lo, __m256 hi) noexcept
        {
            const __m256 v = _mm256_add_ps (lo, hi);
            const __m256 quads =
                _mm256_add_ps (_mm256_add_ps (v, xorLanes<1> (v)), _mm256_add_ps (xorLanes<2> (v), xorLanes<3> (v)));
            return _mm256_add_ps (quads, swapHalves (quads));
        }
    } // namespace

    void runDenseLoop (const DenseLoopWeights& w,
                       const DenseLoopSettings& settings,
                       DenseLoopState& loopState,
                       float* samples,
                       int numSamples) noexcept
    {
        const __m256 fromSampleLo = _mm256_load_ps (w.inputFromSample);
        const __m256 fromSampleHi = _mm256_load_ps (w.inputFromSample + 8);
        const __m256 fromStateLo = _mm256_load_ps (w.inputFromState);
        const __m256 fromStateHi = _mm256_load_ps (w.inputFromState + 8);
        const __m256 inputBiasLo = _mm256_load_ps (w.inputBias);
        const __m256 inputBiasHi = _mm256_load_ps (w.inputBias + 8);
        const __m256 hiddenBiasLo = _mm256_load_ps (w.hiddenBias);
        const __m256 hiddenBiasHi = _mm256_load_ps (w.hiddenBias + 8);
        const __m256 outputLo = _mm256_load_ps (w.output);
        const __m256 outputHi = _mm256_load_ps (w.output + 8);

        const __m256 outputBias = _mm256_set1_ps (w.outputBias);
        const __m256 ratio = _mm256_set1_ps (settings.ratio);
        const __m256 b0 = _mm256_set1_ps (settings.b0);
        const __m256 b1 = _mm256_set1_ps (settings.b1);
        const __m256 a1 = _mm256_set1_ps (settings.a1);
        const __m256 b0Ratio = _mm256_set1_ps (settings.b0 * settings.ratio);
        const float amount = settings.amount;

        // The state and the memory live in every lane. Each block starts from them alone, so that
        // the output doesn't depend on where blocks begin.
        __m256 s = _mm256_set1_ps (loopState.state);
        __m256 z = _mm256_set1_ps (loopState.memory);

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const __m256 xv = _mm256_set1_ps (x);

            const __m256 firstLo =
                tanhFull (_mm256_fmadd_ps (s, fromStateLo, _mm256_fmadd_ps (xv, fromSampleLo, inputBiasLo)));
            const __m256 firstHi =
                tanhFull (_mm256_fmadd_ps (s, fromStateHi, _mm256_fmadd_ps (xv, fromSampleHi, inputBiasHi)));

            const Permuted lo (firstLo), hi (firstHi);
            const __m256 sum =
                sumInEveryLane (scaledTanhFull (hiddenHalf (w.hiddenDiagonals, 0, lo, hi, hiddenBiasLo), outputLo),
                                scaledTanhFull (hiddenHalf (w.hiddenDiagonals, 1, hi, lo, hiddenBiasHi), outputHi));

            // s = b0 (s + ratio (sum + bias)) + z, split so that only b0 ratio sum waits for the network.
            const __m256 rest = _mm256_fmadd_ps (b0, _mm256_fmadd_ps (ratio, outputBias, s), z);
            const __m256 v = _mm256_fmadd_ps (ratio, _mm256_add_ps (sum, outputBias), s);
            s = _mm256_fmadd_ps (b0Ratio, sum, rest);
            z = _mm256_fnmadd_ps (a1, s, _mm256_mul_ps (b1, v));

            const float sNow = _mm256_cvtss_f32 (s);
            samples[i] = x + amount * (sNow - x);
        }

        loopState.state = _mm256_cvtss_f32 (s);
        loopState.memory = _mm256_cvtss_f32 (z);
    }

    namespace
    {
        /** The baseline tanh, operation for operation. */
        inline __m256 tanhExact (__m256 z) noexcept
        {
            constexpr float limit = Activations::tanhLimitFull;
            z = _mm256_min_ps (z, _mm256_set1_ps (limit));
            z = _mm256_max_ps (z, _mm256_set1_ps (-limit));

            constexpr auto& c = Activations::sinhFull;
            const __m256 z2 = _mm256_mul_ps (z, z);
            __m256 p = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (c[3]), z2), _mm256_set1_ps (c[2]));
            p = _mm256_add_ps (_mm256_mul_ps (p, z2), _mm256_set1_ps (c[1]));
            p = _mm256_add_ps (_mm256_mul_ps (p, z2), _mm256_set1_ps (c[0]));

            const __m256 one = _mm256_set1_ps (1.0f);
            const __m256 s = _mm256_mul_ps (z, _mm256_add_ps (_mm256_mul_ps (p, z2), one));

            const __m256 t = _mm256_add_ps (_mm256_mul_ps (s, s), one);
            __m256 r = _mm256_rsqrt_ps (t);
            const __m256 halfT =
                _mm256_castsi256_ps (_mm256_sub_epi32 (_mm256_castps_si256 (t), _mm256_set1_epi32 (1 << 23)));
            r = _mm256_mul_ps (r, _mm256_sub_ps (_mm256_set1_ps (1.5f), _mm256_mul_ps (_mm256_mul_ps (halfT, r), r)));
            return _mm256_mul_ps (s, r);
        }

        /** Lane i of v in the lowest lane. */
        template <int i>
        inline __m128 lane (__m256 v) noexcept
        {
            const __m128 half = i < 4 ? _mm256_castps256_ps128 (v) : _mm256_extractf128_ps (v, 1);
            return _mm_permute_ps (half, i % 4);
        }

        /** The hidden layer in the baseline's order: the bias, then input after input. */
        template <int... i>
        inline void hiddenExact (const float (*rows)[numUnits],
                                 __m256 lo,
                                 __m256 hi,
                                 __m256& sumLo,
                                 __m256& sumHi,
                                 std::integer_sequence<int, i...>) noexcept
        {
            const auto step = [&] (int input, __m256 x)
            {
                sumLo = _mm256_add_ps (sumLo, _mm256_mul_ps (x, _mm256_load_ps (rows[input])));
                sumHi = _mm256_add_ps (sumHi, _mm256_mul_ps (x, _mm256_load_ps (rows[input] + 8)));
            };
            (step (i, _mm256_permutevar8x32_ps (lo, _mm256_set1_epi32 (i))), ...);
            (step (i + 8, _mm256_permutevar8x32_ps (hi, _mm256_set1_epi32 (i))), ...);
        }

        /** The output layer in the baseline's order. */
        template <int... i>
        inline float outputExact (__m256 lo, __m256 hi, float bias, std::integer_sequence<int, i...>) noexcept
        {
            __m128 sum = _mm_set_ss (bias);
            ((sum = _mm_add_ss (sum, lane<i> (lo))), ...);
            ((sum = _mm_add_ss (sum, lane<i> (hi))), ...);
            return _mm_cvtss_f32 (sum);
        }
    } // namespace

    void runDenseLoopExact (const DenseLoopWeights& w,
                            const DenseLoopSettings& settings,
                            DenseLoopState& loopState,
                            float* samples,
                            int numSamples) noexcept
    {
        const __m256 fromSampleLo = _mm256_load_ps (w.inputFromSample);
        const __m256 fromSampleHi = _mm256_load_ps (w.inputFromSample + 8);
        const __m256 fromStateLo = _mm256_load_ps (w.inputFromState);
        const __m256 fromStateHi = _mm256_load_ps (w.inputFromState + 8);
        const __m256 inputBiasLo = _mm256_load_ps (w.inputBias);
        const __m256 inputBiasHi = _mm256_load_ps (w.inputBias + 8);
        const __m256 outputLo = _mm256_load_ps (w.output);
        const __m256 outputHi = _mm256_load_ps (w.output + 8);
        const auto half = std::make_integer_sequence<int, numUnits / 2>();

        const auto [ratio, b0, b1, a1, amount] = settings;
        float s = loopState.state;
        float z = loopState.memory;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const __m256 xv = _mm256_set1_ps (x);
            const __m256 sv = _mm256_set1_ps (s);

            const __m256 firstLo = tanhExact (_mm256_add_ps (
                _mm256_add_ps (inputBiasLo, _mm256_mul_ps (xv, fromSampleLo)), _mm256_mul_ps (sv, fromStateLo)));
            const __m256 firstHi = tanhExact (_mm256_add_ps (
                _mm256_add_ps (inputBiasHi, _mm256_mul_ps (xv, fromSampleHi)), _mm256_mul_ps (sv, fromStateHi)));

            __m256 secondLo = _mm256_load_ps (w.hiddenBias);
            __m256 secondHi = _mm256_load_ps (w.hiddenBias + 8);
            hiddenExact (w.hiddenRows, firstLo, firstHi, secondLo, secondHi, half);

            const float y = outputExact (_mm256_mul_ps (tanhExact (secondLo), outputLo),
                                         _mm256_mul_ps (tanhExact (secondHi), outputHi),
                                         w.outputBias,
                                         half);

            const float v = s + ratio * y;
            s = b0 * v + z;
            z = b1 * v - a1 * s;
            samples[i] = x + amount * (s - x);
        }

        loopState.state = s;
        loopState.memory = z;
    }
} // namespace hv::neural::avx2
