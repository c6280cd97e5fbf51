// The eight-wide kernels (two pixels per register, fused multiply-add). This unit alone is compiled
// with -mavx2 -mfma and is only called after the CPU has reported both; it defines nothing with
// external linkage but its entry points and calls no inline library code.
//
// A multiply-add takes four cycles before its result can be added to again, and two can start per
// cycle: eight independent sums keep the units busy.

#include "LanczosKernels.h"

#include <immintrin.h>

namespace hv::imaging::avx2
{
    void filterColumns (const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept
    {
        int i = 0;

        for (; i + 64 <= numFloats; i += 64)
        {
            __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
            __m256 a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
            __m256 a4 = _mm256_setzero_ps(), a5 = _mm256_setzero_ps();
            __m256 a6 = _mm256_setzero_ps(), a7 = _mm256_setzero_ps();

            for (int t = 0; t < taps; ++t)
            {
                const __m256 w = _mm256_broadcast_ss (weights + t);
                const float* r = rows[t] + i;
                a0 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r), a0);
                a1 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r + 8), a1);
                a2 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r + 16), a2);
                a3 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r + 24), a3);
                a4 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r + 32), a4);
                a5 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r + 40), a5);
                a6 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r + 48), a6);
                a7 = _mm256_fmadd_ps (w, _mm256_loadu_ps (r + 56), a7);
            }

            _mm256_storeu_ps (out + i, a0);
            _mm256_storeu_ps (out + i + 8, a1);
            _mm256_storeu_ps (out + i + 16, a2);
            _mm256_storeu_ps (out + i + 24, a3);
            _mm256_storeu_ps (out + i + 32, a4);
            _mm256_storeu_ps (out + i + 40, a5);
            _mm256_storeu_ps (out + i + 48, a6);
            _mm256_storeu_ps (out + i + 56, a7);
        }

        for (; i + 8 <= numFloats; i += 8)
        {
            __m256 a = _mm256_setzero_ps();

            for (int t = 0; t < taps; ++t)
                a = _mm256_fmadd_ps (_mm256_broadcast_ss (weights + t), _mm256_loadu_ps (rows[t] + i), a);

            _mm256_storeu_ps (out + i, a);
        }

        for (; i < numFloats; i += 4)
        {
            __m128 a = _mm_setzero_ps();

            for (int t = 0; t < taps; ++t)
                a = _mm_fmadd_ps (_mm_broadcast_ss (weights + t), _mm_loadu_ps (rows[t] + i), a);

            _mm_storeu_ps (out + i, a);
        }
    }

    namespace
    {
        // Two taps per register: neighbouring source pixels are neighbours in memory, and so are
        // their fourfold weights. Pairs alternate between two sums.
        inline __m128 filterPixel (const float* p, const float* w, int taps) noexcept
        {
            __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps();
            int t = 0;

            for (; t + 4 <= taps; t += 4)
            {
                a = _mm256_fmadd_ps (_mm256_loadu_ps (p + t * 4), _mm256_loadu_ps (w + t * 4), a);
                b = _mm256_fmadd_ps (_mm256_loadu_ps (p + t * 4 + 8), _mm256_loadu_ps (w + t * 4 + 8), b);
            }

            if (t + 2 <= taps)
            {
                a = _mm256_fmadd_ps (_mm256_loadu_ps (p + t * 4), _mm256_loadu_ps (w + t * 4), a);
                t += 2;
            }

            a = _mm256_add_ps (a, b);
            __m128 s = _mm_add_ps (_mm256_castps256_ps128 (a), _mm256_extractf128_ps (a, 1));

            if (t < taps)
                s = _mm_fmadd_ps (_mm_loadu_ps (p + t * 4), _mm_loadu_ps (w + t * 4), s);

            return s;
        }
    } // namespace

    void
    filterRow (const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 one = _mm_set1_ps (1.0f);
        const int stride = taps * 4;
        int x = 0;

        // Four pixels at a time, two sums each: eight chains in flight.
        for (; x + 4 <= dstWidth; x += 4)
        {
            const float* p0 = in + starts[x] * 4;
            const float* p1 = in + starts[x + 1] * 4;
            const float* p2 = in + starts[x + 2] * 4;
            const float* p3 = in + starts[x + 3] * 4;
            const float* w0 = weights + x * stride;
            const float* w1 = w0 + stride;
            const float* w2 = w1 + stride;
            const float* w3 = w2 + stride;

            __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(),
                   a3 = _mm256_setzero_ps();
            __m256 b0 = _mm256_setzero_ps(), b1 = _mm256_setzero_ps(), b2 = _mm256_setzero_ps(),
                   b3 = _mm256_setzero_ps();
            int t = 0;

            for (; t + 4 <= taps; t += 4)
            {
                const int o = t * 4;
                a0 = _mm256_fmadd_ps (_mm256_loadu_ps (p0 + o), _mm256_loadu_ps (w0 + o), a0);
                a1 = _mm256_fmadd_ps (_mm256_loadu_ps (p1 + o), _mm256_loadu_ps (w1 + o), a1);
                a2 = _mm256_fmadd_ps (_mm256_loadu_ps (p2 + o), _mm256_loadu_ps (w2 + o), a2);
                a3 = _mm256_fmadd_ps (_mm256_loadu_ps (p3 + o), _mm256_loadu_ps (w3 + o), a3);
                b0 = _mm256_fmadd_ps (_mm256_loadu_ps (p0 + o + 8), _mm256_loadu_ps (w0 + o + 8), b0);
                b1 = _mm256_fmadd_ps (_mm256_loadu_ps (p1 + o + 8), _mm256_loadu_ps (w1 + o + 8), b1);
                b2 = _mm256_fmadd_ps (_mm256_loadu_ps (p2 + o + 8), _mm256_loadu_ps (w2 + o + 8), b2);
                b3 = _mm256_fmadd_ps (_mm256_loadu_ps (p3 + o + 8), _mm256_loadu_ps (w3 + o + 8), b3);
            }

            if (t + 2 <= taps)
            {
                const int o = t * 4;
                a0 = _mm256_fmadd_ps (_mm256_loadu_ps (p0 + o), _mm256_loadu_ps (w0 + o), a0);
                a1 = _mm256_fmadd_ps (_mm256_loadu_ps (p1 + o), _mm256_loadu_ps (w1 + o), a1);
                a2 = _mm256_fmadd_ps (_mm256_loadu_ps (p2 + o), _mm256_loadu_ps (w2 + o), a2);
                a3 = _mm256_fmadd_ps (_mm256_loadu_ps (p3 + o), _mm256_loadu_ps (w3 + o), a3);
                t += 2;
            }

            a0 = _mm256_add_ps (a0, b0);
            a1 = _mm256_add_ps (a1, b1);
            a2 = _mm256_add_ps (a2, b2);
            a3 = _mm256_add_ps (a3, b3);

            __m128 s0 = _mm_add_ps (_mm256_castps256_ps128 (a0), _mm256_extractf128_ps (a0, 1));
            __m128 s1 = _mm_add_ps (_mm256_castps256_ps128 (a1), _mm256_extractf128_ps (a1, 1));
            __m128 s2 = _mm_add_ps (_mm256_castps256_ps128 (a2), _mm256_extractf128_ps (a2, 1));
            __m128 s3 = _mm_add_ps (_mm256_castps256_ps128 (a3), _mm256_extractf128_ps (a3, 1));

            if (t < taps)
            {
                const int o = t * 4;
                s0 = _mm_fmadd_ps (_mm_loadu_ps (p0 + o), _mm_loadu_ps (w0 + o), s0);
                s1 = _mm_fmadd_ps (_mm_loadu_ps (p1 + o), _mm_loadu_ps (w1 + o), s1);
                s2 = _mm_fmadd_ps (_mm_loadu_ps (p2 + o), _mm_loadu_ps (w2 + o), s2);
                s3 = _mm_fmadd_ps (_mm_loadu_ps (p3 + o), _mm_loadu_ps (w3 + o), s3);
            }

            _mm_storeu_ps (out + x * 4, _mm_min_ps (_mm_max_ps (s0, zero), one));
            _mm_storeu_ps (out + x * 4 + 4, _mm_min_ps (_mm_max_ps (s1, zero), one));
            _mm_storeu_ps (out + x * 4 + 8, _mm_min_ps (_mm_max_ps (s2, zero), one));
            _mm_storeu_ps (out + x * 4 + 12, _mm_min_ps (_mm_max_ps (s3, zero), one));
        }

        for (; x < dstWidth; ++x)
        {
            const __m128 s = filterPixel (in + starts[x] * 4, weights + x * stride, taps);
            _mm_storeu_ps (out + x * 4, _mm_min_ps (_mm_max_ps (s, zero), one));
        }
    }

    void filterRowPacked (const float* in,
                          const int* starts,
                          const float*,
                          const float* pairWeights,
                          int taps,
                          float* out,
                          int dstWidth) noexcept
    {
        // Two three-float pixels per register (six floats, the last two weighed 0); at the end the
        // second pixel's sums are moved onto the first's.
        const __m128 zero = _mm_setzero_ps();
        const __m128 one = _mm_set1_ps (1.0f);
        const __m256i secondPixel = _mm256_setr_epi32 (3, 4, 5, 6, 7, 7, 7, 7);
        const int pairs = (taps + 1) / 2;
        const int stride = pairs * 8;
        int x = 0;

        auto finish = [&] (__m256 a, __m256 b, float* dst)
        {
            const __m256 s = _mm256_add_ps (a, b);
            const __m256 folded = _mm256_add_ps (s, _mm256_permutevar8x32_ps (s, secondPixel));
            _mm_storeu_ps (dst, _mm_min_ps (_mm_max_ps (_mm256_castps256_ps128 (folded), zero), one));
        };

        // Four pixels at a time, two sums each: eight chains in flight.
        for (; x + 4 <= dstWidth; x += 4)
        {
            const float* p0 = in + starts[x] * 3;
            const float* p1 = in + starts[x + 1] * 3;
            const float* p2 = in + starts[x + 2] * 3;
            const float* p3 = in + starts[x + 3] * 3;
            const float* w0 = pairWeights + x * stride;
            const float* w1 = w0 + stride;
            const float* w2 = w1 + stride;
            const float* w3 = w2 + stride;

            __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(),
                   a3 = _mm256_setzero_ps();
            __m256 b0 = _mm256_setzero_ps(), b1 = _mm256_setzero_ps(), b2 = _mm256_setzero_ps(),
                   b3 = _mm256_setzero_ps();
            int k = 0;

            for (; k + 2 <= pairs; k += 2)
            {
                const int o = k * 6, v = k * 8;
                a0 = _mm256_fmadd_ps (_mm256_loadu_ps (p0 + o), _mm256_loadu_ps (w0 + v), a0);
                a1 = _mm256_fmadd_ps (_mm256_loadu_ps (p1 + o), _mm256_loadu_ps (w1 + v), a1);
                a2 = _mm256_fmadd_ps (_mm256_loadu_ps (p2 + o), _mm256_loadu_ps (w2 + v), a2);
                a3 = _mm256_fmadd_ps (_mm256_loadu_ps (p3 + o), _mm256_loadu_ps (w3 + v), a3);
                b0 = _mm256_fmadd_ps (_mm256_loadu_ps (p0 + o + 6), _mm256_loadu_ps (w0 + v + 8), b0);
                b1 = _mm256_fmadd_ps (_mm256_loadu_ps (p1 + o + 6), _mm256_loadu_ps (w1 + v + 8), b1);
                b2 = _mm256_fmadd_ps (_mm256_loadu_ps (p2 + o + 6), _mm256_loadu_ps (w2 + v + 8), b2);
                b3 = _mm256_fmadd_ps (_mm256_loadu_ps (p3 + o + 6), _mm256_loadu_ps (w3 + v + 8), b3);
            }

            if (k < pairs)
            {
                const int o = k * 6, v = k * 8;
                a0 = _mm256_fmadd_ps (_mm256_loadu_ps (p0 + o), _mm256_loadu_ps (w0 + v), a0);
                a1 = _mm256_fmadd_ps (_mm256_loadu_ps (p1 + o), _mm256_loadu_ps (w1 + v), a1);
                a2 = _mm256_fmadd_ps (_mm256_loadu_ps (p2 + o), _mm256_loadu_ps (w2 + v), a2);
                a3 = _mm256_fmadd_ps (_mm256_loadu_ps (p3 + o), _mm256_loadu_ps (w3 + v), a3);
            }

            finish (a0, b0, out + x * 4);
            finish (a1, b1, out + x * 4 + 4);
            finish (a2, b2, out + x * 4 + 8);
            finish (a3, b3, out + x * 4 + 12);
        }

        for (; x < dstWidth; ++x)
        {
            const float* p = in + starts[x] * 3;
            const float* w = pairWeights + x * stride;
            __m256 a = _mm256_setzero_ps();

            for (int k = 0; k < pairs; ++k)
                a = _mm256_fmadd_ps (_mm256_loadu_ps (p + k * 6), _mm256_loadu_ps (w + k * 8), a);

            finish (a, _mm256_setzero_ps(), out + x * 4);
        }
    }
} // namespace hv::imaging::avx2
