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
        // Three floats per pixel: every byte of the line becomes one float.
        const int count = width * 3;
        const __m256 k = _mm256_set1_ps (byteToUnit);
        int i = 0;

        for (; i + 16 <= count; i += 16)
        {
            const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
            _mm256_storeu_ps (line + i, _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (b)), k));
            _mm256_storeu_ps (line + i + 8,
                              _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_unpackhi_epi64 (b, b))), k));
        }

        for (; i < count; ++i)
            line[i] = (float)src[i] * byteToUnit;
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
