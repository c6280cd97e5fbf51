// The four-wide kernels, baseline x86-64: one pixel (four floats) per register. Without fused
// multiply-add every tap is a multiply and an addition; additions take three cycles and two can
// start per cycle, so eight independent sums keep them busy.

#include "LanczosKernels.h"

#include <immintrin.h>

namespace hv::imaging::sse
{
    namespace
    {
        // The arguments stand in the order of a fused multiply-add, but the result is rounded
        // twice, after the product and after the sum, so its last bits can differ from a fused
        // one.
        inline __m128 madd (__m128 a, __m128 b, __m128 sum) noexcept
        {
            return _mm_add_ps (sum, _mm_mul_ps (a, b));
        }
    } // namespace

    // Forms the weighted sum of the given rows at each float position without regard to where
    // pixels begin, so it serves three-float and four-float lines alike. Reads and writes go in
    // fours: numFloats has to be a multiple of four, or the buffers need room up to the next one.
    // Sums are not limited here, because overshoot from negative weights can still be balanced by
    // the row pass, which limits the final result.
    void filterColumns (const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept
    {
        int i = 0;

        // A round takes 32 floats through all taps before moving on, so the sums stay in registers
        // and out is written once per position. With numFloats = 100, three rounds cover floats 0
        // to 95 and the loop below does the last four.
        for (; i + 32 <= numFloats; i += 32)
        {
            __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
            __m128 a4 = _mm_setzero_ps(), a5 = _mm_setzero_ps(), a6 = _mm_setzero_ps(), a7 = _mm_setzero_ps();

            for (int t = 0; t < taps; ++t)
            {
                const __m128 w = _mm_set1_ps (weights[t]);
                const float* r = rows[t] + i;
                a0 = madd (w, _mm_loadu_ps (r), a0);
                a1 = madd (w, _mm_loadu_ps (r + 4), a1);
                a2 = madd (w, _mm_loadu_ps (r + 8), a2);
                a3 = madd (w, _mm_loadu_ps (r + 12), a3);
                a4 = madd (w, _mm_loadu_ps (r + 16), a4);
                a5 = madd (w, _mm_loadu_ps (r + 20), a5);
                a6 = madd (w, _mm_loadu_ps (r + 24), a6);
                a7 = madd (w, _mm_loadu_ps (r + 28), a7);
            }

            _mm_storeu_ps (out + i, a0);
            _mm_storeu_ps (out + i + 4, a1);
            _mm_storeu_ps (out + i + 8, a2);
            _mm_storeu_ps (out + i + 12, a3);
            _mm_storeu_ps (out + i + 16, a4);
            _mm_storeu_ps (out + i + 20, a5);
            _mm_storeu_ps (out + i + 24, a6);
            _mm_storeu_ps (out + i + 28, a7);
        }

        for (; i < numFloats; i += 4)
        {
            __m128 a = _mm_setzero_ps();

            for (int t = 0; t < taps; ++t)
                a = madd (_mm_set1_ps (weights[t]), _mm_loadu_ps (rows[t] + i), a);

            _mm_storeu_ps (out + i, a);
        }
    }

    namespace
    {
        // pixelStride is the distance in floats between input pixels; the output and the weights
        // keep four floats per pixel and per tap whatever it is.
        template <int pixelStride>
        void filterRowWithStride (
            const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept
        {
            const __m128 zero = _mm_setzero_ps();
            const __m128 one = _mm_set1_ps (1.0f);
            const int stride = taps * 4;
            int x = 0;

            // Four pixels at a time, two sums each.
            for (; x + 4 <= dstWidth; x += 4)
            {
                // starts counts pixels, so it is scaled to floats here. The weights of pixel x
                // begin at x * taps * 4: with 6 taps, those of pixel 2 begin at float 48.
                const float* p0 = in + starts[x] * pixelStride;
                const float* p1 = in + starts[x + 1] * pixelStride;
                const float* p2 = in + starts[x + 2] * pixelStride;
                const float* p3 = in + starts[x + 3] * pixelStride;
                const float* w0 = weights + x * stride;
                const float* w1 = w0 + stride;
                const float* w2 = w1 + stride;
                const float* w3 = w2 + stride;

                __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
                __m128 b0 = _mm_setzero_ps(), b1 = _mm_setzero_ps(), b2 = _mm_setzero_ps(), b3 = _mm_setzero_ps();
                int t = 0;

                // Even taps go to the a sums and odd taps to the b sums, which makes eight
                // independent sums for the four pixels.
                for (; t + 2 <= taps; t += 2)
                {
                    const int o = t * pixelStride, v = t * 4;
                    a0 = madd (_mm_loadu_ps (p0 + o), _mm_loadu_ps (w0 + v), a0);
                    a1 = madd (_mm_loadu_ps (p1 + o), _mm_loadu_ps (w1 + v), a1);
                    a2 = madd (_mm_loadu_ps (p2 + o), _mm_loadu_ps (w2 + v), a2);
                    a3 = madd (_mm_loadu_ps (p3 + o), _mm_loadu_ps (w3 + v), a3);
                    b0 = madd (_mm_loadu_ps (p0 + o + pixelStride), _mm_loadu_ps (w0 + v + 4), b0);
                    b1 = madd (_mm_loadu_ps (p1 + o + pixelStride), _mm_loadu_ps (w1 + v + 4), b1);
                    b2 = madd (_mm_loadu_ps (p2 + o + pixelStride), _mm_loadu_ps (w2 + v + 4), b2);
                    b3 = madd (_mm_loadu_ps (p3 + o + pixelStride), _mm_loadu_ps (w3 + v + 4), b3);
                }

                // An odd number of taps leaves one over: with 7, the loop handles taps 0 to 5 and
                // tap 6 is added to the a sums here.
                if (t < taps)
                {
                    const int o = t * pixelStride, v = t * 4;
                    a0 = madd (_mm_loadu_ps (p0 + o), _mm_loadu_ps (w0 + v), a0);
                    a1 = madd (_mm_loadu_ps (p1 + o), _mm_loadu_ps (w1 + v), a1);
                    a2 = madd (_mm_loadu_ps (p2 + o), _mm_loadu_ps (w2 + v), a2);
                    a3 = madd (_mm_loadu_ps (p3 + o), _mm_loadu_ps (w3 + v), a3);
                }

                // Negative weights can push a result below 0 or above 1, hence the limits. The
                // operand order matters: _mm_max_ps returns its second operand when either one is
                // NaN, so a NaN comes out as 0.
                _mm_storeu_ps (out + x * 4, _mm_min_ps (_mm_max_ps (_mm_add_ps (a0, b0), zero), one));
                _mm_storeu_ps (out + x * 4 + 4, _mm_min_ps (_mm_max_ps (_mm_add_ps (a1, b1), zero), one));
                _mm_storeu_ps (out + x * 4 + 8, _mm_min_ps (_mm_max_ps (_mm_add_ps (a2, b2), zero), one));
                _mm_storeu_ps (out + x * 4 + 12, _mm_min_ps (_mm_max_ps (_mm_add_ps (a3, b3), zero), one));
            }

            // Up to three pixels remain. Their taps are added in one chain instead of two, so the
            // rounding can differ slightly from the loop above.
            for (; x < dstWidth; ++x)
            {
                const float* p = in + starts[x] * pixelStride;
                const float* w = weights + x * stride;
                __m128 a = _mm_setzero_ps();

                for (int t = 0; t < taps; ++t)
                    a = madd (_mm_loadu_ps (p + t * pixelStride), _mm_loadu_ps (w + t * 4), a);

                _mm_storeu_ps (out + x * 4, _mm_min_ps (_mm_max_ps (a, zero), one));
            }
        }
    } // namespace

    void
    filterRow (const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept
    {
        filterRowWithStride<4> (in, starts, weights, taps, out, dstWidth);
    }

    // Each read takes a fourth float from the next pixel; it only reaches the fourth result, which
    // has no meaning for three-float pixels.
    void filterRowPacked (const float* in,
                          const int* starts,
                          const float* weights,
                          const float*,
                          int taps,
                          float* out,
                          int dstWidth) noexcept
    {
        // The unnamed parameter, the pair weights, is ignored here in favour of the fourfold ones.
        // For source pixel k a read covers floats 3k to 3k + 3, so the input line needs at least
        // one readable float after its last pixel.
        filterRowWithStride<3> (in, starts, weights, taps, out, dstWidth);
    }
} // namespace hv::imaging::sse
