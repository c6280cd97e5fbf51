// AVX2 forms of the pixel reads. Compiled with -mavx2 -mfma and only called after the CPU has
// reported both; nothing here has external linkage but the entry points.

#include "PixelConversion.h"

#include <immintrin.h>

namespace hv::imaging::avx2
{
    namespace
    {
        constexpr float byteToUnit = 1.0f / 255.0f;
        constexpr float roundingMargin = 0.001f;
    } // namespace

    void readRgb (const std::uint8_t* src, int width, float* line) noexcept
    {
        const __m256 k = _mm256_set1_ps (byteToUnit);
        // Four three-byte pixels to four four-byte ones (the fourth byte zero).
        const __m128i spread = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        int x = 0;

        // Sixteen bytes read per four pixels: stop while the read stays inside the line.
        for (; x + 6 <= width; x += 4, src += 12, line += 16)
        {
            const __m128i bytes = _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src)), spread);
            const __m256 p01 = _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (bytes));
            const __m256 p23 = _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_unpackhi_epi64 (bytes, bytes)));
            _mm256_storeu_ps (line, _mm256_mul_ps (p01, k));
            _mm256_storeu_ps (line + 8, _mm256_mul_ps (p23, k));
        }

        for (; x < width; ++x, src += 3, line += 4)
        {
            line[0] = (float)src[0] * byteToUnit;
            line[1] = (float)src[1] * byteToUnit;
            line[2] = (float)src[2] * byteToUnit;
            line[3] = 0.0f;
        }
    }

    void readArgb (const std::uint8_t* src, int width, float* line) noexcept
    {
        const __m256 k = _mm256_set1_ps (byteToUnit);
        const __m256 margin = _mm256_set1_ps (roundingMargin);
        const __m256 most = _mm256_set1_ps (255.0f);
        int x = 0;

        // Two pixels per register.
        for (; x + 2 <= width; x += 2, src += 8, line += 8)
        {
            const int a0 = src[3], a1 = src[7];
            const __m256 bytes =
                _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (src))));

            if ((a0 & a1) == 255)
            {
                _mm256_storeu_ps (line, _mm256_mul_ps (bytes, k));
            }
            else if ((a0 | a1) == 0)
            {
                _mm256_storeu_ps (line, _mm256_setzero_ps());
            }
            else
            {
                const float f0 = unpremultiplyFactors[a0], f1 = unpremultiplyFactors[a1];
                const __m256 factor = _mm256_setr_ps (f0, f0, f0, 1.0f, f1, f1, f1, 1.0f);
                __m256 v = _mm256_min_ps (_mm256_add_ps (_mm256_mul_ps (bytes, factor), margin), most);
                v = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (v));
                _mm256_storeu_ps (line, _mm256_mul_ps (v, k));
            }
        }

        if (x < width)
        {
            const int a = src[3];
            const float f = unpremultiplyFactors[a];

            for (int c = 0; c < 3; ++c)
            {
                float v = (float)src[c] * f + roundingMargin;
                v = v < 255.0f ? v : 255.0f;
                line[c] = (float)(int)v * byteToUnit;
            }

            line[3] = (float)a * byteToUnit;
        }
    }
} // namespace hv::imaging::avx2
