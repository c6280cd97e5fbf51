#pragma once

namespace hv::imaging
{
    /** The two inner loops of the rescaler, written once per instruction set.

        Pixels are four interleaved floats. filterColumns sums taps rows, each scaled by its own
        weight, into out (numFloats floats, a multiple of four). filterRow makes dstWidth pixels: pixel
        x sums taps source pixels from starts[x], each scaled by its weight, which is stored four times
        over (one per float of the pixel) at weights[(x * taps + t) * 4]; the results are limited to
        0...1.

        filterRowPacked does the same from pixels of three floats (its output still has four, the
        fourth of no meaning). The four-wide form reads the fourfold weights, the eight-wide one the
        pair weights: per pixel x, (taps + 1) / 2 groups of eight floats at
        pairWeights[(x * ((taps + 1) / 2) + k) * 8], holding weight 2k three times, weight 2k + 1
        three times, then two zeros. Either may read up to eight floats beyond the last pixel of in,
        which must hold finite values.
    */
    struct LanczosKernels
    {
        void (*filterColumns) (
            const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept;
        void (*filterRow) (
            const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept;
        void (*filterRowPacked) (const float* in,
                                 const int* starts,
                                 const float* weights,
                                 const float* pairWeights,
                                 int taps,
                                 float* out,
                                 int dstWidth) noexcept;
    };

    namespace sse
    {
        void
        filterColumns (const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept;
        void filterRow (
            const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept;
        void filterRowPacked (const float* in,
                              const int* starts,
                              const float* weights,
                              const float* pairWeights,
                              int taps,
                              float* out,
                              int dstWidth) noexcept;
    } // namespace sse

    namespace avx2
    {
        void
        filterColumns (const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept;
        void filterRow (
            const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept;
        void filterRowPacked (const float* in,
                              const int* starts,
                              const float* weights,
                              const float* pairWeights,
                              int taps,
                              float* out,
                              int dstWidth) noexcept;
    } // namespace avx2
} // namespace hv::imaging
