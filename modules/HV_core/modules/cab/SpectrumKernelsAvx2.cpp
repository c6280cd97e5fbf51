// Compiled for AVX2 and FMA: called only after the CPU has been checked, and shares nothing
// inline with the rest of the bundle.
#include "SpectrumKernels.h"

#include <immintrin.h>

void SpectrumKernels::multiplyAccumulateAvx2 (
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

        for (int i = 0; i < binStride; i += 8)
        {
            const auto xr = _mm256_loadu_ps (xRe + i);
            const auto xi = _mm256_loadu_ps (xIm + i);
            const auto hr = _mm256_loadu_ps (hRe + i);
            const auto hi = _mm256_loadu_ps (hIm + i);

            auto re = _mm256_loadu_ps (accRe + i);
            auto im = _mm256_loadu_ps (accIm + i);
            re = _mm256_fnmadd_ps (xi, hi, _mm256_fmadd_ps (xr, hr, re));
            im = _mm256_fmadd_ps (xi, hr, _mm256_fmadd_ps (xr, hi, im));
            _mm256_storeu_ps (accRe + i, re);
            _mm256_storeu_ps (accIm + i, im);
        }
    }
}
