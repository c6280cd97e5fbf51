#pragma once

#include "SimdSupport.h"

namespace hv::neural
{
    /** The two sets of approximations: the full model's and the lighter model's cheaper ones. */
    enum class ActivationOrder
    {
        full,
        lighter,
    };

    /** The fast sigmoid and tanh of the amplifier models, with their coefficients.

        sigmoid (z) = 1 / (1 + 2^a), a = -z log2(e): 2^a is a polynomial in the fraction of a times
        2^n built in the float's exponent field. tanh (z) = s / sqrt (1 + s^2), with s a polynomial
        for sinh (z) and the CPU's reciprocal-square-root estimate refined by one Newton step.

        Both clamp their argument so that the result stays finite for any input, including
        infinities and NaN (which give a finite value, so a bad sample cannot poison a recurrent
        state): a is kept in [-126, 125] and tanh's argument where the approximation has already
        reached +-1 to float precision.

        The scalar functions are the reference for the vector kernels; the array functions run the
        vector code of the given path (and exist for tests and offline tools, not the audio path).
    */
    class Activations
    {
    public:
        static float sigmoid (ActivationOrder order, float z) noexcept;
        static float tanh (ActivationOrder order, float z) noexcept;

        static void sigmoid (SimdPath path, ActivationOrder order, const float* in, float* out, int num) noexcept;
        static void tanh (SimdPath path, ActivationOrder order, const float* in, float* out, int num) noexcept;

        //==============================================================================
        static constexpr float minusLog2e = -1.44269502f;

        // Unclamped, a past 127 wraps 2^n's exponent field into the sign bit (sigmoid (-89) came
        // out near 1). At 125 the quotient still is a normal float; below -126, 2^n is 0 and the
        // sigmoid exactly 1. Both ends are 0 and 1 to float precision already.
        static constexpr float minExponent = -126.0f;
        static constexpr float maxExponent = 125.0f;

        // 2^f on [0, 1], constant term 1 left out.
        static constexpr float exp2Full[6] = { 0.693147004f,   0.240229785f,   0.0554833114f,
                                               0.00967911724f, 0.00124359387f, 0.000217187815f };
        static constexpr float exp2Lighter[4] = { 0.693032146f, 0.241379753f, 0.0520323999f, 0.0135557242f };

        // sinh (z) / z as a polynomial in z^2, constant term 1 left out.
        static constexpr float sinhFull[4] = { 0.166658878f, 0.00834777299f, 0.000192218111f, 0.00000354808617f };
        static constexpr float sinhLighter[2] = { 0.165326983f, 0.00970240217f };

        // Where s / sqrt (1 + s^2) first rounds to 1 (s > 2^12): the full polynomial gets there
        // before 10, the lighter one before 16. Beyond these s^2 would later overflow to inf (from
        // about 560 with the full polynomial) and the quotient become NaN.
        static constexpr float tanhLimitFull = 10.0f;
        static constexpr float tanhLimitLighter = 16.0f;
    };
} // namespace hv::neural
