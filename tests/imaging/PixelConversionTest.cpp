/*
 * Checks the SSE and AVX2 routines that convert lines of 8-bit pixels to floats and back. Each
 * routine runs through a table of function pointers, and its output is compared exactly with plain
 * scalar arithmetic written out in the tests. Reading turns premultiplied colour into straight
 * colour; writing quantises and, for four-channel pixels, premultiplies again. Line widths are
 * chosen so that vector loops and their leftovers both run, and AVX2 entries are skipped on CPUs
 * without it.
 */
#include "imaging/PixelConversion.h"
#include "neural/SimdSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
    using ReadFunction = void (*) (const std::uint8_t*, int, float*) noexcept;

    // Results are compared for exact equality, so expected values must use this same
    // multiplication; dividing by 255 can round to a neighbouring float.
    constexpr float byteToUnit = 1.0f / 255.0f;

    struct ReadPath
    {
        const char* name;
        ReadFunction rgb, argb;
        bool needsAvx2;
    };

    const ReadPath readPaths[] = {
        { "SSE", hv::imaging::sse::readRgb, hv::imaging::sse::readArgb, false },
        { "AVX2", hv::imaging::avx2::readRgb, hv::imaging::avx2::readArgb, true },
    };

    // Must be asked before calling through the table, since AVX2 instructions fault on a CPU that
    // lacks them.
    bool runnable (const ReadPath& path)
    {
        return !path.needsAvx2 || hv::neural::SimdSupport::isSupported (hv::neural::SimdPath::avx2);
    }

    // Every alpha with every colour byte, including colours above alpha (not validly premultiplied).
    TEST (PixelConversion, ArgbReadUnpremultipliesWithTheFrameworkRule)
    {
        for (const auto& path : readPaths)
        {
            if (!runnable (path))
                continue;

            for (int alpha = 0; alpha < 256; ++alpha)
            {
                const int width = 257; // odd, so the single-pixel tail runs too
                std::vector<std::uint8_t> bytes ((size_t)width * 4);
                // Alpha repeats in threes, so successive pairs read (alpha, 255), (0, alpha),
                // (255, 0).
                for (int x = 0; x < width; ++x)
                {
                    bytes[(size_t)x * 4] = (std::uint8_t) (x % 256);
                    bytes[(size_t)x * 4 + 1] = (std::uint8_t) (255 - x % 256);
                    bytes[(size_t)x * 4 + 2] = (std::uint8_t) ((x * 7) % 256);
                    // Mix in opaque and empty neighbours so pairs take every branch.
                    bytes[(size_t)x * 4 + 3] = (std::uint8_t) (x % 3 == 0 ? alpha : (x % 3 == 1 ? 255 : 0));
                }

                std::vector<float> line ((size_t)width * 4);
                path.argb (bytes.data(), width, line.data());

                for (int x = 0; x < width; ++x)
                {
                    const int a = bytes[(size_t)x * 4 + 3];
                    for (int c = 0; c < 3; ++c)
                    {
                        // Integer division truncates and the result is capped: colour 100 at alpha
                        // 200 gives 127, while colour 200 at alpha 100 would give 510 and becomes
                        // 255. Zero alpha yields 0 and avoids the division.
                        const int straight = a == 0 ? 0 : std::min (bytes[(size_t)(x * 4 + c)] * 255 / a, 255);
                        ASSERT_EQ (line[(size_t)(x * 4 + c)], (float)straight * byteToUnit)
                            << path.name << " alpha " << a << " x " << x << " byte " << c;
                    }
                    ASSERT_EQ (line[(size_t)(x * 4 + 3)], (float)a * byteToUnit) << path.name;
                }
            }
        }
    }

    TEST (PixelConversion, RgbReadStaysInsideTheLine)
    {
        for (const auto& path : readPaths)
        {
            if (!runnable (path))
                continue;

            for (int width : { 1, 2, 3, 5, 6, 7, 13, 64, 257 })
            {
                // Exactly the line's bytes, so a read past its end shows under the address sanitizer.
                std::vector<std::uint8_t> bytes ((size_t)width * 3);
                // The step 37 is odd, so any 256 successive bytes all differ and a shifted or
                // swapped read can't go unnoticed.
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = (std::uint8_t) ((i * 37 + 11) % 256);

                // Packed: three floats per pixel.
                std::vector<float> line ((size_t)width * 3);
                path.rgb (bytes.data(), width, line.data());

                for (size_t i = 0; i < line.size(); ++i)
                    ASSERT_EQ (line[i], (float)bytes[i] * byteToUnit)
                        << path.name << " width " << width << " float " << i;
            }
        }
    }

    // Quantises in two stages, first to one of 4096 steps and then to a byte. For 0.5 the step is
    // 2048 and the byte 128; for 1.0 the step would be 4096, is held at 4095, and still rounds to
    // 255.
    int encodeReference (float s)
    {
        const int j = std::clamp ((int)(4096.0f * s + 0.5f), 0, 4095);
        return std::clamp ((int)(255.0 * ((double)j / 4096.0) + 0.5), 0, 255);
    }

    TEST (PixelConversion, WritesQuantiseThroughTheTableAndPremultiply)
    {
        std::vector<float> samples;
        for (int i = 0; i <= 1000; ++i)
            samples.push_back ((float)i / 1000.0f);
        // Each of these lands exactly where the step changes: (j - 0.5) / 4096 scaled and rounded
        // gives j, and anything slightly smaller gives j - 1.
        for (int j = 0; j <= 4096; j += 7)
            samples.push_back (((float)j - 0.5f) / 4096.0f); // on the rounding edges

        // The first edge sample, for j = 0, is just below zero and has to be brought into range.
        for (auto& s : samples)
            s = std::clamp (s, 0.0f, 1.0f);

        const int width = (int)samples.size();
        std::vector<float> line ((size_t)width * 4);
        // Each channel walks the samples in its own order, so colours meet many different alphas.
        // The strides 13 and 29 share no factor with the 1587 samples, so those channels still
        // visit each one.
        for (int x = 0; x < width; ++x)
        {
            line[(size_t)x * 4] = samples[(size_t)x];
            line[(size_t)x * 4 + 1] = samples[(size_t)(width - 1 - x)];
            line[(size_t)x * 4 + 2] = samples[(size_t)((x * 13) % width)];
            line[(size_t)x * 4 + 3] = samples[(size_t)((x * 29) % width)];
        }

        struct WritePath
        {
            const char* name;
            void (*rgb) (const float*, int, std::uint8_t*) noexcept;
            void (*argb) (const float*, int, std::uint8_t*) noexcept;
            bool needsAvx2;
        };

        const WritePath writePaths[] = {
            { "SSE", hv::imaging::sse::writeRgb, hv::imaging::sse::writeArgb, false },
            { "AVX2", hv::imaging::avx2::writeRgb, hv::imaging::avx2::writeArgb, true },
        };

        for (const auto& path : writePaths)
        {
            if (path.needsAvx2 && !hv::neural::SimdSupport::isSupported (hv::neural::SimdPath::avx2))
                continue;

            // Every width up to a few registers, so each tail runs; then the whole set.
            for (int w = 1; w <= width; w = w < 12 ? w + 1 : (w == width ? width + 1 : width))
            {
                // Sized exactly, so a tail that writes too far overruns the allocation. Widths go
                // from 1 to 12 and then jump to the full set.
                std::vector<std::uint8_t> argb ((size_t)w * 4), rgb ((size_t)w * 3);
                path.argb (line.data(), w, argb.data());
                path.rgb (line.data(), w, rgb.data());

                for (int x = 0; x < w; ++x)
                {
                    const float* p = line.data() + x * 4;
                    // Alpha is rounded straight to a byte, without the 4096-step stage used for
                    // colours.
                    const int a = std::clamp ((int)(255.0f * p[3] + 0.5f), 0, 255);
                    ASSERT_EQ (argb[(size_t)x * 4 + 3], a) << path.name << " x " << x;

                    for (int c = 0; c < 3; ++c)
                    {
                        const int e = encodeReference (p[c]);
                        // Opaque pixels bypass the multiplication because the shift divides by
                        // 256: 255 at alpha 255 would come out as 254. Otherwise 200 at alpha 128
                        // gives 25727 >> 8, which is 100.
                        const int premultiplied = a == 255 ? e : (e * a + 127) >> 8;
                        ASSERT_EQ (argb[(size_t)(x * 4 + c)], premultiplied)
                            << path.name << " x " << x << " byte " << c;
                        // The three-channel writer reads the same four-float pixels but ignores
                        // alpha, so its bytes are the plain quantised colours.
                        ASSERT_EQ (rgb[(size_t)(x * 3 + c)], e) << path.name << " x " << x << " byte " << c;
                    }
                }
            }
        }
    }
} // namespace
