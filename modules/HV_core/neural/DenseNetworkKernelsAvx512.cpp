// The dense network's loop, all sixteen units in one vector. This unit alone is compiled for
// AVX-512 (F, VL, BW, DQ) with FMA and only called after the CPU has reported them; apart from its
// entry point everything here has internal linkage (see LstmKernelsAvx2.cpp).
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

namespace hv::neural::avx512
{
    namespace
    {
        constexpr int numUnits = DenseLoopWeights::size;

        /** The full model's tanh times a factor per unit (the next layer's weight, which then
            costs no multiply of its own): the same polynomial and Newton step as the narrower
            kernels, regrouped for a shorter chain. */
        inline __m512 scaledTanhFull (__m512 z, __m512 scale) noexcept
        {
            constexpr float limit = Activations::tanhLimitFull;
            z = _mm512_min_ps (z, _mm512_set1_ps (limit));
            z = _mm512_max_ps (z, _mm512_set1_ps (-limit));

            // s = z + z^3 (c0 + c1 z^2 + z^4 (c2 + c3 z^2))
            constexpr auto& c = Activations::sinhFull;
            const __m512 z2 = _mm512_mul_ps (z, z);
            const __m512 low = _mm512_fmadd_ps (_mm512_set1_ps (c[1]), z2, _mm512_set1_ps (c[0]));
            const __m512 high = _mm512_fmadd_ps (_mm512_set1_ps (c[3]), z2, _mm512_set1_ps (c[2]));
            const __m512 p = _mm512_fmadd_ps (high, _mm512_mul_ps (z2, z2), low);
            const __m512 s = _mm512_fmadd_ps (_mm512_mul_ps (z, z2), p, z);

            // s / sqrt (t) with r ~ 1 / sqrt (t) and one Newton step: s r (1.5 - t/2 r^2). t >= 1, so
            // halving it is one less in its exponent field. Written as (1.5 s) r - (t/2 s) r r^2,
            // both parts of which are ready when r is.
            const __m512 t = _mm512_fmadd_ps (s, s, _mm512_set1_ps (1.0f));
            const __m512 r = _mm512_rsqrt14_ps (t);
            const __m512 halfT =
                _mm512_castsi512_ps (_mm512_sub_epi32 (_mm512_castps_si512 (t), _mm512_set1_epi32 (1 << 23)));
            const __m512 scaledS = _mm512_mul_ps (s, scale);
            const __m512 linear = _mm512_mul_ps (_mm512_mul_ps (scaledS, _mm512_set1_ps (1.5f)), r);
            const __m512 cubic = _mm512_mul_ps (_mm512_mul_ps (halfT, scaledS), r);
            return _mm512_fnmadd_ps (cubic, _mm512_mul_ps (r, r), linear);
        }

        inline __m512 tanhFull (__m512 z) noexcept
        {
            return scaledTanhFull (z, _mm512_set1_ps (1.0f));
        }

        /** Lanes j -> j xor r for r < 4, within each group of four. */
        template <int r>
        inline __m512 xorLanes (__m512 v) noexcept
        {
            static_assert (r > 0 && r < 4);
            constexpr int lane0 = r, lane1 = 1 ^ r, lane2 = 2 ^ r, lane3 = 3 ^ r;
            return _mm512_permute_ps (v, (lane3 << 6) | (lane2 << 4) | (lane1 << 2) | lane0);
        }

        /** Lanes j -> j xor 4 r for r < 4: whole groups of four moved. */
        template <int r>
        inline __m512 xorGroups (__m512 v) noexcept
        {
            static_assert (r > 0 && r < 4);
            constexpr int group0 = r, group1 = 1 ^ r, group2 = 2 ^ r, group3 = 3 ^ r;
            return _mm512_shuffle_f32x4 (v, v, (group3 << 6) | (group2 << 4) | (group1 << 2) | group0);
        }

