// Baseline x86-64 (SSE2) forms of the pixel conversions.

#include "PixelConversion.h"

#include <cstring>
#include <emmintrin.h>

namespace hv::imaging
{
    namespace
    {
        // Entry a holds 255 / a, the factor that undoes premultiplication by alpha a. Entry 0
        // stays 0 from the initialiser, since the loop starts at 1 to avoid dividing by zero.
        struct Factors
        {
            float values[256];

            constexpr Factors() noexcept
                : values {}
            {
                for (int a = 1; a < 256; ++a)
                    values[a] = 255.0f / (float)a;
            }
        };

        // constexpr has the table built at compile time, so it is ready before any code runs.
        constexpr Factors factors;

        constexpr float byteToUnit = 1.0f / 255.0f;
        constexpr float roundingMargin = 0.001f;

        inline __m128 loadFourBytes (const std::uint8_t* p) noexcept
        {
            // memcpy reads the four bytes without any demand on the alignment of p. Interleaving
            // with zeros then widens them from 8 to 16 to 32 bits, keeping their order.
            std::int32_t v;
            std::memcpy (&v, p, 4);
            const __m128i zero = _mm_setzero_si128();
            const __m128i b = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (v), zero);
            return _mm_cvtepi32_ps (_mm_unpacklo_epi16 (b, zero));
        }

