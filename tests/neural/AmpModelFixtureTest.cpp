// Our engine against PyTorch: the fixture holds, per trained model, the network's input (clipper
// output times drive) and the output PyTorch computes for it from the zero state.

#include "neural/LstmModel.h"
#include "neural/LstmModelReader.h"
#include "resources/ModelData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    using hv::neural::ActivationOrder;
    using hv::neural::LstmModel;
    using hv::neural::LstmModelReader;
    using hv::neural::LstmWeightSet;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    // Each segment: segmentLength inputs, then the segmentLength outputs for them.
    constexpr std::size_t segmentLength = 1536;
    constexpr double maximumErrorToSignal = 1.0e-3;

    std::filesystem::path fixturePath (const std::string& model)
    {
        return std::filesystem::path (TONEDIAL_SOURCE_DIR) / "tests" / "fixtures" / "amp" / (model + ".f32");
    }

    std::vector<float> readFloats (const std::filesystem::path& path)
    {
        std::ifstream file (path, std::ios::binary);
        std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        std::vector<float> values (bytes.size() / sizeof (float));
        std::memcpy (values.data(), bytes.data(), values.size() * sizeof (float));
        return values;
    }

    template <int H, ActivationOrder order>
    void expectModelMatchesPyTorch (const std::string& model, const char* resourceName)
    {
        const auto path = fixturePath (model);
        int numBytes = 0;
        const char* document = ModelData::getNamedResource (resourceName, numBytes);

        if (!std::filesystem::exists (path) || numBytes < 1000)
            GTEST_SKIP() << "no trained model or no fixture yet (" << path.string() << ")";

        LstmWeightSet weights;
        std::string problem;
        ASSERT_TRUE (LstmModelReader::read (document, static_cast<std::size_t> (numBytes), H, weights, problem))
            << problem;

        const auto fixture = readFloats (path);
        ASSERT_GT (fixture.size(), 0u);
        ASSERT_EQ (fixture.size() % (2 * segmentLength), 0u) << "unexpected fixture layout";

        for (auto simdPath : { SimdPath::sse, SimdPath::avx2, SimdPath::avx512 })
        {
            if (!SimdSupport::isSupported (simdPath))
                continue;

            LstmModel<H, order> network;
            network.setSimdPath (simdPath);
            ASSERT_TRUE (network.setWeights (weights));

            for (std::size_t start = 0; start < fixture.size(); start += 2 * segmentLength)
            {
                SCOPED_TRACE (testing::Message()
                              << SimdSupport::getName (simdPath) << ", segment " << start / (2 * segmentLength));

                std::vector<float> samples (fixture.begin() + static_cast<std::ptrdiff_t> (start),
                                            fixture.begin() + static_cast<std::ptrdiff_t> (start + segmentLength));
                const float* expected = fixture.data() + start + segmentLength;
                const std::vector<float> unitDrive (segmentLength, 1.0f);

                network.reset();
                network.process (samples.data(), unitDrive.data(), static_cast<int> (segmentLength));

                double error = 0.0, signal = 0.0;
                for (std::size_t n = 0; n < segmentLength; ++n)
                {
                    error += (samples[n] - expected[n]) * (samples[n] - expected[n]);
                    signal += static_cast<double> (expected[n]) * expected[n];
                }

                ASSERT_GT (signal, 0.0);
                EXPECT_LE (error / signal, maximumErrorToSignal);
            }
        }
    }

    TEST (AmpModelFixture, FullModelMatchesPyTorch)
    {
        expectModelMatchesPyTorch<40, ActivationOrder::full> ("Vesper_Vovi", "Vesper_Vovi_json");
    }

    TEST (AmpModelFixture, LighterModelMatchesPyTorch)
    {
        expectModelMatchesPyTorch<32, ActivationOrder::lighter> ("Vesper_Vovi_perf", "Vesper_Vovi_perf_json");
    }
} // namespace
