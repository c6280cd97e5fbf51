#pragma once

namespace hv::imaging
{
    /** The two inner loops of the rescaler, written once per instruction set.

        Pixels are four interleaved floats. filterColumns sums taps rows, each scaled by its own
        weight, into out (numFloats floats, a multiple of four). filterRow makes dstWidth pixels: pixel
        x sums taps source pixels from starts[x], each scaled by its weight, which is stored four times
        over (one per float of the pixel) at weights[(x * taps + t) * 4]; the results are limited to
        0...1.
    */
    struct LanczosKernels
    {
        void (*filterColumns) (
            const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept;
        void (*filterRow) (
            const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept;
    };

    namespace sse
    {
        void
        filterColumns (const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept;
        void filterRow (
            const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept;
    } // namespace sse

    namespace avx2
    {
        void
        filterColumns (const float* const* rows, const float* weights, int taps, float* out, int numFloats) noexcept;
        void filterRow (
            const float* in, const int* starts, const float* weights, int taps, float* out, int dstWidth) noexcept;
    } // namespace avx2
} // namespace hv::imaging
