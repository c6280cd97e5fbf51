#include "neural/Activations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using hv::neural::ActivationOrder;
    using hv::neural::Activations;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    enum class Function
    {
        sigmoid,
        tanh
    };

    double exact (Function function, double z)
    {
        return function == Function::sigmoid ? 1.0 / (1.0 + std::exp (-z)) : std::tanh (z);
    }

    float reference (Function function, ActivationOrder order, float z)
    {
        return function == Function::sigmoid ? Activations::sigmoid (order, z) : Activations::tanh (order, z);
    }

    std::vector<float>
    vectorised (SimdPath path, Function function, ActivationOrder order, const std::vector<float>& in)
    {
        std::vector<float> out (in.size());
        if (function == Function::sigmoid)
            Activations::sigmoid (path, order, in.data(), out.data(), static_cast<int> (in.size()));
        else
            Activations::tanh (path, order, in.data(), out.data(), static_cast<int> (in.size()));
        return out;
    }

    std::vector<SimdPath> supportedPaths()
    {
        std::vector<SimdPath> paths;
        for (auto path : { SimdPath::sse, SimdPath::avx2, SimdPath::avx512 })
            if (SimdSupport::isSupported (path))
                paths.push_back (path);
        return paths;
    }

    /** Every float step of 1/4096 across the range, and an odd count so the vector tails run. */
    std::vector<float> grid (float from, float to)
    {
        std::vector<float> z;
        for (float x = from; x <= to; x += 1.0f / 4096.0f)
            z.push_back (x);
        if (z.size() % 8 == 0)
            z.push_back (to);
        return z;
    }

    struct AccuracyCase
    {
        Function function;
        ActivationOrder order;
        const char* name;
        double maxAbsoluteError; // about twice what this CPU measures, for another CPU's rsqrt estimate
    };

    class ActivationAccuracy : public ::testing::TestWithParam<AccuracyCase>
    {
    };

    TEST_P (ActivationAccuracy, MatchesTheLibraryFunctionWithinTheApproximationsAccuracy)
    {
        const auto& c = GetParam();
        const auto z = grid (-12.0f, 12.0f);

        double worstReference = 0.0;
        for (float x : z)
            worstReference =
                std::max (worstReference, std::abs (reference (c.function, c.order, x) - exact (c.function, x)));
        EXPECT_LE (worstReference, c.maxAbsoluteError) << "scalar reference";

        for (auto path : supportedPaths())
        {
            const auto out = vectorised (path, c.function, c.order, z);
            double worst = 0.0, furthestFromReference = 0.0;
            for (std::size_t i = 0; i < z.size(); ++i)
            {
                worst = std::max (worst, std::abs (out[i] - exact (c.function, z[i])));
                furthestFromReference =
                    std::max (furthestFromReference,
                              static_cast<double> (std::abs (out[i] - reference (c.function, c.order, z[i]))));
            }
            EXPECT_LE (worst, c.maxAbsoluteError) << SimdSupport::getName (path);
            // Same formula, same estimate instruction: only fused multiply-adds round differently.
            EXPECT_LE (furthestFromReference, 1.0e-6) << SimdSupport::getName (path) << " against the scalar form";
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        Orders,
        ActivationAccuracy,
        ::testing::Values (AccuracyCase { Function::sigmoid, ActivationOrder::full, "SigmoidFull", 2.5e-7 },
                           AccuracyCase { Function::sigmoid, ActivationOrder::lighter, "SigmoidLighter", 2.0e-6 },
                           AccuracyCase { Function::tanh, ActivationOrder::full, "TanhFull", 2.5e-6 },
                           AccuracyCase { Function::tanh, ActivationOrder::lighter, "TanhLighter", 4.5e-4 }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    // Far outside the range a model normally sees: unclamped, the exponent trick wrapped into the
    // sign bit below z = -89 (sigmoid near 1 instead of 0) and the full tanh's s^2 overflowed above
    // |z| = 560 (NaN, which a recurrent state would keep forever).
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float largest = std::numeric_limits<float>::max();

    struct ExtremeCase
    {
        float z;
        float sigmoid; // 0 or 1 to float precision
    };

    const ExtremeCase extremes[] = {
        { -87.0f, 0.0f },    { -88.0f, 0.0f },  { -89.0f, 0.0f },  { -90.0f, 0.0f },   { -100.0f, 0.0f },
        { -200.0f, 0.0f },   { -600.0f, 0.0f }, { -1.0e6f, 0.0f }, { -1.0e30f, 0.0f }, { -largest, 0.0f },
        { -infinity, 0.0f }, { 87.0f, 1.0f },   { 88.0f, 1.0f },   { 89.0f, 1.0f },    { 100.0f, 1.0f },
        { 200.0f, 1.0f },    { 600.0f, 1.0f },  { 1.0e6f, 1.0f },  { 1.0e30f, 1.0f },  { largest, 1.0f },
        { infinity, 1.0f },
    };

    // One float step either side of 1: the Newton-refined estimate may round there.
    constexpr float oneUlpAboveOne = 1.0f + std::numeric_limits<float>::epsilon();

    void expectSaturated (float sigmoidValue, float tanhValue, const ExtremeCase& c, const char* where)
    {
        SCOPED_TRACE (testing::Message() << where << ", z = " << c.z);

        ASSERT_TRUE (std::isfinite (sigmoidValue));
        EXPECT_GE (sigmoidValue, 0.0f);
        EXPECT_LE (sigmoidValue, 1.0f);
        EXPECT_NEAR (sigmoidValue, c.sigmoid, c.sigmoid == 0.0f ? 1.0e-30f : 1.0e-7f);

        ASSERT_TRUE (std::isfinite (tanhValue));
        EXPECT_LE (std::abs (tanhValue), oneUlpAboveOne);
        EXPECT_NEAR (tanhValue, c.z > 0.0f ? 1.0f : -1.0f, 2.5e-7f);
    }

    TEST (Activations, SaturateCleanlyFarOutsideTheirRange)
    {
        std::vector<float> z;
        for (const auto& c : extremes)
            z.push_back (c.z);

        for (auto order : { ActivationOrder::full, ActivationOrder::lighter })
        {
            SCOPED_TRACE (order == ActivationOrder::full ? "full" : "lighter");

            for (const auto& c : extremes)
                expectSaturated (Activations::sigmoid (order, c.z), Activations::tanh (order, c.z), c, "scalar");

            for (auto path : supportedPaths())
            {
                const auto sigmoids = vectorised (path, Function::sigmoid, order, z);
                const auto tanhs = vectorised (path, Function::tanh, order, z);

                for (std::size_t i = 0; i < z.size(); ++i)
                    expectSaturated (sigmoids[i], tanhs[i], extremes[i], SimdSupport::getName (path));
            }
        }
    }

    TEST (Activations, TanhClampSitsWhereTheApproximationHasReachedOne)
    {
        // Just inside each clamp the curve already is 1 to float precision, so clamping leaves no
        // step; the lighter polynomial is not there yet at 10, hence its wider clamp.
        const struct
        {
            ActivationOrder order;
            float limit;
        } cases[] = { { ActivationOrder::full, Activations::tanhLimitFull },
                      { ActivationOrder::lighter, Activations::tanhLimitLighter } };

        for (const auto& c : cases)
        {
            std::vector<float> z;
            for (float x = c.limit - 0.5f; x <= c.limit + 0.5f; x += 1.0f / 1024.0f)
            {
                z.push_back (x);
                z.push_back (-x);
            }

            for (float x : z)
                EXPECT_NEAR (std::abs (Activations::tanh (c.order, x)), 1.0f, 2.5e-7f) << x;

            for (auto path : supportedPaths())
            {
                const auto out = vectorised (path, Function::tanh, c.order, z);
                for (std::size_t i = 0; i < z.size(); ++i)
                    EXPECT_NEAR (std::abs (out[i]), 1.0f, 2.5e-7f) << SimdSupport::getName (path) << " " << z[i];
            }
        }
    }

    TEST (Activations, NaNGivesAFiniteValue)
    {
        // A NaN sample must not be able to stay in a recurrent state.
        const std::vector<float> nan (5, std::numeric_limits<float>::quiet_NaN());

        for (auto order : { ActivationOrder::full, ActivationOrder::lighter })
        {
            EXPECT_TRUE (std::isfinite (Activations::sigmoid (order, nan[0])));
            EXPECT_TRUE (std::isfinite (Activations::tanh (order, nan[0])));

            for (auto path : supportedPaths())
                for (auto function : { Function::sigmoid, Function::tanh })
                    for (float value : vectorised (path, function, order, nan))
                        EXPECT_TRUE (std::isfinite (value)) << SimdSupport::getName (path);
        }
    }
} // namespace
