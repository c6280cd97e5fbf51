/*
 * Builds the kernel weights once, in the constructor, and applies them to four output samples per
 * call. The constructor fills the phase rows, derives the closing row from the first, then
 * normalises them all. interpolateFour() reads two adjacent rows for each output, weights that
 * output's eight input samples with both and blends the two sums. After construction the table is
 * only read.
 */
#include "SincInterpolationTable.h"

#include <juce_core/juce_core.h>

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv
{
    SincInterpolationTable::SincInterpolationTable()
    {
        // The sinc takes π in single precision, the cos² window π in double; the product is formed in
        // double and stored as float.
        const auto sincPi = (double)juce::MathConstants<float>::pi;
        const auto windowPi = juce::MathConstants<double>::pi;

        for (int row = 0; row < numPhases; ++row)
        {
            for (int k = 0; k < numTaps; ++k)
            {
                // Signed distance from tap k to the interpolated point: at row 16, taps 3 and 4
                // get 0.5 and -0.5, hence equal weights.
                const auto d = 3.0 - k + row / (double)numPhases;

                // Reached only at row 0, tap 3, where sin (x) / x would be 0 / 0. The exact
                // comparison holds because row / 32 has no rounding error.
                if (d == 0.0)
                {
                    rows[(size_t)row][(size_t)k] = 1.0f;
                    continue;
                }

                const auto x = sincPi * d;
                const auto window = std::cos (windowPi * d / 8.0);
                rows[(size_t)row][(size_t)k] = (float)(std::sin (x) / x * window * window);
            }
        }

        // Phase 32/32 is phase 0 one tap further on.
        const auto& first = rows[0];
        // Copied before the scaling below, while the centre weight is still exactly 1. The leading
        // 0 is the window's zero at distance 4.
        rows[numPhases] = { 0.0f, first[0], first[1], first[2], 1.0f, first[4], first[5], first[6] };

        for (auto& r : rows)
        {
            double sum = 0.0;
            for (auto v : r)
                sum += (double)v;

            for (auto& v : r)
            {
                const auto normalised = (float)((double)v / sum);
                // Row 0, tap 7 (d = -4) comes out near 1e-40 rather than 0, since the cosine of a
                // rounded π/2 isn't quite zero; flushing it keeps subnormals out of the audio
                // loops.
                v = std::abs (normalised) < std::numeric_limits<float>::min() ? 0.0f : normalised;
            }
        }
    }

    void SincInterpolationTable::interpolateFour (const float* const* taps,
                                                  const int* rowIndices,
                                                  const float* blends,
                                                  float* out) const noexcept
    {
#if defined(__SSE2__)
        // Lane j holds output j; every lane runs interpolate()'s sums in their order.
        const auto transposedHalf = [] (const float* p0, const float* p1, const float* p2, const float* p3, __m128* k)
        {
            // Unaligned loads, because taps may start at any sample of a FIFO. After the
            // transpose, k[i] holds element i of all four lanes.
            k[0] = _mm_loadu_ps (p0);
            k[1] = _mm_loadu_ps (p1);
            k[2] = _mm_loadu_ps (p2);
            k[3] = _mm_loadu_ps (p3);
            _MM_TRANSPOSE4_PS (k[0], k[1], k[2], k[3]);
        };

        const float* lower[4];
        const float* upper[4];
        for (int j = 0; j < 4; ++j)
        {
            lower[j] = rows[(size_t)rowIndices[j]].data();
            // Row indices go up to 31, so the upper row is at most 32, the extra one.
            upper[j] = rows[(size_t)rowIndices[j] + 1].data();
        }

        auto a = _mm_setzero_ps();
        auto b = _mm_setzero_ps();

        for (int half = 0; half < numTaps; half += 4)
        {
            __m128 t[4], l[4], u[4];
            transposedHalf (taps[0] + half, taps[1] + half, taps[2] + half, taps[3] + half, t);
            transposedHalf (lower[0] + half, lower[1] + half, lower[2] + half, lower[3] + half, l);
            transposedHalf (upper[0] + half, upper[1] + half, upper[2] + half, upper[3] + half, u);

            for (int k = 0; k < 4; ++k)
            {
                a = _mm_add_ps (a, _mm_mul_ps (l[k], t[k]));
                b = _mm_add_ps (b, _mm_mul_ps (u[k], t[k]));
            }
        }

        _mm_storeu_ps (out, _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), _mm_loadu_ps (blends))));
#else
        // Writes each output before the next lane's taps are read, so out must not overlap them.
        for (int j = 0; j < 4; ++j)
        {
            const auto& lowerRow = rows[(size_t)rowIndices[j]];
            const auto& upperRow = rows[(size_t)rowIndices[j] + 1];
            float a = 0.0f, b = 0.0f;
            for (int k = 0; k < numTaps; ++k)
            {
                a += lowerRow[(size_t)k] * taps[j][k];
                b += upperRow[(size_t)k] * taps[j][k];
            }
            out[j] = a + (b - a) * blends[j];
        }
#endif
    }
} // namespace hv
