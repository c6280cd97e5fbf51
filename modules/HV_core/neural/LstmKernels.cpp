#include "LstmKernels.h"

#include "KernelEntryPoints.h"

namespace hv::neural
{
    template <>
    LstmKernel<40> LstmKernels::get<40, ActivationOrder::full> (SimdPath path) noexcept
    {
        return SimdSupport::resolve (path, SimdPath::avx2) == SimdPath::avx2 ? avx2::processFull40 : sse::processFull40;
    }

    template <>
    LstmKernel<32> LstmKernels::get<32, ActivationOrder::lighter> (SimdPath path) noexcept
    {
        return SimdSupport::resolve (path, SimdPath::avx2) == SimdPath::avx2 ? avx2::processLighter32
                                                                             : sse::processLighter32;
    }
} // namespace hv::neural
