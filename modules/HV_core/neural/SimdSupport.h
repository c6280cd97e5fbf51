#pragma once

namespace hv::neural
{
    /** The instruction sets the SIMD kernels are built for, from the baseline up. */
    enum class SimdPath
    {
        sse,    // baseline x86-64: four floats, no fused multiply-add
        avx2,   // eight floats with fused multiply-add
        avx512, // sixteen floats (F, VL, BW and DQ) with fused multiply-add
    };

    /** Which kernel path this CPU can run, asked once at run time.

        The bundle itself is built for baseline x86-64; only the kernels' own translation units are
        compiled for AVX2 or AVX-512, and they are called only when the CPU (and the system, for
        AVX-512's registers) reports them.

        A caller with kernels up to some path passes it as `highest`, so that a better CPU resolves
        to the best path it has kernels for.
    */
    class SimdSupport
    {
    public:
        static bool isSupported (SimdPath path) noexcept;

        /** The fastest path this CPU runs, up to highest. */
        static SimdPath getBestPath (SimdPath highest = SimdPath::avx512) noexcept;

        /** The requested path (lowered to highest) when the CPU runs it, else the best one up to highest. */
        static SimdPath resolve (SimdPath requested, SimdPath highest = SimdPath::avx512) noexcept;

        static const char* getName (SimdPath path) noexcept;
    };
} // namespace hv::neural
