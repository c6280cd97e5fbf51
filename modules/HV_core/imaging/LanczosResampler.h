#pragma once

#include "neural/SimdSupport.h"

#include <memory>
#include <vector>

namespace hv
{
    /** A separable Lanczos-3 image rescaler that works line by line.

        Feed the source lines top to bottom and, after each one, take every destination line that has
        become ready. A pixel is four interleaved floats (unused channels are carried along at no
        extra cost), so every channel of an image shares one set of filter weights per axis.

        Pixel centres sit at i + 0.5; when shrinking, the kernel is widened by source / destination so
        that it also filters out what the smaller image cannot hold. Samples beyond an edge repeat the
        edge sample, and output samples are limited to 0...1. Columns are filtered first, over a ring
        of source lines, then the row: both passes run as SSE or AVX2+FMA loops, whichever the CPU
        runs best unless a path is asked for.

        Plain C++: it allocates only in create() and on the first line, and an allocation failure is
        reported, never thrown.
    */
    class LanczosResampler
    {
    public:
        static constexpr int floatsPerPixel = 4;

        /** A rescaler from srcWidth x srcHeight to dstWidth x dstHeight (all above 0) with the named
            filter; only "lanczos3" is known. Returns null for an unknown filter, a size below 1 or when
            memory runs out. */
        static std::unique_ptr<LanczosResampler>
        create (int srcWidth, int srcHeight, int dstWidth, int dstHeight, const char* filterName = "lanczos3");

        /** The same with the loops of one instruction set (a path the CPU cannot run falls back to the
            best one) and a choice of input layout: 4 floats per pixel, or 3 for pictures without
            alpha, which the column pass then runs through a quarter faster. Output lines always hold
            4 floats per pixel. */
        static std::unique_ptr<LanczosResampler> create (int srcWidth,
                                                         int srcHeight,
                                                         int dstWidth,
                                                         int dstHeight,
                                                         const char* filterName,
                                                         neural::SimdPath path,
                                                         int inputFloatsPerPixel = floatsPerPixel);

        ~LanczosResampler();

        int getInputFloatsPerPixel() const noexcept { return inputStride; }

        /** Copies one source line of srcWidth pixels (getInputFloatsPerPixel() floats each) in. Returns false when
           memory ran out or every source line has been fed already. */
        bool putLine (const float* line) noexcept;

        /** The same without the copy: fill the returned line (srcWidth pixels of
            getInputFloatsPerPixel() floats), then commitLine().
            Returns null when memory ran out or every source line has been fed already. */
        float* getInputLine() noexcept;
        void commitLine() noexcept;

        /** The next finished destination line (dstWidth pixels), or null when the source lines it
            needs have not all arrived yet. Valid until the next call to any member. Take every ready
            line before feeding the next source line: the ring keeps only the lines still needed. */
        const float* getNextLine() noexcept;

        int getSourceLinesFed() const noexcept { return linesFed; }
        int getDestinationLinesTaken() const noexcept { return linesTaken; }

        /** Source taps per destination pixel across / down (edge taps folded in, padded to the most
            any pixel needs). */
        int getHorizontalTaps() const noexcept { return horizontal.taps; }
        int getVerticalTaps() const noexcept { return vertical.taps; }

        neural::SimdPath getSimdPath() const noexcept { return simdPath; }

        /** The Lanczos-3 kernel, sinc(x) sinc(x/3) for |x| < 3, else 0. */
        static double lanczos3 (double x) noexcept;

    private:
        /** Per destination sample: the first source sample and taps normalised weights. */
        struct Axis
        {
            int taps = 0;
            std::vector<int> starts;
            std::vector<float> weights;
        };

        LanczosResampler (
            int srcWidth, int srcHeight, int dstWidth, int dstHeight, neural::SimdPath path, int inputFloatsPerPixel);

        static Axis makeAxis (int srcSize, int dstSize);
        bool allocateLines() noexcept;

        const int srcWidth, srcHeight, dstWidth, dstHeight;
        const neural::SimdPath simdPath;
        const int inputStride;
        const size_t inputLineFloats; // srcWidth * inputStride, rounded up to whole registers

        Axis horizontal, vertical;
        std::vector<float> horizontalWeights4;    // each horizontal weight four times, one per float
        std::vector<float> horizontalPairWeights; // for three-float pixels, two weights per group of eight

        int ringSize = 0;
        std::vector<float> ring, columnLine, outputLine;
        std::vector<const float*> rowPointers;
        bool allocationFailed = false;
        int linesFed = 0, linesTaken = 0;
    };
} // namespace hv
