#include "SimdSupport.h"

namespace hv::neural
{
    namespace
    {
        bool cpuHasAvx2AndFma() noexcept
        {
            // Safe to ask before static initialisation has run the CPU probe elsewhere.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        }
    } // namespace

    bool SimdSupport::isSupported (SimdPath path) noexcept
    {
        static const bool hasAvx2 = cpuHasAvx2AndFma();

        switch (path)
        {
            case SimdPath::sse:
                return true;
            case SimdPath::avx2:
                return hasAvx2;
        }
        return false;
    }

    SimdPath SimdSupport::getBestPath() noexcept
    {
        return isSupported (SimdPath::avx2) ? SimdPath::avx2 : SimdPath::sse;
    }

    SimdPath SimdSupport::resolve (SimdPath requested) noexcept
    {
        return isSupported (requested) ? requested : getBestPath();
    }

    const char* SimdSupport::getName (SimdPath path) noexcept
    {
        switch (path)
        {
            case SimdPath::sse:
                return "SSE";
            case SimdPath::avx2:
                return "AVX2";
        }
        return "?";
    }
} // namespace hv::neural
