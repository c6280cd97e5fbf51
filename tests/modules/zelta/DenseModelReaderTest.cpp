// The dense cabinet network and its reader: the committed model computed as an independent
// oracle does, and the damaged documents the reader must refuse without touching the network.
#include "neural/DenseModelReader.h"
#include "ZeltaTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using hv::neural::DenseModelReader;
    using hv::neural::DenseNetwork;
    using Json = nlohmann::json;
    using namespace zelta_testing;

    /** The network written out plainly from the document: kernel[i][j] from input i to output j,
        in double with the exact tanh. */
    double referenceNetwork (const Json& document, double x, double s)
    {
        std::vector<double> values { x, s };

        for (const auto& layer : document["layers"])
        {
            const auto& kernel = layer["weights"][0];
            const auto& bias = layer["weights"][1];
            std::vector<double> next;

            for (std::size_t j = 0; j < bias.size(); ++j)
            {
                auto sum = bias[j].get<double>();
                for (std::size_t i = 0; i < values.size(); ++i)
                    sum += values[i] * kernel[i][j].get<double>();

                next.push_back (layer["activation"] == "tanh" ? std::tanh (sum) : sum);
            }

            values = next;
        }

        return values.at (0);
    }

    DenseNetwork readGoodModel()
    {
        DenseNetwork network;
        std::string problem;
        EXPECT_TRUE (DenseModelReader::read (modelText().data(), modelText().size(), network, problem)) << problem;
        return network;
    }

    TEST (DenseNetwork, ANewNetworkAnswersZero)
    {
        const DenseNetwork network;
        EXPECT_EQ (network.process (0.0f, 0.0f), 0.0f);
        EXPECT_EQ (network.process (12.0f, -3.0f), 0.0f);
    }

    TEST (DenseNetwork, TheCommittedModelMatchesThePlainComputationOverTheWholeRange)
    {
        const auto document = modelDocument();
        const auto network = readGoodModel();

        // The approximated tanh stays within a few 1e-6 of the exact one; the output layer sums
        // sixteen of them with weights near 1.
        double worst = 0.0;
        for (double x = -100.0; x <= 100.0; x += 2.5)
            for (double s = -60.0; s <= 60.0; s += 1.5)
            {
                const auto expected = referenceNetwork (document, x, s);
                const auto actual = (double)network.process ((float)x, (float)s);
                worst = std::max (worst, std::abs (actual - expected));
            }

        EXPECT_LT (worst, 1.0e-4);
        EXPECT_GT (std::abs (network.process (10.0f, 0.0f)), 1.0e-3); // not a network of zeros
    }

    TEST (DenseNetwork, InfiniteAndNaNInputsGiveAFiniteOutput)
    {
        const auto network = readGoodModel();
        const auto inf = std::numeric_limits<float>::infinity();
        const auto nan = std::numeric_limits<float>::quiet_NaN();

        for (const auto& [x, s] :
             { std::pair { inf, 0.0f }, { -inf, 3.0f }, { nan, 0.0f }, { 0.0f, nan }, { 1.0e30f, -1.0e30f } })
        {
            SCOPED_TRACE (testing::Message() << x << ", " << s);
            EXPECT_TRUE (std::isfinite (network.process (x, s)));
        }
    }

    //==============================================================================
    TEST (DenseModelReader, RefusesEachDamagedDocumentSayingWhereAndLeavesTheNetworkAsItWas)
    {
        const auto good = readGoodModel();
        const auto before = good.process (3.0f, 1.0f);

        for (const auto& c : damagedModelDocuments())
        {
            SCOPED_TRACE (c.what);
            const auto text = c.make();

            auto network = good;
            std::string problem;
            EXPECT_FALSE (DenseModelReader::read (text.data(), text.size(), network, problem));

            EXPECT_NE (problem.find (c.problemMentions), std::string::npos) << problem;
            EXPECT_EQ (problem.find ('\n'), std::string::npos);
            EXPECT_EQ (network.process (3.0f, 1.0f), before);
        }
    }

    TEST (DenseModelReader, ANullDocumentIsRefusedAsEmpty)
    {
        DenseNetwork network;
        std::string problem;
        EXPECT_FALSE (DenseModelReader::read (nullptr, 100, network, problem));
        EXPECT_EQ (problem, "the document is empty");
    }

    TEST (DenseModelReader, KeyOrderAndIndentationDoNotMatter)
    {
        const auto compact = modelDocument().dump();
        DenseNetwork network;
        std::string problem;
        ASSERT_TRUE (DenseModelReader::read (compact.data(), compact.size(), network, problem)) << problem;
        EXPECT_EQ (network.process (2.0f, -1.0f), readGoodModel().process (2.0f, -1.0f));
    }
} // namespace
