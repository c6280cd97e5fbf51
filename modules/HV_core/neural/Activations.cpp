#include "Activations.h"

#include "KernelEntryPoints.h"

#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

namespace hv::neural
{
    namespace
    {
        float twoToThe (std::int32_t n) noexcept
        {
            // Straight into the exponent field, as the vector code does: n = -127 gives 0.
            const auto bits = static_cast<std::uint32_t> (n + 127) << 23;
            float result;
            std::memcpy (&result, &bits, sizeof (result));
            return result;
        }

        float clampTo (float x, float low, float high) noexcept
        {
            // NaN ends up at the lower bound, like max (x, low) then min (x, high) in the vector code.
            x = x > low ? x : low;
            return x < high ? x : high;
        }

        using ArrayFunction = void (*) (const float*, float*, int) noexcept;

        void runArray (ArrayFunction sseFunction,
                       ArrayFunction avx2Function,
                       ArrayFunction avx512Function,
                       SimdPath path,
                       const float* in,
                       float* out,
                       int num) noexcept
        {
            switch (SimdSupport::resolve (path, SimdPath::avx512))
            {
                case SimdPath::avx512:
                    avx512Function (in, out, num);
                    break;
                case SimdPath::avx2:
                    avx2Function (in, out, num);
                    break;
                case SimdPath::sse:
                    sseFunction (in, out, num);
                    break;
            }
        }
    } // namespace

    float Activations::sigmoid (ActivationOrder order, float z) noexcept
    {
        const float a = clampTo (z * minusLog2e, minExponent, maxExponent);

        auto n = static_cast<std::int32_t> (a);
        if (a < 0.0f)
            --n;
        const float f = a - static_cast<float> (n);

        float p;
        if (order == ActivationOrder::full)
        {
            const auto& c = exp2Full;
            p = ((((c[5] * f + c[4]) * f + c[3]) * f + c[2]) * f + c[1]) * f + c[0];
        }
        else
        {
            const auto& c = exp2Lighter;
            p = ((c[3] * f + c[2]) * f + c[1]) * f + c[0];
        }
        p = p * f + 1.0f;

        return 1.0f / (1.0f + p * twoToThe (n));
    }

    float Activations::tanh (ActivationOrder order, float z) noexcept
    {
        const float limit = order == ActivationOrder::full ? tanhLimitFull : tanhLimitLighter;
        // min first, so NaN ends up at the upper bound, as in the vector code.
        z = z < limit ? z : limit;
        z = z > -limit ? z : -limit;

        const float z2 = z * z;
        float p;
        if (order == ActivationOrder::full)
        {
            const auto& c = sinhFull;
            p = ((c[3] * z2 + c[2]) * z2 + c[1]) * z2 + c[0];
        }
        else
        {
            const auto& c = sinhLighter;
            p = c[1] * z2 + c[0];
        }
        const float s = z * (p * z2 + 1.0f);

        const float t = s * s + 1.0f;
        float r = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (t)));
        r = r * (1.5f - 0.5f * t * r * r);
        return s * r;
    }

    void Activations::sigmoid (SimdPath path, ActivationOrder order, const float* in, float* out, int num) noexcept
    {
        if (order == ActivationOrder::full)
            runArray (sse::sigmoidFull, avx2::sigmoidFull, avx512::sigmoidFull, path, in, out, num);
        else
            runArray (sse::sigmoidLighter, avx2::sigmoidLighter, avx512::sigmoidLighter, path, in, out, num);
    }

    void Activations::tanh (SimdPath path, ActivationOrder order, const float* in, float* out, int num) noexcept
    {
        if (order == ActivationOrder::full)
            runArray (sse::tanhFull, avx2::tanhFull, avx512::tanhFull, path, in, out, num);
        else
            runArray (sse::tanhLighter, avx2::tanhLighter, avx512::tanhLighter, path, in, out, num);
    }
} // namespace hv::neural
