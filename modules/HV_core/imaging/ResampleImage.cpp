/*
 * Rescales an image row by row: each source row of bytes becomes a line of floats and goes into a
 * LanczosResampler, and the lines it finishes are turned back into bytes in a new image of the
 * same format. A LineConverter, set up once per call, picks vector routines or lookup tables for
 * both directions, and the resampler has to be created with the line layout that converter chose.
 * The two public functions differ only in how the instruction set is picked. Refused input and
 * failed allocations end in a null image.
 */
#include "ResampleImage.h"

#include "LanczosResampler.h"
#include "PixelConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <xmmintrin.h>

namespace hv
{
    namespace
    {
        constexpr int maxSourceSide = 40000;
        constexpr int encodedSteps = 4096;
        constexpr int lanes = LanczosResampler::floatsPerPixel;
        constexpr float byteToUnit = 1.0f / 255.0f;

        void printLine (const char* text)
        {
            std::printf ("%s\n", text);
            // Flushed at once so the message shows even when standard output is buffered, as it is
            // into a pipe.
            std::fflush (stdout);
        }

        // The gamma curve for the table forms: bytes are raised to gamma on the way in and to 1 /
        // gamma on the way out. At gamma 2, byte 128 becomes 0.252, which is step 1032 of 4096,
        // and the root of 1032 / 4096 leads back to 128.
        struct GammaTables
        {
            std::array<float, 256> toLinear;
            std::array<juce::uint8, encodedSteps> toEncoded;

            explicit GammaTables (float gamma)
            {
                // Gamma 1 multiplies instead of calling pow, which gives the same floats as the
                // vector reads.
                for (int i = 0; i < 256; ++i)
                    toLinear[(size_t)i] = gamma == 1.0f ? (float)i * byteToUnit : std::pow ((float)i / 255.0f, gamma);

                for (int i = 0; i < encodedSteps; ++i)
                {
                    const double v = std::pow ((double)i / encodedSteps, 1.0 / (double)gamma);
                    // The last entry, 4095, gives 255 * 4095 / 4096 + 0.5 = 255.4, so full white
                    // is still reached although the table stops one step short of 1.
                    toEncoded[(size_t)i] = (juce::uint8)std::clamp ((int)(255.0 * v + 0.5), 0, 255);
                }
            }
        };

        int channelCountOf (juce::Image::PixelFormat format) noexcept
        {
            if (format == juce::Image::RGB)
                return 3;

            return format == juce::Image::ARGB ? 4 : 1;
        }

        // The framework's rule: alpha 0 clears the colours, alpha 255 leaves them, otherwise
        // c * 255 / alpha in integers, at most 255.
        inline int unpremultiplied (int c, int alpha) noexcept
        {
            // Alpha must not be 0 here; readLine handles that case before calling. Colour 64 at
            // alpha 128 gives 127, while 200 at alpha 100 would give 510 and is held at 255, which
            // also keeps the result a valid index into toLinear.
            return std::min (c * 255 / alpha, 255);
        }

        // Table form of the read. The source advances by pixelStride, which may exceed the channel
        // count, while the line always advances by four floats, with unused lanes set to zero.
        // Alpha is a plain fraction and never goes through the gamma curve.
        void readLine (const juce::uint8* src,
                       int pixelStride,
                       int width,
                       int channels,
                       const GammaTables& tables,
                       float* line) noexcept
        {
            const float* toLinear = tables.toLinear.data();

            if (channels == 4)
            {
                for (int x = 0; x < width; ++x, src += pixelStride, line += lanes)
                {
                    const int a = src[3];

                    if (a == 255)
                    {
                        line[0] = toLinear[src[0]];
                        line[1] = toLinear[src[1]];
                        line[2] = toLinear[src[2]];
                        line[3] = 1.0f;
                    }
                    else if (a == 0)
                    {
                        line[0] = line[1] = line[2] = line[3] = 0.0f;
                    }
                    else
                    {
                        line[0] = toLinear[unpremultiplied (src[0], a)];
                        line[1] = toLinear[unpremultiplied (src[1], a)];
                        line[2] = toLinear[unpremultiplied (src[2], a)];
                        line[3] = (float)a * byteToUnit;
                    }
                }
            }
            else if (channels == 3)
            {
                for (int x = 0; x < width; ++x, src += pixelStride, line += lanes)
                {
                    line[0] = toLinear[src[0]];
                    line[1] = toLinear[src[1]];
                    line[2] = toLinear[src[2]];
                    line[3] = 0.0f;
                }
            }
            else
            {
                for (int x = 0; x < width; ++x, src += pixelStride, line += lanes)
                {
                    line[0] = toLinear[src[0]];
                    line[1] = line[2] = line[3] = 0.0f;
                }
            }
        }

