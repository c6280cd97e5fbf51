#include "LstmKernels.h"

#include "KernelEntryPoints.h"

namespace hv::neural
{
    template <>
    LstmKernel<40> LstmKernels::get<40, ActivationOrder::full> (SimdPath path) noexcept
    {
        switch (SimdSupport::resolve (path, SimdPath::avx512))
        {
            case SimdPath::avx512:
                return avx512::processFull40;
            case SimdPath::avx2:
                return avx2::processFull40;
            case SimdPath::sse:
                break;
        }
        return sse::processFull40;
    }

    template <>
    LstmKernel<32> LstmKernels::get<32, ActivationOrder::lighter> (SimdPath path) noexcept
    {
        switch (SimdSupport::resolve (path, SimdPath::avx512))
        {
            case SimdPath::avx512:
                return avx512::processLighter32;
            case SimdPath::avx2:
                return avx2::processLighter32;
            case SimdPath::sse:
                break;
        }
        return sse::processLighter32;
    }
} // namespace hv::neural
