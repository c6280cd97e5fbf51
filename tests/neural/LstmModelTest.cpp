#include "neural/LstmModel.h"
#include "NeuralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using hv::neural::ActivationOrder;
    using hv::neural::LstmModel;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;
    using neural_testing::makeRandomWeights;
    using neural_testing::makeSweep;
    using neural_testing::ReferenceLstm;

    using FullModel = LstmModel<40, ActivationOrder::full>;
    using LighterModel = LstmModel<32, ActivationOrder::lighter>;

    std::vector<SimdPath> supportedPaths()
    {
        std::vector<SimdPath> paths;
        for (auto path : { SimdPath::sse, SimdPath::avx2, SimdPath::avx512 })
            if (SimdSupport::isSupported (path))
                paths.push_back (path);
        return paths;
    }

    /** The sweep through the model in blocks of blockSize, with a drive that moves per sample. */
    template <typename Model>
    std::vector<float> runModel (Model& model, const std::vector<float>& input, int blockSize)
    {
        std::vector<float> samples = input;
        std::vector<float> drive (samples.size());
        for (std::size_t n = 0; n < drive.size(); ++n)
            drive[n] = 0.5f + 2.5f * static_cast<float> (n) / static_cast<float> (drive.size());

        for (std::size_t start = 0; start < samples.size(); start += static_cast<std::size_t> (blockSize))
        {
            const auto count = std::min (static_cast<std::size_t> (blockSize), samples.size() - start);
            model.process (samples.data() + start, drive.data() + start, static_cast<int> (count));
        }
        return samples;
    }

    std::vector<float> runReference (ReferenceLstm& reference, const std::vector<float>& input)
    {
        std::vector<float> out (input.size());
        for (std::size_t n = 0; n < input.size(); ++n)
            out[n] =
                reference.step (input[n] * (0.5f + 2.5f * static_cast<float> (n) / static_cast<float> (input.size())));
        return out;
    }

    double maxDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double worst = 0.0;
        for (std::size_t n = 0; n < a.size(); ++n)
            worst = std::max (worst, static_cast<double> (std::abs (a[n] - b[n])));
        return worst;
    }

    template <typename Model>
    void expectEveryPathMatchesTheReference (ActivationOrder order)
    {
        const auto weights = makeRandomWeights (Model::hiddenSize, 7u);
        const auto input = makeSweep (4000, 1.0f);

        ReferenceLstm reference (weights, order);
        const auto expected = runReference (reference, input);

        std::vector<std::vector<float>> outputs;

        for (auto path : supportedPaths())
        {
            SCOPED_TRACE (SimdSupport::getName (path));

            Model model;
            model.setSimdPath (path);
            ASSERT_EQ (model.getSimdPath(), path);
            ASSERT_TRUE (model.setWeights (weights));

            // Odd block sizes: the state has to carry over between calls.
            outputs.push_back (runModel (model, input, 37));

            // Summation order and fused multiply-adds differ, rsqrt estimates differ by CPU.
            EXPECT_LT (maxDifference (outputs.back(), expected), 5.0e-6);
        }

        for (std::size_t p = 1; p < outputs.size(); ++p)
            EXPECT_LT (maxDifference (outputs[p], outputs[0]), 5.0e-6) << "paths disagree";
    }

    TEST (LstmModel, FullModelOnEveryPathMatchesTheStepWrittenOut)
    {
        expectEveryPathMatchesTheReference<FullModel> (ActivationOrder::full);
    }

    TEST (LstmModel, LighterModelOnEveryPathMatchesTheStepWrittenOut)
    {
        expectEveryPathMatchesTheReference<LighterModel> (ActivationOrder::lighter);
    }

    TEST (LstmModel, TheSweepReachesTheSaturatedPartOfTheGates)
    {
        // Guards the two tests above: they only mean something if the signal drives the
        // activations far from their linear middle.
        const auto weights = makeRandomWeights (40, 7u);
        const auto input = makeSweep (4000, 1.0f);
        float largest = 0.0f;

        for (std::size_t n = 0; n < input.size(); ++n)
        {
            const float u = input[n] * 3.0f;
            for (std::size_t row = 0; row < weights.input.size(); ++row)
                largest = std::max (largest, std::abs (weights.input[row] * u + weights.bias[row]));
        }

        EXPECT_GT (largest, 3.0f);
    }

    TEST (LstmModel, WithoutWeightsItOutputsSilence)
    {
        FullModel model;
        std::vector<float> samples (64, 0.5f);
        const std::vector<float> drive (64, 1.0f);

        model.process (samples.data(), drive.data(), 64);

        for (float s : samples)
            EXPECT_EQ (s, 0.0f);
    }

    TEST (LstmModel, RefusesWeightsOfAnotherSizeAndKeepsItsOwn)
    {
        FullModel model;
        ASSERT_TRUE (model.setWeights (makeRandomWeights (40, 1u)));
        EXPECT_FALSE (model.setWeights (makeRandomWeights (32, 2u)));

        auto truncated = makeRandomWeights (40, 3u);
        truncated.recurrent.pop_back();
        EXPECT_FALSE (model.setWeights (truncated));

        FullModel untouched;
        untouched.setWeights (makeRandomWeights (40, 1u));

        const auto input = makeSweep (500, 0.8f);
        EXPECT_EQ (runModel (model, input, 500), runModel (untouched, input, 500));
    }

    TEST (LstmModel, ResetReturnsToTheZeroState)
    {
        const auto weights = makeRandomWeights (32, 5u);
        const auto input = makeSweep (1000, 1.0f);

        LighterModel model;
        model.setWeights (weights);
        const auto fromZero = runModel (model, input, 1000);

        runModel (model, input, 1000);
        model.reset();

        for (float h : model.getState().hidden)
            EXPECT_EQ (h, 0.0f);
        for (float c : model.getState().cell)
            EXPECT_EQ (c, 0.0f);
        EXPECT_EQ (runModel (model, input, 1000), fromZero);
    }

    TEST (LstmModel, ABadSampleDoesNotStayInTheState)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();

        for (auto path : supportedPaths())
        {
            for (float bad : { nan, inf, -inf, 1.0e30f })
            {
                SCOPED_TRACE (testing::Message() << SimdSupport::getName (path) << ", sample " << bad);

                FullModel model;
                model.setSimdPath (path);
                model.setWeights (makeRandomWeights (40, 9u));

                std::vector<float> samples (200, 0.1f);
                samples[10] = bad;
                const std::vector<float> drive (200, 1.0f);
                model.process (samples.data(), drive.data(), 200);

                for (std::size_t n = 11; n < samples.size(); ++n)
                    ASSERT_TRUE (std::isfinite (samples[n])) << "sample " << n;
                for (float h : model.getState().hidden)
                    ASSERT_TRUE (std::isfinite (h));
                for (float c : model.getState().cell)
                    ASSERT_TRUE (std::isfinite (c));
            }
        }
    }
} // namespace
