#include "FftwPlans.h"

#include <map>

std::mutex& FftwPlans::plannerLock() noexcept
{
    static std::mutex lock;
    return lock;
}

const FftwPlans::Pair& FftwPlans::get (int fftSize)
{
    // Never destroyed: convolvers may run until the process ends.
    static auto& plans = *new std::map<int, Pair>();

    const std::lock_guard<std::mutex> lock (plannerLock());

    if (const auto found = plans.find (fftSize); found != plans.end())
        return found->second;

    // Measured once per size with arrays from fftwf_malloc, whose alignment every convolver's
    // buffers share, so the plans run on any of them.
    auto* real = fftwf_alloc_real ((size_t)fftSize);
    auto* complex = fftwf_alloc_complex ((size_t)fftSize / 2 + 1);

    Pair pair;
    pair.forward = fftwf_plan_dft_r2c_1d (fftSize, real, complex, FFTW_MEASURE);
    pair.inverse = fftwf_plan_dft_c2r_1d (fftSize, complex, real, FFTW_MEASURE);

    fftwf_free (complex);
    fftwf_free (real);

    return plans.emplace (fftSize, pair).first->second;
}