        /** The hidden layer: diagonal row r times the units permuted by j -> j xor r, summed as
            four sums of four products in the order the permutations become ready, then a tree. */
        inline __m512 hiddenLayer (const float (*diagonals)[numUnits], __m512 x, __m512 bias) noexcept
        {
            const auto row = [diagonals] (int r) { return _mm512_load_ps (diagonals[r]); };

            const __m512 x4 = xorGroups<1> (x);
            const __m512 x8 = xorGroups<2> (x);
            const __m512 x12 = xorGroups<3> (x);

            __m512 a = _mm512_fmadd_ps (row (0), x, bias);
            __m512 b = _mm512_mul_ps (row (1), xorLanes<1> (x));
            __m512 c = _mm512_mul_ps (row (2), xorLanes<2> (x));
            __m512 d = _mm512_mul_ps (row (3), xorLanes<3> (x));

            a = _mm512_fmadd_ps (row (4), x4, a);
            b = _mm512_fmadd_ps (row (8), x8, b);
            c = _mm512_fmadd_ps (row (12), x12, c);
            d = _mm512_fmadd_ps (row (5), xorLanes<1> (x4), d);

            a = _mm512_fmadd_ps (row (6), xorLanes<2> (x4), a);
            b = _mm512_fmadd_ps (row (7), xorLanes<3> (x4), b);
            c = _mm512_fmadd_ps (row (9), xorLanes<1> (x8), c);
            d = _mm512_fmadd_ps (row (10), xorLanes<2> (x8), d);

            a = _mm512_fmadd_ps (row (11), xorLanes<3> (x8), a);
            b = _mm512_fmadd_ps (row (13), xorLanes<1> (x12), b);
            c = _mm512_fmadd_ps (row (14), xorLanes<2> (x12), c);
            d = _mm512_fmadd_ps (row (15), xorLanes<3> (x12), d);

            return _mm512_add_ps (_mm512_add_ps (a, b), _mm512_add_ps (c, d));
        }

        /** The sum of all sixteen lanes, in every lane. */
        inline __m512 sumInEveryLane (__m512 v) noexcept
        {
            v = _mm512_add_ps (_mm512_add_ps (v, xorLanes<1> (v)), _mm512_add_ps (xorLanes<2> (v), xorLanes<3> (v)));
            return _mm512_add_ps (_mm512_add_ps (v, xorGroups<1> (v)),
                                  _mm512_add_ps (xorGroups<2> (v), xorGroups<3> (v)));
        }
    } // namespace

    void runDenseLoop (const DenseLoopWeights& w,
                       const DenseLoopSettings& settings,
                       DenseLoopState& loopState,
                       float* samples,
                       int numSamples) noexcept
    {
        const __m512 fromSample = _mm512_load_ps (w.inputFromSample);
        const __m512 fromState = _mm512_load_ps (w.inputFromState);
        const __m512 inputBias = _mm512_load_ps (w.inputBias);
        const __m512 hiddenBias = _mm512_load_ps (w.hiddenBias);
        const __m512 output = _mm512_load_ps (w.output);

        const __m512 outputBias = _mm512_set1_ps (w.outputBias);
        const __m512 ratio = _mm512_set1_ps (settings.ratio);
        const __m512 b0 = _mm512_set1_ps (settings.b0);
        const __m512 b1 = _mm512_set1_ps (settings.b1);
        const __m512 a1 = _mm512_set1_ps (settings.a1);
        const __m512 b0Ratio = _mm512_set1_ps (settings.b0 * settings.ratio);
        const float amount = settings.amount;

        // The state and the memory live in every lane. Each block starts from them alone, so that
        // the output doesn't depend on where blocks begin.
        __m512 s = _mm512_set1_ps (loopState.state);
        __m512 z = _mm512_set1_ps (loopState.memory);

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];

            const __m512 fromX = _mm512_fmadd_ps (_mm512_set1_ps (x), fromSample, inputBias);
            const __m512 first = tanhFull (_mm512_fmadd_ps (s, fromState, fromX));
            const __m512 sum =
                sumInEveryLane (scaledTanhFull (hiddenLayer (w.hiddenDiagonals, first, hiddenBias), output));

            // s = b0 (s + ratio (sum + bias)) + z, split so that only b0 ratio sum waits for the network.
            const __m512 rest = _mm512_fmadd_ps (b0, _mm512_fmadd_ps (ratio, outputBias, s), z);
            const __m512 v = _mm512_fmadd_ps (ratio, _mm512_add_ps (sum, outputBias), s);
            s = _mm512_fmadd_ps (b0Ratio, sum, rest);
            z = _mm512_fnmadd_ps (a1, s, _mm512_mul_ps (b1, v));

