#pragma once

// Eight-float forms of the activations with fused multiply-adds. Only for the translation unit
// built with -mavx2 -mfma: everything here has internal linkage, so no copy of it can stand in
// for a baseline function at link time.

#include "Activations.h"

#include <immintrin.h>

namespace hv::neural::avx2
{
    namespace
    {
        /** sigmoid (z) from its exponent a = -z log2(e); the LSTM kernels get a straight from weights
            that carry the factor. */
        template <ActivationOrder order>
        inline __m256 sigmoidOfExponent (__m256 a) noexcept
        {
            // max/min with the variable first: a NaN comes out as the bound.
            a = _mm256_max_ps (a, _mm256_set1_ps (Activations::minExponent));
            a = _mm256_min_ps (a, _mm256_set1_ps (Activations::maxExponent));

            // n = trunc (a), one less when a is negative: floor (a), except at negative whole numbers,
            // where n is one lower and f = 1 instead of 0. P (1) is exactly 2 in float for both
            // polynomials, so P (f) 2^n comes out the same either way, and floor is two instructions
            // fewer.
            const __m256 whole = _mm256_floor_ps (a);
            const __m256 f = _mm256_sub_ps (a, whole);
            const __m256i n = _mm256_cvttps_epi32 (whole);

            __m256 p;
            if constexpr (order == ActivationOrder::full)
            {
                constexpr auto& c = Activations::exp2Full;
                p = _mm256_fmadd_ps (_mm256_set1_ps (c[5]), f, _mm256_set1_ps (c[4]));
                p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (c[3]));
                p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (c[2]));
                p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (c[1]));
                p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (c[0]));
            }
            else
            {
                constexpr auto& c = Activations::exp2Lighter;
                p = _mm256_fmadd_ps (_mm256_set1_ps (c[3]), f, _mm256_set1_ps (c[2]));
                p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (c[1]));
                p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (c[0]));
            }
            const __m256 one = _mm256_set1_ps (1.0f);
            p = _mm256_fmadd_ps (p, f, one);

            // P (f) lies in [1, 2], so adding n to its exponent field is the product P (f) 2^n, done on
            // the integer side instead of with a multiply.
            const __m256 twoToA =
                _mm256_castsi256_ps (_mm256_add_epi32 (_mm256_castps_si256 (p), _mm256_slli_epi32 (n, 23)));
            return _mm256_div_ps (one, _mm256_add_ps (one, twoToA));
        }

        template <ActivationOrder order>
        inline __m256 sigmoid (__m256 z) noexcept
        {
            return sigmoidOfExponent<order> (_mm256_mul_ps (z, _mm256_set1_ps (Activations::minusLog2e)));
        }

        template <ActivationOrder order>
        inline __m256 tanh (__m256 z) noexcept
        {
            constexpr float limit =
                order == ActivationOrder::full ? Activations::tanhLimitFull : Activations::tanhLimitLighter;
            z = _mm256_min_ps (z, _mm256_set1_ps (limit));
            z = _mm256_max_ps (z, _mm256_set1_ps (-limit));

            const __m256 z2 = _mm256_mul_ps (z, z);
            __m256 p;
            if constexpr (order == ActivationOrder::full)
            {
                constexpr auto& c = Activations::sinhFull;
                p = _mm256_fmadd_ps (_mm256_set1_ps (c[3]), z2, _mm256_set1_ps (c[2]));
                p = _mm256_fmadd_ps (p, z2, _mm256_set1_ps (c[1]));
                p = _mm256_fmadd_ps (p, z2, _mm256_set1_ps (c[0]));
            }
            else
            {
                constexpr auto& c = Activations::sinhLighter;
                p = _mm256_fmadd_ps (_mm256_set1_ps (c[1]), z2, _mm256_set1_ps (c[0]));
            }
            const __m256 one = _mm256_set1_ps (1.0f);
            const __m256 s = _mm256_mul_ps (z, _mm256_fmadd_ps (p, z2, one));

            // r ~ 1 / sqrt (t), then r (1.5 - 0.5 t r^2). t >= 1, so halving it is one less in its
            // exponent field, which keeps the multiply units for the rest.
            const __m256 t = _mm256_fmadd_ps (s, s, one);
            const __m256 r = _mm256_rsqrt_ps (t);
            const __m256 halfT =
                _mm256_castsi256_ps (_mm256_sub_epi32 (_mm256_castps_si256 (t), _mm256_set1_epi32 (1 << 23)));
            const __m256 correction = _mm256_fnmadd_ps (_mm256_mul_ps (halfT, r), r, _mm256_set1_ps (1.5f));
            return _mm256_mul_ps (s, _mm256_mul_ps (r, correction));
        }
    } // namespace
} // namespace hv::neural::avx2