        inline juce::uint8 encoded (float sample, const GammaTables& tables) noexcept
        {
            // Filtering can overshoot on both sides of an edge, so the index is clamped before the
            // lookup: -0.1 ends at entry 0 and 1.0, which rounds to 4096, at entry 4095.
            const int j = std::clamp ((int)((float)encodedSteps * sample + 0.5f), 0, encodedSteps - 1);
            return tables.toEncoded[(size_t)j];
        }

        // Table form of the write, the inverse of readLine. Alpha is settled first because the
        // colours are multiplied by the rounded byte that is stored, not by the float.
        void writeLine (const float* line,
                        int width,
                        int channels,
                        const GammaTables& tables,
                        juce::uint8* dst,
                        int pixelStride) noexcept
        {
            for (int x = 0; x < width; ++x, dst += pixelStride, line += lanes)
            {
                if (channels == 4)
                {
                    const int a = std::clamp ((int)(255.0f * line[3] + 0.5f), 0, 255);
                    dst[3] = (juce::uint8)a;

                    if (a == 0)
                    {
                        dst[0] = dst[1] = dst[2] = 0;
                        continue;
                    }

                    for (int c = 0; c < 3; ++c)
                    {
                        // Opaque pixels skip the multiplication because it would darken them: (255
                        // * 255 + 127) >> 8 is 254. At alpha 128, an encoded 200 becomes 25727 >>
                        // 8 = 100.
                        const int e = encoded (line[c], tables);
                        // Premultiplied again with the framework's rounding.
                        dst[c] = (juce::uint8) (a == 255 ? e : (e * a + 127) >> 8);
                    }
                }
                else
                {
                    for (int c = 0; c < channels; ++c)
                        dst[c] = encoded (line[c], tables);
                }
            }
        }

        // Requests one cache line per 64 bytes; this is only a hint to the CPU and changes no
        // data.
        void prefetchRow (const juce::uint8* row, size_t bytes) noexcept
        {
            constexpr size_t cacheLine = 64;
            for (size_t offset = 0; offset < bytes; offset += cacheLine)
                _mm_prefetch (reinterpret_cast<const char*> (row + offset), _MM_HINT_T0);
        }

        /** Byte rows to float lines and back: the vector forms at gamma 1 for the usual pixel layouts,
            else the tables. */
        struct LineConverter
        {
            LineConverter (float gamma, int channelCount, int inStride, int outStride, neural::SimdPath path)
                : channels (channelCount)
                , inPixelStride (inStride)
                , outPixelStride (outStride)
            {
                // The vector routines step through tightly packed pixels, so both strides must
                // equal the channel count. An RGB image held at four bytes per pixel therefore
                // takes the tables, even at gamma 1.
                const bool vectorForm = gamma == 1.0f && inStride == channelCount && outStride == channelCount;

                if (vectorForm && channels == 3)
                {
                    read = path == neural::SimdPath::avx2 ? imaging::avx2::readRgb : imaging::sse::readRgb;
                    write = path == neural::SimdPath::avx2 ? imaging::avx2::writeRgb : imaging::sse::writeRgb;
                    lineFloatsPerPixel = 3; // packed: the column pass skips the empty fourth float
                }
                else if (vectorForm && channels == 4)
                {
                    read = path == neural::SimdPath::avx2 ? imaging::avx2::readArgb : imaging::sse::readArgb;
                    write = path == neural::SimdPath::avx2 ? imaging::avx2::writeArgb : imaging::sse::writeArgb;
                }
                else
                {
                    // Single-channel images come here at any gamma, as no vector routine handles
                    // them.
                    tables = std::make_unique<GammaTables> (gamma);
                }
            }

            void readRow (const juce::uint8* src, int width, float* line) const noexcept
            {
                if (read != nullptr)
                    read (src, width, line);
                else
                    readLine (src, inPixelStride, width, channels, *tables, line);
            }

            void writeRow (const float* line, int width, juce::uint8* dst) const noexcept
            {
                if (write != nullptr)
                    write (line, width, dst);
                else
                    writeLine (line, width, channels, *tables, dst, outPixelStride);
            }

            const int channels, inPixelStride, outPixelStride;
            // Describes input lines only and must be passed to LanczosResampler::create, since
            // readRow fills lines in this layout. Lines given to writeRow have four floats per
            // pixel in either case.
            int lineFloatsPerPixel = LanczosResampler::floatsPerPixel;
            std::unique_ptr<GammaTables> tables; // only for the table forms
            // Set together with write or not at all; when both are null, tables is filled, and
            // readRow and writeRow rely on that.
            void (*read) (const std::uint8_t*, int, float*) noexcept = nullptr;
            void (*write) (const float*, int, std::uint8_t*) noexcept = nullptr;
        };

