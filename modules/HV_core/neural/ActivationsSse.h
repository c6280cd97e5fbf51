#pragma once

// Four-float forms of the activations, for the baseline translation units only.

#include "Activations.h"

#include <emmintrin.h>

namespace hv::neural::sse
{
    /** sigmoid (z) from its exponent a = -z log2(e); the LSTM kernels get a straight from weights
        that carry the factor. */
    template <ActivationOrder order>
    static inline __m128 sigmoidOfExponent (__m128 a) noexcept
    {
        // max/min with the variable first: a NaN comes out as the bound.
        a = _mm_max_ps (a, _mm_set1_ps (Activations::minExponent));
        a = _mm_min_ps (a, _mm_set1_ps (Activations::maxExponent));

        // n = trunc (a), one less when a is negative; the compare mask is -1 there.
        const __m128i negative = _mm_castps_si128 (_mm_cmplt_ps (a, _mm_setzero_ps()));
        const __m128i n = _mm_add_epi32 (_mm_cvttps_epi32 (a), negative);
        const __m128 f = _mm_sub_ps (a, _mm_cvtepi32_ps (n));

        __m128 p;
        if constexpr (order == ActivationOrder::full)
        {
            constexpr auto& c = Activations::exp2Full;
            p = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (c[5]), f), _mm_set1_ps (c[4]));
            p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (c[3]));
            p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (c[2]));
            p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (c[1]));
            p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (c[0]));
        }
        else
        {
            constexpr auto& c = Activations::exp2Lighter;
            p = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (c[3]), f), _mm_set1_ps (c[2]));
            p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (c[1]));
            p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (c[0]));
        }
        const __m128 one = _mm_set1_ps (1.0f);
        p = _mm_add_ps (_mm_mul_ps (p, f), one);

        // P (f) lies in [1, 2], so adding n to its exponent field is the product P (f) 2^n.
        const __m128 twoToA = _mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (p), _mm_slli_epi32 (n, 23)));
        return _mm_div_ps (one, _mm_add_ps (one, twoToA));
    }

    template <ActivationOrder order>
    static inline __m128 sigmoid (__m128 z) noexcept
    {
        return sigmoidOfExponent<order> (_mm_mul_ps (z, _mm_set1_ps (Activations::minusLog2e)));
    }

    template <ActivationOrder order>
    static inline __m128 tanh (__m128 z) noexcept
    {
        constexpr float limit =
            order == ActivationOrder::full ? Activations::tanhLimitFull : Activations::tanhLimitLighter;
        z = _mm_min_ps (z, _mm_set1_ps (limit));
        z = _mm_max_ps (z, _mm_set1_ps (-limit));

        const __m128 z2 = _mm_mul_ps (z, z);
        __m128 p;
        if constexpr (order == ActivationOrder::full)
        {
            constexpr auto& c = Activations::sinhFull;
            p = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (c[3]), z2), _mm_set1_ps (c[2]));
            p = _mm_add_ps (_mm_mul_ps (p, z2), _mm_set1_ps (c[1]));
            p = _mm_add_ps (_mm_mul_ps (p, z2), _mm_set1_ps (c[0]));
        }
        else
        {
            constexpr auto& c = Activations::sinhLighter;
            p = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (c[1]), z2), _mm_set1_ps (c[0]));
        }
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 s = _mm_mul_ps (z, _mm_add_ps (_mm_mul_ps (p, z2), one));

        // r ~ 1 / sqrt (t), then r (1.5 - 0.5 t r^2). t >= 1, so halving it is one less in its
        // exponent field.
        const __m128 t = _mm_add_ps (_mm_mul_ps (s, s), one);
        __m128 r = _mm_rsqrt_ps (t);
        const __m128 halfT = _mm_castsi128_ps (_mm_sub_epi32 (_mm_castps_si128 (t), _mm_set1_epi32 (1 << 23)));
        r = _mm_mul_ps (r, _mm_sub_ps (_mm_set1_ps (1.5f), _mm_mul_ps (_mm_mul_ps (halfT, r), r)));
        return _mm_mul_ps (s, r);
    }
} // namespace hv::neural::sse
