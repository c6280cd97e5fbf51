/*
 * Drives hv::resampleImage with the "lanczos3" filter over generated images and over embedded art.
 * Images go in through one helper that fixes the filter arguments; only the comparison of the two
 * SIMD paths calls the resampler directly, because it picks the path itself. Results are read back
 * as raw bytes, through range and difference helpers or a pixel loop, with a tolerance of one step
 * where rounding may differ. Refusals are checked by an invalid result, together with the printed
 * text for oversized sources and the allocation count for empty targets.
 */
#include "imaging/ResampleImage.h"
#include "ImagingTestImages.h"
#include "kit/TonedialAssets.h"
#include "neural/SimdSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
    using namespace imaging_test;

    // Leaves out the sixth argument, so these tests run whichever path resampleImage picks by
    // itself.
    juce::Image rescale (const juce::Image& source, int width, int height)
    {
        return hv::resampleImage (source, width, height, "lanczos3", 1.0f);
    }

    TEST (ResampleImage, KeepsFormatAndGivesTheRequestedSize)
    {
        for (auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
        {
            // 37 to 90 enlarges the width while 23 to 11 shrinks the height, so a single call
            // covers both directions and a mix-up of the two sizes would show.
            const auto result = rescale (makeNoise (format, 37, 23, false), 90, 11);
            ASSERT_TRUE (result.isValid());
            EXPECT_EQ (result.getFormat(), format);
            EXPECT_EQ (result.getWidth(), 90);
            EXPECT_EQ (result.getHeight(), 11);
        }
    }

    TEST (ResampleImage, OpaqueStaysOpaqueAndTransparentStaysEmpty)
    {
        const auto opaque = rescale (makeNoise (juce::Image::ARGB, 200, 100, true), 100, 50);
        ASSERT_TRUE (opaque.isValid());
        // Byte 3 is alpha. A lowest value of 255 proves the whole channel, so ringing of the
        // filter at the borders may not lower a single pixel.
        EXPECT_EQ (rangeOf (opaque, 3).lowest, 255);

        const auto transparent = rescale (juce::Image (juce::Image::ARGB, 200, 100, true), 100, 50);
        ASSERT_TRUE (transparent.isValid());
        // The colour bytes are checked as well as alpha: premultiplied pixels with alpha 0 must
        // hold 0 in all four.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ (rangeOf (transparent, c).highest, 0) << "byte " << c;
    }

    // Same size: the filter is the identity and only the 4096-step table rounds.
    TEST (ResampleImage, SameSizeReturnsTheSourceWithinOneStep)
    {
        struct Case
        {
            juce::Image::PixelFormat format;
            bool opaque;
        };

        for (const auto& c : { Case { juce::Image::ARGB, true },
                               Case { juce::Image::RGB, false },
                               Case { juce::Image::SingleChannel, false } })
        {
            const auto source = makeNoise (c.format, 61, 29, c.opaque);
            const auto result = rescale (source, 61, 29);
            ASSERT_TRUE (result.isValid());
            EXPECT_LE (maxByteDifference (source, result), 1) << "format " << (int)c.format;
        }
    }

    // Translucent pixels go through un- and re-premultiplying; the round trip of the framework's rules
    // is what comes back.
    TEST (ResampleImage, SameSizeTranslucentMatchesThePremultiplyRoundTrip)
    {
        const auto source =
            makeImage (juce::Image::ARGB,
                       64,
                       32,
                       [] (int x, int y, int c)
                       {
                           // Alpha runs through 0 to 255 and wraps. The modulo by alpha + 1 keeps
                           // each colour byte at or below alpha, as premultiplied pixels need: x =
                           // 10, y = 5, c = 1 gives alpha 45 and colour 196 % 46 = 12.
                           const int alpha = (x * 4 + y) % 256;
                           return (juce::uint8) (c == 3 ? alpha : (x * 13 + y * 7 + c * 31) % (alpha + 1));
                       });
        // A juce::Image is a handle to shared pixels, so only a deep copy can reveal a write into
        // the source.
        const auto untouched = source.createCopy();

        const auto result = rescale (source, 64, 32);
        ASSERT_TRUE (result.isValid());
        EXPECT_EQ (maxByteDifference (source, untouched), 0) << "the source was changed";

        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (result, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto* s = in.getPixelPointer (x, y);
                const auto* d = out.getPixelPointer (x, y);
                const int a = s[3];
                ASSERT_EQ (d[3], a);

                for (int c = 0; c < 3; ++c)
                {
                    // Alpha 0 is handled first to avoid dividing by zero. The trip can lose a
                    // step: byte 200 at alpha 200 becomes straight 255, then (255 * 200 + 127) >>
                    // 8 = 199.
                    const int straight = a == 0 ? 0 : std::min (s[c] * 255 / a, 255);
                    const int expected = a == 255 ? straight : (straight * a + 127) >> 8;
                    ASSERT_NEAR (d[c], expected, 1) << x << ", " << y << " byte " << c;
                }
            }
    }

    TEST (ResampleImage, UniformTranslucentColourStaysUniform)
    {
        // The ratios 2.43 and 2.4 are not whole, so the kernel falls differently on neighbouring
        // pixels; weights that did not add up to one would show as stripes.
        juce::Image source (juce::Image::ARGB, 2430, 24, true);
        source.clear (source.getBounds(), juce::Colour (0x80c08040));
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);

        const auto result = rescale (source, 1000, 10);
        ASSERT_TRUE (result.isValid());

        for (int c = 0; c < 4; ++c)
        {
            const auto r = rangeOf (result, c);
            EXPECT_LE (r.highest - r.lowest, 1) << "byte " << c;
            // Compared with the bytes stored in the source, which are premultiplied, and not with
            // the colour's own components.
            EXPECT_NEAR (r.lowest, in.getPixelPointer (0, 0)[c], 1) << "byte " << c;
        }
    }

    // Only a kernel widened by the ratio averages the pattern; a plain one would sample it.
    TEST (ResampleImage, OnePixelCheckerboardShrunkThreeToOneIsFlatGrey)
    {
        // Sampling only the centres (3x + 1, 3y + 1) would return the same board, as 3x + 3y + 2
        // is odd or even just as x + y is.
        const auto board = makeImage (
            juce::Image::RGB, 300, 300, [] (int x, int y, int) { return (juce::uint8) ((x + y) % 2 == 0 ? 255 : 0); });
        const auto result = rescale (board, 100, 100);
        ASSERT_TRUE (result.isValid());

        // The corners see the repeated edge pixel from two sides and come out a little lighter.
        const juce::Image::BitmapData data (result, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
            {
                const bool corner = (x == 0 || x == 99) && (y == 0 || y == 99);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR (data.getPixelPointer (x, y)[c], 127, corner ? 5 : 3) << x << ", " << y;
            }
    }

    TEST (ResampleImage, SourcesAboveFortyThousandPixelsAreRefused)
    {
        struct Case
        {
            int width, height;
            bool valid;
        };

        // The limit holds for either side and is inclusive: 40000 passes, 40001 does not. The
        // short side of 10 keeps the images small.
        for (const auto& c : { Case { 40001, 10, false }, Case { 10, 40001, false }, Case { 40000, 10, true } })
        {
            const juce::Image source (juce::Image::RGB, c.width, c.height, true);

            // Capturing spans the call alone, and nothing may leave the test before the text is
            // fetched, or stdout would stay redirected.
            testing::internal::CaptureStdout();
            const auto result = rescale (source, 100, 10);
            const auto printed = testing::internal::GetCapturedStdout();

            EXPECT_EQ (result.isValid(), c.valid) << c.width << " x " << c.height;
            EXPECT_EQ (printed, c.valid ? "" : "Image is too large !\n") << c.width << " x " << c.height;
        }
    }

    TEST (ResampleImage, EmptyTargetsGiveNullWithoutAllocating)
    {
        const auto source = makeNoise (juce::Image::ARGB, 20, 20, false);

        struct Case
        {
            int width, height;
        };

        for (const auto& c : { Case { 0, 10 }, Case { 10, 0 }, Case { -1, 10 }, Case { 10, -1 }, Case { 0, 0 } })
        {
            // A new counter per case, created after the source, so that the source's own pixels
            // are not counted.
            testing_support::ScopedAllocationCount allocations;
            const auto result = rescale (source, c.width, c.height);
            EXPECT_FALSE (result.isValid()) << c.width << " x " << c.height;
            EXPECT_EQ (allocations.count(), 0u) << c.width << " x " << c.height;
        }

        EXPECT_FALSE (rescale (juce::Image(), 10, 10).isValid());
    }

    TEST (ResampleImage, SimdPathsAgreeOnTheArt)
    {
        if (!hv::neural::SimdSupport::isSupported (hv::neural::SimdPath::avx2))
            GTEST_SKIP() << "no AVX2 on this CPU";

        struct Case
        {
            const char* resource;
            double scale;
        };

        // Four factors shrink and one, 5000 / 2430 or about 2.06, enlarges, so the paths are
        // compared in both directions.
        const Case cases[] = {
            { "background_jpg", 1000.0 / 2430.0 },
            { "PowerSwitchOn_png", 1000.0 / 2430.0 * 1.005 },
            { "SyncOn_png", 900.0 / 2430.0 },
            { "Background_change_png", 5000.0 / 2430.0 },
            { "PingPongDisabled_jpg", 2000.0 / 2430.0 },
        };

        for (const auto& c : cases)
        {
            const auto source = hv::getTonedialAssetByResourceName (c.resource);
            ASSERT_TRUE (source.isValid()) << c.resource;

            // The size is truncated once and shared by both calls, so the byte comparison sees
            // images of equal size.
            const int w = (int)(source.getWidth() * c.scale);
            const int h = (int)(source.getHeight() * c.scale);
            const auto sse = hv::resampleImage (source, w, h, "lanczos3", 1.0f, false);
            const auto avx = hv::resampleImage (source, w, h, "lanczos3", 1.0f, true);
            ASSERT_TRUE (sse.isValid() && avx.isValid()) << c.resource;
            EXPECT_LE (maxByteDifference (sse, avx), 1) << c.resource;
        }
    }
} // namespace
