#include "SimdSupport.h"

#include <initializer_list>

namespace hv::neural
{
    namespace
    {
        // Safe to ask before static initialisation has run the CPU probe elsewhere. The compiler's
        // probe also checks that the system saves the wider registers.
        bool cpuHasAvx2AndFma() noexcept
        {
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        }

        bool cpuHasAvx512() noexcept
        {
            __builtin_cpu_init();
            return cpuHasAvx2AndFma() && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
                   && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512dq");
        }
    } // namespace

    bool SimdSupport::isSupported (SimdPath path) noexcept
    {
        static const bool hasAvx2 = cpuHasAvx2AndFma();
        static const bool hasAvx512 = cpuHasAvx512();

        switch (path)
        {
            case SimdPath::sse:
                return true;
            case SimdPath::avx2:
                return hasAvx2;
            case SimdPath::avx512:
                return hasAvx512;
        }
        return false;
    }

    SimdPath SimdSupport::getBestPath (SimdPath highest) noexcept
    {
        for (auto path : { SimdPath::avx512, SimdPath::avx2 })
            if (path <= highest && isSupported (path))
                return path;

        return SimdPath::sse;
    }

    SimdPath SimdSupport::resolve (SimdPath requested, SimdPath highest) noexcept
    {
        const auto path = requested < highest ? requested : highest;
        return isSupported (path) ? path : getBestPath (highest);
    }

    const char* SimdSupport::getName (SimdPath path) noexcept
    {
        switch (path)
        {
            case SimdPath::sse:
                return "SSE";
            case SimdPath::avx2:
                return "AVX2";
            case SimdPath::avx512:
                return "AVX-512";
        }
        return "?";
    }
} // namespace hv::neural