            const float sNow = _mm512_cvtss_f32 (s);
            samples[i] = x + amount * (sNow - x);
        }

        loopState.state = _mm512_cvtss_f32 (s);
        loopState.memory = _mm512_cvtss_f32 (z);
    }

    namespace
    {
        /** The baseline tanh, operation for operation. */
        inline __m512 tanhExact (__m512 z) noexcept
        {
            constexpr float limit = Activations::tanhLimitFull;
            z = _mm512_min_ps (z, _mm512_set1_ps (limit));
            z = _mm512_max_ps (z, _mm512_set1_ps (-limit));

            constexpr auto& c = Activations::sinhFull;
            const __m512 z2 = _mm512_mul_ps (z, z);
            __m512 p = _mm512_add_ps (_mm512_mul_ps (_mm512_set1_ps (c[3]), z2), _mm512_set1_ps (c[2]));
            p = _mm512_add_ps (_mm512_mul_ps (p, z2), _mm512_set1_ps (c[1]));
            p = _mm512_add_ps (_mm512_mul_ps (p, z2), _mm512_set1_ps (c[0]));

            const __m512 one = _mm512_set1_ps (1.0f);
            const __m512 s = _mm512_mul_ps (z, _mm512_add_ps (_mm512_mul_ps (p, z2), one));

            const __m512 t = _mm512_add_ps (_mm512_mul_ps (s, s), one);
            const __m256 rLo = _mm256_rsqrt_ps (_mm512_castps512_ps256 (t));
            const __m256 rHi = _mm256_rsqrt_ps (_mm512_extractf32x8_ps (t, 1));
            __m512 r = _mm512_insertf32x8 (_mm512_castps256_ps512 (rLo), rHi, 1);
            const __m512 halfT =
                _mm512_castsi512_ps (_mm512_sub_epi32 (_mm512_castps_si512 (t), _mm512_set1_epi32 (1 << 23)));
            r = _mm512_mul_ps (r, _mm512_sub_ps (_mm512_set1_ps (1.5f), _mm512_mul_ps (_mm512_mul_ps (halfT, r), r)));
            return _mm512_mul_ps (s, r);
        }

        template <int i>
        inline __m128 lane (__m512 v) noexcept
        {
            return _mm512_castps512_ps128 (
                _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (v), _mm512_castps_si512 (v), i)));
        }

        template <int... i>
        inline __m512
        hiddenExact (const float (*rows)[numUnits], __m512 x, __m512 bias, std::integer_sequence<int, i...>) noexcept
        {
            __m512 sum = bias;
            ((sum = _mm512_add_ps (
                  sum, _mm512_mul_ps (_mm512_permutexvar_ps (_mm512_set1_epi32 (i), x), _mm512_load_ps (rows[i])))),
             ...);
            return sum;
        }

        template <int... i>
        inline float outputExact (__m512 products, float bias, std::integer_sequence<int, i...>) noexcept
        {
            __m128 sum = _mm_set_ss (bias);
            ((sum = _mm_add_ss (sum, lane<i> (products))), ...);
            return _mm_cvtss_f32 (sum);
        }
    } // namespace

    void runDenseLoopExact (const DenseLoopWeights& w,
                            const DenseLoopSettings& settings,
                            DenseLoopState& loopState,
                            float* samples,
                            int numSamples) noexcept
    {
        const __m512 fromSample = _mm512_load_ps (w.inputFromSample);
        const __m512 fromState = _mm512_load_ps (w.inputFromState);
        const __m512 inputBias = _mm512_load_ps (w.inputBias);
        const __m512 hiddenBias = _mm512_load_ps (w.hiddenBias);
        const __m512 output = _mm512_load_ps (w.output);
        const auto units = std::make_integer_sequence<int, numUnits>();

        const auto [ratio, b0, b1, a1, amount] = settings;
        float s = loopState.state;
        float z = loopState.memory;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];

            const __m512 fromX = _mm512_add_ps (inputBias, _mm512_mul_ps (_mm512_set1_ps (x), fromSample));
            const __m512 first = tanhExact (_mm512_add_ps (fromX, _mm512_mul_ps (_mm512_set1_ps (s), fromState)));
            const __m512 second = tanhExact (hiddenExact (w.hiddenRows, first, hiddenBias, units));
            const float y = outputExact (_mm512_mul_ps (second, output), w.outputBias, units);

            const float v = s + ratio * y;
            s = b0 * v + z;
            z = b1 * v - a1 * s;
            samples[i] = x + amount * (s - x);
        }

        loopState.state = s;
        loopState.memory = z;
    }
} // namespace hv::neural::avx512
