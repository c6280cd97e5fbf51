#pragma once

// Sixteen-float forms of the activations. Only for the translation unit built for AVX-512:
// everything here has internal linkage, so no copy of it can stand in for a baseline function at
// link time. The same steps as the eight-float forms, one register twice as wide.

#include "Activations.h"

#include <immintrin.h>

namespace hv::neural::avx512
{
    namespace
    {
        /** sigmoid (z) from its exponent a = -z log2(e); the LSTM kernels get a straight from weights
            that carry the factor. */
        template <ActivationOrder order>
        inline __m512 sigmoidOfExponent (__m512 a) noexcept
        {
            // max/min with the variable first: a NaN comes out as the bound.
            a = _mm512_max_ps (a, _mm512_set1_ps (Activations::minExponent));
            a = _mm512_min_ps (a, _mm512_set1_ps (Activations::maxExponent));

            // floor (a) rather than trunc minus one below zero: at negative whole numbers f = 0
            // instead of 1, and P (1) = 2 exactly, so P (f) 2^n is the same.
            const __m512 whole = _mm512_roundscale_ps (a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m512 f = _mm512_sub_ps (a, whole);
            const __m512i n = _mm512_cvttps_epi32 (whole);

            __m512 p;
            if constexpr (order == ActivationOrder::full)
            {
                constexpr auto& c = Activations::exp2Full;
                p = _mm512_fmadd_ps (_mm512_set1_ps (c[5]), f, _mm512_set1_ps (c[4]));
                p = _mm512_fmadd_ps (p, f, _mm512_set1_ps (c[3]));
                p = _mm512_fmadd_ps (p, f, _mm512_set1_ps (c[2]));
                p = _mm512_fmadd_ps (p, f, _mm512_set1_ps (c[1]));
                p = _mm512_fmadd_ps (p, f, _mm512_set1_ps (c[0]));
            }
            else
            {
                constexpr auto& c = Activations::exp2Lighter;
                p = _mm512_fmadd_ps (_mm512_set1_ps (c[3]), f, _mm512_set1_ps (c[2]));
                p = _mm512_fmadd_ps (p, f, _mm512_set1_ps (c[1]));
                p = _mm512_fmadd_ps (p, f, _mm512_set1_ps (c[0]));
            }
            const __m512 one = _mm512_set1_ps (1.0f);
            p = _mm512_fmadd_ps (p, f, one);

            // P (f) lies in [1, 2]: adding n to its exponent field makes P (f) 2^n.
            const __m512 twoToA =
                _mm512_castsi512_ps (_mm512_add_epi32 (_mm512_castps_si512 (p), _mm512_slli_epi32 (n, 23)));
            return _mm512_div_ps (one, _mm512_add_ps (one, twoToA));
        }

        template <ActivationOrder order>
        inline __m512 sigmoid (__m512 z) noexcept
        {
            return sigmoidOfExponent<order> (_mm512_mul_ps (z, _mm512_set1_ps (Activations::minusLog2e)));
        }

        template <ActivationOrder order>
        inline __m512 tanh (__m512 z) noexcept
        {
            constexpr float limit =
                order == ActivationOrder::full ? Activations::tanhLimitFull : Activations::tanhLimitLighter;
            z = _mm512_min_ps (z, _mm512_set1_ps (limit));
            z = _mm512_max_ps (z, _mm512_set1_ps (-limit));

            const __m512 z2 = _mm512_mul_ps (z, z);
            __m512 p;
            if constexpr (order == ActivationOrder::full)
            {
                constexpr auto& c = Activations::sinhFull;
                p = _mm512_fmadd_ps (_mm512_set1_ps (c[3]), z2, _mm512_set1_ps (c[2]));
                p = _mm512_fmadd_ps (p, z2, _mm512_set1_ps (c[1]));
                p = _mm512_fmadd_ps (p, z2, _mm512_set1_ps (c[0]));
            }
            else
            {
                constexpr auto& c = Activations::sinhLighter;
                p = _mm512_fmadd_ps (_mm512_set1_ps (c[1]), z2, _mm512_set1_ps (c[0]));
            }
            const __m512 one = _mm512_set1_ps (1.0f);
            const __m512 s = _mm512_mul_ps (z, _mm512_fmadd_ps (p, z2, one));

            // r ~ 1 / sqrt (t), then r (1.5 - 0.5 t r^2); t >= 1, so t / 2 is one less in its exponent
            // field. This estimate is finer than the eight-wide one (14 bits against 12), so after
            // the Newton step the two differ in the last bits only.
            const __m512 t = _mm512_fmadd_ps (s, s, one);
            const __m512 r = _mm512_rsqrt14_ps (t);
            const __m512 halfT =
                _mm512_castsi512_ps (_mm512_sub_epi32 (_mm512_castps_si512 (t), _mm512_set1_epi32 (1 << 23)));
            const __m512 correction = _mm512_fnmadd_ps (_mm512_mul_ps (halfT, r), r, _mm512_set1_ps (1.5f));
            return _mm512_mul_ps (s, _mm512_mul_ps (r, correction));
        }
    } // namespace
} // namespace hv::neural::avx512
