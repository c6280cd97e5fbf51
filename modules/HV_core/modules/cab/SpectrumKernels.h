#pragma once

/** The complex multiply-accumulate of the partitioned convolution, per instruction set.

    Spectra are stored split: binStride real parts, then binStride imaginary parts; numSpectra of
    them follow each other in x and in h. Adds the sum of x[s] * h[s] over s to acc, which is laid
    out like one spectrum. binStride is a multiple of 16.
*/
namespace SpectrumKernels
{
    using MultiplyAccumulate = void (*) (const float* x, const float* h, float* acc, int numSpectra, int binStride);

    void multiplyAccumulateSse (const float* x, const float* h, float* acc, int numSpectra, int binStride) noexcept;
    void multiplyAccumulateAvx2 (const float* x, const float* h, float* acc, int numSpectra, int binStride) noexcept;

    /** The fastest kernel this CPU runs; asked once, off the audio thread. */
    MultiplyAccumulate getBest() noexcept;
} // namespace SpectrumKernels