        juce::Image resample (const juce::Image& source,
                              int width,
                              int height,
                              const char* filterName,
                              float gamma,
                              neural::SimdPath path)
        {
            if (!source.isValid() || width < 1 || height < 1)
                return {};

            if (std::max (source.getWidth(), source.getHeight()) > maxSourceSide)
            {
                printLine ("Image is too large !");
                return {};
            }

            // Written as a negated comparison so that NaN is caught along with zero and negative
            // values. The call goes on with gamma 1 instead of failing.
            if (!(gamma > 0.0f) || !std::isfinite (gamma))
            {
                juce::Logger::writeToLog ("resampleImage: gamma " + juce::String (gamma) + " is not usable, using 1");
                gamma = 1.0f;
            }

            const auto format = source.getFormat();
            const int channels = channelCountOf (format);
            const int srcWidth = source.getWidth();
            const int srcHeight = source.getHeight();

            try
            {
                // The source is only read: un-premultiplying happens on the float line, so the caller's
                // pixels stay as they are without a private copy.
                const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);

                juce::Image result (format, width, height, true);
                const juce::Image::BitmapData out (result, juce::Image::BitmapData::readWrite);

                // Catches pixel memory that is missing without an exception having been thrown;
                // the handler below covers std::bad_alloc.
                if (in.data == nullptr || out.data == nullptr)
                {
                    printLine ("Out of memory!");
                    return {};
                }

                // Resolved once, so the converter and the resampler run on the same instruction
                // set.
                const auto simdPath = neural::SimdSupport::resolve (path, neural::SimdPath::avx2);
                const LineConverter converter (gamma, channels, in.pixelStride, out.pixelStride, simdPath);

                auto resampler = LanczosResampler::create (
                    srcWidth, srcHeight, width, height, filterName, simdPath, converter.lineFloatsPerPixel);

                if (resampler == nullptr)
                {
                    // A null resampler has two causes, told apart by the name: with "lanczos3" it
                    // is reported as lack of memory, otherwise as an unknown filter. The null test
                    // comes first because strcmp needs a valid string.
                    if (filterName == nullptr || std::strcmp (filterName, "lanczos3") != 0)
                    {
                        juce::Logger::writeToLog ("resampleImage: unknown filter \""
                                                  + juce::String (filterName != nullptr ? filterName : "") + "\"");
                        return {};
                    }

                    printLine ("Out of memory!");
                    return {};
                }

                int rowsWritten = 0;

                for (int y = 0; y < srcHeight; ++y)
                {
                    // The order per row is fixed: fetch the input line, fill it, commit it, then
                    // collect what is finished.
                    float* line = resampler->getInputLine();

                    if (line == nullptr)
                    {
                        printLine ("Out of memory!");
                        return {};
                    }

                    converter.readRow (in.getLinePointer (y), srcWidth, line);
                    resampler->commitLine();

                    // The source streams from main memory; ask for the next row while this one is
                    // filtered, instead of waiting for it then.
                    if (y + 1 < srcHeight)
                        prefetchRow (in.getLinePointer (y + 1), (size_t)srcWidth * (size_t)in.pixelStride);

                    // One source row may complete several output rows or none: going from 100 rows
                    // to 400 averages four per source row, from 400 to 100 one for every four. A
                    // null line means more input is needed, and the bound keeps writes inside the
                    // result.
                    while (rowsWritten < height)
                    {
                        const float* finished = resampler->getNextLine();

                        if (finished == nullptr)
                            break;

                        converter.writeRow (finished, width, out.getLinePointer (rowsWritten));
                        ++rowsWritten;
                    }
                }

                // Every row should be made by now; should one not be, it repeats the last one made
                // rather than showing uninitialised memory.
                if (rowsWritten > 0)
                {
                    // Pixel bytes only, without any padding at the end of a row.
                    const size_t rowBytes = (size_t)width * (size_t)out.pixelStride;
                    for (int y = rowsWritten; y < height; ++y)
                        std::memcpy (out.getLinePointer (y), out.getLinePointer (rowsWritten - 1), rowBytes);
                }

                return result;
            }
            catch (const std::bad_alloc&)
            {
                printLine ("Out of memory!");
                return {};
            }
        }
    } // namespace

    juce::Image resampleImage (const juce::Image& source, int width, int height, const char* filterName, float gamma)
    {
        return resample (
            source, width, height, filterName, gamma, neural::SimdSupport::getBestPath (neural::SimdPath::avx2));
    }

    juce::Image
    resampleImage (const juce::Image& source, int width, int height, const char* filterName, float gamma, bool useAvx2)
    {
        // False forces the SSE loops even on a CPU with AVX2; true is a request that resample
        // still resolves.
        return resample (
            source, width, height, filterName, gamma, useAvx2 ? neural::SimdPath::avx2 : neural::SimdPath::sse);
    }
} // namespace hv