        // Un-premultiplied floats of one ARGB pixel with alpha 1...254.
        inline __m128 unpremultiply (__m128 bytes, int alpha) noexcept
        {
            // The alpha lane gets the factor 1 and so passes through unchanged: the margin added
            // below is cut off again by the truncation.
            const __m128 factor =
                _mm_setr_ps (factors.values[alpha], factors.values[alpha], factors.values[alpha], 1.0f);
            // Truncation would drop a whole step if a product meant to be an integer came out a
            // hair too low, so a small margin is added first. With alpha 51 the factor is 5, and a
            // byte of 20 gives 100.001, then 100, then 100 / 255.
            __m128 v = _mm_add_ps (_mm_mul_ps (bytes, factor), _mm_set1_ps (roundingMargin));
            // A colour byte above its alpha would exceed full scale: 200 at alpha 100 gives 510
            // and is held at 255.
            v = _mm_min_ps (v, _mm_set1_ps (255.0f));
            return _mm_mul_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (v)), _mm_set1_ps (byteToUnit));
        }

        // 4096-step indices of three colours and the alpha byte, as 32-bit lanes.
        inline __m128i quantise (__m128 s) noexcept
        {
            // Adding 0.5 and truncating rounds to nearest for values from 0 up. The limit is
            // needed at the top: a colour of 1.0 gives 4096.5 and is held at 4095, and an alpha of
            // 1.0 gives 255.5 and is held at 255.
            const __m128 scale = _mm_setr_ps (4096.0f, 4096.0f, 4096.0f, 255.0f);
            const __m128 limit = _mm_setr_ps (4095.0f, 4095.0f, 4095.0f, 255.0f);
            const __m128 v = _mm_min_ps (_mm_add_ps (_mm_mul_ps (s, scale), _mm_set1_ps (0.5f)), limit);
            return _mm_cvttps_epi32 (v);
        }

        // (255 j + 2048) >> 12 on the colour lanes; the alpha lane passes.
        inline __m128i encode (__m128i j) noexcept
        {
            // (j << 8) - j is 255 j without a 32-bit multiply, which SSE2 lacks. Index 2048 gives
            // (522240 + 2048) >> 12 = 128, and 4095 gives 255.
            const __m128i colour =
                _mm_srai_epi32 (_mm_add_epi32 (_mm_sub_epi32 (_mm_slli_epi32 (j, 8), j), _mm_set1_epi32 (2048)), 12);
            const __m128i alphaLane = _mm_setr_epi32 (0, 0, 0, -1);
            return _mm_or_si128 (_mm_and_si128 (alphaLane, j), _mm_andnot_si128 (alphaLane, colour));
        }
    } // namespace

    // Makes the table reachable by name outside the unnamed namespace; it is indexed by alpha, and
    // entry 0 is 0.
    const float* const unpremultiplyFactors = factors.values;

    namespace sse
    {
        void readRgb (const std::uint8_t* src, int width, float* line) noexcept
        {
            // Three floats per pixel: every byte of the line becomes one float.
            const int count = width * 3;
            const __m128 k = _mm_set1_ps (byteToUnit);
            const __m128i zero = _mm_setzero_si128();
            int i = 0;

            // Sixteen bytes widen into four registers of floats. A line of 10 pixels has 30 bytes:
            // one round here, then 14 single steps, so nothing past the line is read or written.
            for (; i + 16 <= count; i += 16)
            {
                const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
                const __m128i lo = _mm_unpacklo_epi8 (b, zero), hi = _mm_unpackhi_epi8 (b, zero);
                _mm_storeu_ps (line + i, _mm_mul_ps (_mm_cvtepi32_ps (_mm_unpacklo_epi16 (lo, zero)), k));
                _mm_storeu_ps (line + i + 4, _mm_mul_ps (_mm_cvtepi32_ps (_mm_unpackhi_epi16 (lo, zero)), k));
                _mm_storeu_ps (line + i + 8, _mm_mul_ps (_mm_cvtepi32_ps (_mm_unpacklo_epi16 (hi, zero)), k));
                _mm_storeu_ps (line + i + 12, _mm_mul_ps (_mm_cvtepi32_ps (_mm_unpackhi_epi16 (hi, zero)), k));
            }

            for (; i < count; ++i)
                line[i] = (float)src[i] * byteToUnit;
        }

        void readArgb (const std::uint8_t* src, int width, float* line) noexcept
        {
            const __m128 k = _mm_set1_ps (byteToUnit);

            for (int x = 0; x < width; ++x, src += 4, line += 4)
            {
                // Alpha is the fourth byte in memory. Opaque pixels need no factor, and alpha 0
                // writes four zeros whatever the colour bytes hold, since no colour can be
                // recovered from it.
                const int alpha = src[3];

                if (alpha == 255)
                    _mm_storeu_ps (line, _mm_mul_ps (loadFourBytes (src), k));
                else if (alpha == 0)
                    _mm_storeu_ps (line, _mm_setzero_ps());
                else
                    _mm_storeu_ps (line, unpremultiply (loadFourBytes (src), alpha));
            }
        }

        void writeRgb (const float* line, int width, std::uint8_t* dst) noexcept
        {
            // Four bytes written per pixel, the fourth overwritten by the next pixel; the last pixel
            // writes only its three.
            for (int x = 0; x < width; ++x, line += 4, dst += 3)
            {
                const __m128i e = encode (quantise (_mm_loadu_ps (line)));
                // The two packs narrow 32 to 16 to 8 bits with saturation, which leaves values of
                // 0 to 255 as they are. The pixel ends up in the low four bytes.
                const __m128i packed = _mm_packus_epi16 (_mm_packs_epi32 (e, e), _mm_setzero_si128());
                const std::int32_t v = _mm_cvtsi128_si32 (packed);

                // A four-byte write for the last pixel would touch one byte beyond width * 3.
                if (x + 1 < width)
                    std::memcpy (dst, &v, 4);
                else
                    std::memcpy (dst, &v, 3);
            }
        }

        void writeArgb (const float* line, int width, std::uint8_t* dst) noexcept
        {
            const __m128i alphaLanes = _mm_setr_epi16 (0, 0, 0, -1, 0, 0, 0, -1);
            const __m128i opaque = _mm_set1_epi16 (255);
            int x = 0;

            // Two pixels per register as 16-bit lanes: c * alpha + 127 stays below 65536.
            for (; x + 2 <= width; x += 2, line += 8, dst += 8)
            {
                const __m128i e0 = encode (quantise (_mm_loadu_ps (line)));
                const __m128i e1 = encode (quantise (_mm_loadu_ps (line + 4)));
                const __m128i v = _mm_packs_epi32 (e0, e1);
                // 0xff selects lane 3 four times in each half, so each pixel's alpha stands beside
                // all of its own lanes.
                const __m128i a = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (v, 0xff), 0xff);
                // The largest sum is 255 * 255 + 127 = 65152. It exceeds the signed 16-bit range,
                // so the shift has to be the logical one. A colour of 200 at alpha 128 gives
                // (25600 + 127) >> 8 = 100.
                const __m128i premultiplied =
                    _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (v, a), _mm_set1_epi16 (127)), 8);
                // Alpha lanes must keep alpha itself and not its square. Opaque pixels keep their
                // colours too, because the formula would turn 255 at alpha 255 into 254.
                const __m128i keep = _mm_or_si128 (alphaLanes, _mm_cmpeq_epi16 (a, opaque));
                const __m128i result = _mm_or_si128 (_mm_and_si128 (keep, v), _mm_andnot_si128 (keep, premultiplied));
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (dst), _mm_packus_epi16 (result, result));
            }

            if (x < width)
            {
                // An odd width leaves one pixel. It fills both halves of the register and goes
                // through the same steps, but only its four bytes are stored, so neither line nor
                // dst is touched beyond the last pixel.
                const __m128i e = encode (quantise (_mm_loadu_ps (line)));
                const __m128i v = _mm_packs_epi32 (e, e);
                const __m128i a = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (v, 0xff), 0xff);
                const __m128i premultiplied =
                    _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (v, a), _mm_set1_epi16 (127)), 8);
                const __m128i keep = _mm_or_si128 (alphaLanes, _mm_cmpeq_epi16 (a, opaque));
                const __m128i result = _mm_or_si128 (_mm_and_si128 (keep, v), _mm_andnot_si128 (keep, premultiplied));
                const std::int32_t bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (result, result));
                std::memcpy (dst, &bytes, 4);
            }
        }
    } // namespace sse
} // namespace hv::imaging
