#pragma once

namespace hv::neural
{
    /** The instruction sets the neural kernels are built for. */
    enum class SimdPath
    {
        sse,  // baseline x86-64: four floats, no fused multiply-add
        avx2, // eight floats with fused multiply-add
    };

    /** Which kernel path this CPU can run, asked once at run time.

        The bundle itself is built for baseline x86-64; only the AVX2 kernels' own translation
        unit is compiled with AVX2 and FMA, and it is called only when the CPU reports both.
    */
    class SimdSupport
    {
    public:
        static bool isSupported (SimdPath path) noexcept;

        /** The fastest path this CPU runs. */
        static SimdPath getBestPath() noexcept;

        /** The requested path when the CPU runs it, else the best one. */
        static SimdPath resolve (SimdPath requested) noexcept;

        static const char* getName (SimdPath path) noexcept;
    };
} // namespace hv::neural
