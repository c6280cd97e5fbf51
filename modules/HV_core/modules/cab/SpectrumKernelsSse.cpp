/*
 * Multiplies split complex spectra four bins at a time with SSE, and chooses between this kernel
 * and the AVX2 one. Both have the same signature, so a caller can keep the returned pointer and
 * call it without testing the CPU again.
 */
#include "SpectrumKernels.h"
#include "neural/SimdSupport.h"

#include <immintrin.h>

void SpectrumKernels::multiplyAccumulateSse (
    const float* x, const float* h, float* acc, int numSpectra, int binStride) noexcept
{
    float* accRe = acc;
    float* accIm = acc + binStride;

    for (int s = 0; s < numSpectra; ++s)
    {
        const auto* xRe = x + (size_t)s * 2 * (size_t)binStride;
        const auto* xIm = xRe + binStride;
        const auto* hRe = h + (size_t)s * 2 * (size_t)binStride;
        const auto* hIm = hRe + binStride;

        // Steps of 4 need no remainder loop because binStride is a multiple of 16.
        for (int i = 0; i < binStride; i += 4)
        {
            const auto xr = _mm_loadu_ps (xRe + i);
            const auto xi = _mm_loadu_ps (xIm + i);
            const auto hr = _mm_loadu_ps (hRe + i);
            const auto hi = _mm_loadu_ps (hIm + i);

            const auto re = _mm_sub_ps (_mm_mul_ps (xr, hr), _mm_mul_ps (xi, hi));
            const auto im = _mm_add_ps (_mm_mul_ps (xr, hi), _mm_mul_ps (xi, hr));
            _mm_storeu_ps (accRe + i, _mm_add_ps (_mm_loadu_ps (accRe + i), re));
            _mm_storeu_ps (accIm + i, _mm_add_ps (_mm_loadu_ps (accIm + i), im));
        }
    }
}

SpectrumKernels::MultiplyAccumulate SpectrumKernels::getBest() noexcept
{
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    // Any answer other than avx2 falls back to the SSE kernel.
    return SimdSupport::getBestPath (SimdPath::avx2) == SimdPath::avx2 ? &multiplyAccumulateAvx2
                                                                       : &multiplyAccumulateSse;
}
