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
        // Four pixels of four floats to their 4096-step indices (colours) and alpha bytes, then the
        // colours through (255 j + 2048) >> 12; 32-bit lanes, pixels 0-1 in a, 2-3 in b.
        inline void encodeFour (const float* line, __m256i& a, __m256i& b) noexcept
        {
            const __m256 scale = _mm256_setr_ps (4096.0f, 4096.0f, 4096.0f, 255.0f, 4096.0f, 4096.0f, 4096.0f, 255.0f);
            const __m256 limit = _mm256_setr_ps (4095.0f, 4095.0f, 4095.0f, 255.0f, 4095.0f, 4095.0f, 4095.0f, 255.0f);
            const __m256 half = _mm256_set1_ps (0.5f);
            const __m256i alphaLanes = _mm256_setr_epi32 (0, 0, 0, -1, 0, 0, 0, -1);
            const __m256i bias = _mm256_set1_epi32 (2048);

            // Multiply, then add: the same roundings as the four-wide form.
            const __m256i ja = _mm256_cvttps_epi32 (
                _mm256_min_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (line), scale), half), limit));
            const __m256i jb = _mm256_cvttps_epi32 (
                _mm256_min_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (line + 8), scale), half), limit));

            const __m256i ca =
                _mm256_srai_epi32 (_mm256_add_epi32 (_mm256_sub_epi32 (_mm256_slli_epi32 (ja, 8), ja), bias), 12);
            const __m256i cb =
                _mm256_srai_epi32 (_mm256_add_epi32 (_mm256_sub_epi32 (_mm256_slli_epi32 (jb, 8), jb), bias), 12);

            a = _mm256_blendv_epi8 (ca, ja, alphaLanes);
            b = _mm256_blendv_epi8 (cb, jb, alphaLanes);
        }

        // 16-bit lanes (pixels 0 and 2 in the low half, 1 and 3 in the high) to 16 bytes in order.
        inline __m128i toBytesInOrder (__m256i words) noexcept
        {
            const __m256i bytes = _mm256_packus_epi16 (words, words);
            return _mm256_castsi256_si128 (
                _mm256_permutevar8x32_epi32 (bytes, _mm256_setr_epi32 (0, 4, 1, 5, 0, 4, 1, 5)));
        }
    } // namespace

    void writeRgb (const float* line, int width, std::uint8_t* dst) noexcept
    {
        // Twelve bytes to keep out of sixteen; the four extra land on the next pixels, written later.
        const __m128i squeeze = _mm_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        int x = 0;

        for (; x + 6 <= width; x += 4, line += 16, dst += 12)
        {
            __m256i a, b;
            encodeFour (line, a, b);
            const __m128i bytes = _mm_shuffle_epi8 (toBytesInOrder (_mm256_packs_epi32 (a, b)), squeeze);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), bytes);
        }

        sse::writeRgb (line, width - x, dst);
    }

    void writeArgb (const float* line, int width, std::uint8_t* dst) noexcept
    {
        const __m256i alphaLanes = _mm256_setr_epi16 (0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
        const __m256i opaque = _mm256_set1_epi16 (255);
        const __m256i rounding = _mm256_set1_epi16 (127);
        int x = 0;

        for (; x + 4 <= width; x += 4, line += 16, dst += 16)
        {
            __m256i a, b;
            encodeFour (line, a, b);

            // c * alpha + 127 stays below 65536 in 16-bit lanes.
            const __m256i v = _mm256_packs_epi32 (a, b);
            const __m256i alpha = _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (v, 0xff), 0xff);
            const __m256i premultiplied =
                _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_mullo_epi16 (v, alpha), rounding), 8);
            const __m256i keep = _mm256_or_si256 (alphaLanes, _mm256_cmpeq_epi16 (alpha, opaque));
            const __m256i result = _mm256_blendv_epi8 (premultiplied, v, keep);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), toBytesInOrder (result));
        }

        sse::writeArgb (line, width - x, dst);
    }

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
