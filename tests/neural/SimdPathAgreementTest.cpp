// The trained models on every kernel path the CPU runs, over renders long enough for the recurrent
// state to carry rounding differences along: the paths must sound the same.

#include "neural/ToneDialEngine.h"
#include "resources/ModelData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using Engine = ToneDialEngine<40, 32, 1>;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    constexpr double sampleRate = 96000.0;
    constexpr int blockSize = 480;
    constexpr int renderLength = 3 * 96000;

    // Differences the kernels' summation orders and estimate instructions leave, as an energy
    // ratio to the signal: -100 dB. At knob 0 a quiet input leaves only the model's own offset,
    // near -70 dBFS, and there the dense sum's rounding alone (about -160 dBFS, between any two
    // paths) exceeds that; a difference below a 24-bit sample's last step counts as none.
    constexpr double maximumDifferenceToSignal = 1.0e-10;
    constexpr double lastStepOf24Bits = 1.0 / (1 << 23);

    bool catalogueHoldsTrainedModels()
    {
        int fullSize = 0, lighterSize = 0;
        ModelData::getNamedResource ("Vesper_Vovi_json", fullSize);
        ModelData::getNamedResource ("Vesper_Vovi_perf_json", lighterSize);
        return fullSize > 1000 && lighterSize > 1000;
    }

    /** Plucked notes with a few harmonics, a new one every quarter second, ringing into each other. */
    std::vector<float> makePlucks (float peak)
    {
        const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 164.81, 98.0 };
        std::vector<float> signal (renderLength, 0.0f);
        const int spacing = static_cast<int> (sampleRate / 4.0);

        for (int start = 0, note = 0; start < renderLength; start += spacing, ++note)
        {
            const double frequency = notes[note % 8];
            for (int n = start; n < renderLength; ++n)
            {
                const double t = (n - start) / sampleRate;
                double value = 0.0;
                for (int harmonic = 1; harmonic <= 5; ++harmonic)
                    value += std::sin (2.0 * 3.141592653589793 * frequency * harmonic * t) / harmonic;
                signal[static_cast<std::size_t> (n)] += static_cast<float> (0.35 * peak * value * std::exp (-3.0 * t));
            }
        }

        return signal;
    }

    std::vector<float> render (SimdPath path, bool lighter, float knob, const std::vector<float>& input)
    {
        Engine engine;
        engine.loadModels ("Vesper_Vovi_json", "Vesper_Vovi_perf_json", sampleRate);
        engine.setSimdPath (path);
        engine.setUsePerfModel (lighter);
        engine.setKnob (true, knob);
        engine.prepare (blockSize, sampleRate);

        std::vector<float> samples = input;
        for (std::size_t start = 0; start < samples.size(); start += blockSize)
        {
            float* channels[] = { samples.data() + start };
            engine.process (juce::dsp::AudioBlock<float> (channels, 1, blockSize));
        }
        return samples;
    }

    struct RenderCase
    {
        const char* name;
        bool lighter;
        float knob;
        float peak;
    };

    class SimdPathAgreement : public ::testing::TestWithParam<RenderCase>
    {
    };

    TEST_P (SimdPathAgreement, EveryPathRendersWhatTheEightWidePathRenders)
    {
        const auto& c = GetParam();

        if (!catalogueHoldsTrainedModels())
            GTEST_SKIP() << "resources/models holds placeholders, not trained models";
        if (!SimdSupport::isSupported (SimdPath::avx2))
            GTEST_SKIP() << "this CPU runs only the baseline path";

        const auto input = makePlucks (c.peak);
        const auto expected = render (SimdPath::avx2, c.lighter, c.knob, input);

        double signal = 0.0;
        for (float s : expected)
            signal += static_cast<double> (s) * s;
        ASSERT_GT (signal / renderLength, 1.0e-8) << "the render is too quiet to compare";

        for (auto path : { SimdPath::sse, SimdPath::avx512 })
        {
            if (!SimdSupport::isSupported (path))
                continue;

            SCOPED_TRACE (SimdSupport::getName (path));
            const auto actual = render (path, c.lighter, c.knob, input);

            double difference = 0.0;
            for (std::size_t n = 0; n < actual.size(); ++n)
                difference +=
                    (static_cast<double> (actual[n]) - expected[n]) * (static_cast<double> (actual[n]) - expected[n]);

            const double ratio = difference / signal;
            RecordProperty (std::string (SimdSupport::getName (path)) + "_dB",
                            std::to_string (ratio > 0.0 ? 10.0 * std::log10 (ratio) : -400.0));

            const double allowed =
                std::max (maximumDifferenceToSignal * signal, renderLength * lastStepOf24Bits * lastStepOf24Bits);
            EXPECT_LE (difference, allowed) << "difference to signal " << ratio;
        }
    }

    INSTANTIATE_TEST_SUITE_P (ModelsKnobsAndLevels,
                              SimdPathAgreement,
                              ::testing::Values (RenderCase { "FullKnob0Loud", false, 0.0f, 0.9f },
                                                 RenderCase { "FullKnob0Quiet", false, 0.0f, 0.003f },
                                                 RenderCase { "FullKnob067Loud", false, 0.67f, 0.9f },
                                                 RenderCase { "FullKnob1Loud", false, 1.0f, 0.9f },
                                                 RenderCase { "FullKnob067Quiet", false, 0.67f, 0.003f },
                                                 RenderCase { "FullKnob1Quiet", false, 1.0f, 0.003f },
                                                 RenderCase { "LighterKnob0Loud", true, 0.0f, 0.9f },
                                                 RenderCase { "LighterKnob0Quiet", true, 0.0f, 0.003f },
                                                 RenderCase { "LighterKnob067Loud", true, 0.67f, 0.9f },
                                                 RenderCase { "LighterKnob1Loud", true, 1.0f, 0.9f },
                                                 RenderCase { "LighterKnob067Quiet", true, 0.67f, 0.003f },
                                                 RenderCase { "LighterKnob1Quiet", true, 1.0f, 0.003f }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    TEST (SimdPaths, ModelsRunTheWidestPathTheCpuHasUnlessToldOtherwise)
    {
        const auto best = SimdSupport::getBestPath();
        if (SimdSupport::isSupported (SimdPath::avx512))
        {
            EXPECT_EQ (best, SimdPath::avx512);
        }

        Engine engine;
        EXPECT_EQ (engine.getFullModel().getSimdPath(), best);
        EXPECT_EQ (engine.getLighterModel().getSimdPath(), best);

        for (auto path : { SimdPath::sse, SimdPath::avx2, SimdPath::avx512 })
        {
            engine.setSimdPath (path);
            const auto expected = SimdSupport::isSupported (path) ? path : best;
            EXPECT_EQ (engine.getFullModel().getSimdPath(), expected) << SimdSupport::getName (path);
            EXPECT_EQ (engine.getLighterModel().getSimdPath(), expected) << SimdSupport::getName (path);
        }
    }
} // namespace
