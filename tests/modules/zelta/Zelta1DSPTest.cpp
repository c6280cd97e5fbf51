// The neural cabinet engine alone: its catalogue, its timing at each rate, the fitting tool's
// reference responses and fixture, the amount, reset and stability.
#include "modules/zelta/Zelta1DSP.h"
#include "ZeltaTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    using namespace zelta_testing;

    const double twoPi = juce::MathConstants<double>::twoPi;

    /** A prepared engine at the given rate and amount, reading the built-in model. */
    Zelta1DSP makeEngine (double rate, float amount = 0.4f)
    {
        Zelta1DSP engine;
        EXPECT_TRUE (engine.isModelLoaded()) << engine.getLoadProblem();
        engine.prepare (rate);
        engine.setAmount (amount);
        return engine;
    }

    //==============================================================================
    TEST (Zelta1DSPCatalogue, TheModelNameGivesTheCommittedBytesWithATrailingZero)
    {
        int size = -1;
        const auto* data = Zelta1DSP::getNamedResource ("Cab1960Vintage_best_data_2x16_json", size);

        ASSERT_NE (data, nullptr);
        ASSERT_EQ ((std::size_t)size, modelText().size());
        EXPECT_EQ (std::memcmp (data, modelText().data(), (std::size_t)size), 0);
        EXPECT_EQ (data[size], 0);
    }

    TEST (Zelta1DSPCatalogue, AnyOtherNameGivesNullAndSizeZero)
    {
        for (const char* name : { "Cab1960Vintage_best_data_2x16.json", // the file name
                                  "Cab1960Vintage_best_data_2x16_jso",
                                  "Amp_Defaults_xml",
                                  "Vesper_Vovi_json",
                                  "",
                                  static_cast<const char*> (nullptr) })
        {
            SCOPED_TRACE (name == nullptr ? "null" : name);
            int size = 123;
            EXPECT_EQ (Zelta1DSP::getNamedResource (name, size), nullptr);
            EXPECT_EQ (size, 0);
        }
    }

    //==============================================================================
    TEST (Zelta1DSP, RatioIs96kOverTheRateAndTheLowPassIsTheSameAtEveryRate)
    {
        struct Case
        {
            double rate;
            float ratio;
        };

        for (const auto& c : { Case { 44100.0, 2.1768707f },
                               Case { 48000.0, 2.0f },
                               Case { 88200.0, 1.0884354f },
                               Case { 96000.0, 1.0f },
                               Case { 176400.0, 0.54421769f },
                               Case { 192000.0, 0.5f },
                               // Rates that can't be used time the engine as at 96 kHz.
                               Case { 0.0, 1.0f },
                               Case { -48000.0, 1.0f },
                               Case { std::numeric_limits<double>::quiet_NaN(), 1.0f },
                               Case { std::numeric_limits<double>::infinity(), 1.0f } })
        {
            SCOPED_TRACE (c.rate);
            Zelta1DSP engine;
            engine.prepare (c.rate);

            EXPECT_FLOAT_EQ (engine.getRatio(), c.ratio);
            EXPECT_NEAR (engine.getLowPassB0(), 0.7956991f, 2.0e-7f);
            EXPECT_NEAR (engine.getLowPassA1(), 0.5913983f, 2.0e-7f);
        }
    }

    /** A 1 kHz sine from a zero state: extremes of the state and the output over 0.1 s after 0.1 s
        of settling, as the fitting tool measured them with the exact tanh. */
    TEST (Zelta1DSP, SineResponsesMatchTheFittingToolsReferenceAtEachRate)
    {
        struct Case
        {
            double rate;
            float amplitude;
            float stateMax, stateMin, outMax, outMin;
        };

        const Case cases[] = {
            { 44100.0, 0.1f, 0.0982f, -0.0985f, 0.0991f, -0.0992f },
            { 44100.0, 1.0f, 0.9637f, -0.9902f, 0.9833f, -0.9938f },
            { 44100.0, 4.0f, 3.3899f, -3.7511f, 3.7481f, -3.8914f },
            { 44100.0, 10.0f, 5.6879f, -6.7855f, 8.2636f, -8.6973f },
            { 44100.0, 20.0f, 6.3007f, -7.6791f, 14.4882f, -15.0264f },
            { 48000.0, 0.1f, 0.0980f, -0.0983f, 0.0988f, -0.0989f },
            { 48000.0, 1.0f, 0.9619f, -0.9884f, 0.9807f, -0.9911f },
            { 48000.0, 10.0f, 5.6788f, -6.7716f, 8.2567f, -8.6863f },
            { 48000.0, 20.0f, 6.2973f, -7.6745f, 14.4790f, -15.0132f },
            { 96000.0, 0.1f, 0.0971f, -0.0973f, 0.0983f, -0.0984f },
            { 96000.0, 1.0f, 0.9527f, -0.9787f, 0.9758f, -0.9861f },
            { 96000.0, 10.0f, 5.6491f, -6.7323f, 8.2257f, -8.6496f },
            { 192000.0, 1.0f, 0.9482f, -0.9740f, 0.9725f, -0.9827f },
            { 192000.0, 10.0f, 5.6317f, -6.7091f, 8.2088f, -8.6268f },
            { 192000.0, 20.0f, 6.2659f, -7.6338f, 14.4111f, -14.9327f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, amplitude " << c.amplitude);
            auto engine = makeEngine (c.rate);

            const auto settle = (int)(0.1 * c.rate);
            const auto measure = (int)(0.1 * c.rate);

            float stateMax = -1.0e9f, stateMin = 1.0e9f, outMax = -1.0e9f, outMin = 1.0e9f;
            for (int n = 0; n < settle + measure; ++n)
            {
                auto sample = c.amplitude * (float)std::sin (twoPi * 1000.0 * n / c.rate);
                engine.process (&sample, 1);

                if (n < settle)
                    continue;

                stateMax = std::max (stateMax, engine.getState());
                stateMin = std::min (stateMin, engine.getState());
                outMax = std::max (outMax, sample);
                outMin = std::min (outMin, sample);
            }

            const auto tolerance = 1.0e-3f + 1.0e-4f * c.amplitude;
            EXPECT_NEAR (stateMax, c.stateMax, tolerance);
            EXPECT_NEAR (stateMin, c.stateMin, tolerance);
            EXPECT_NEAR (outMax, c.outMax, tolerance);
            EXPECT_NEAR (outMin, c.outMin, tolerance);
        }
    }

    /** The ratio keeps the time constants in seconds: after 50 ms of a constant input the state has
        settled to the same value at 48 and at 96 kHz. */
    TEST (Zelta1DSP, AConstantInputSettlesToTheSameStateAtEachRate)
    {
        struct Case
        {
            float input, state;
        };

        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            for (const auto& c : { Case { 1.0f, 0.9799f },
                                   Case { 5.0f, 4.0463f },
                                   Case { 10.0f, 5.7312f },
                                   Case { 20.0f, 6.3270f },
                                   Case { -10.0f, -6.8500f } })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, input " << c.input);
                auto engine = makeEngine (rate);

                std::vector<float> block ((std::size_t) (0.05 * rate), c.input);
                engine.process (block.data(), (int)block.size());

                EXPECT_NEAR (engine.getState(), c.state, 1.0e-3f);
            }
    }

    TEST (Zelta1DSP, FollowsTheFittingToolsFixtureAt48kHzOnEveryPath)
    {
        const auto fixture = nlohmann::json::parse (readTextFile ("tests/fixtures/cab/zelta_engine_48k.json"));
        const auto input = fixture["input"].get<std::vector<float>>();
        const auto state = fixture["state"].get<std::vector<float>>();
        const auto output = fixture["output"].get<std::vector<float>>();
        const auto tolerance = fixture["tolerance"].get<float>();

        ASSERT_EQ (input.size(), 480u);
        ASSERT_EQ (state.size(), input.size());
        ASSERT_EQ (output.size(), input.size());

        using hv::neural::DenseLoopArithmetic;
        using hv::neural::SimdPath;

        for (const auto path : { SimdPath::sse, SimdPath::avx2, SimdPath::avx512 })
            for (const auto arithmetic : { DenseLoopArithmetic::fused, DenseLoopArithmetic::baseline })
            {
                if (!hv::neural::SimdSupport::isSupported (path))
                    continue;

                SCOPED_TRACE (testing::Message() << hv::neural::SimdSupport::getName (path) << ", "
                                                 << (arithmetic == DenseLoopArithmetic::fused ? "fused" : "baseline"));
                auto engine = makeEngine (fixture["sample_rate"].get<double>(), fixture["amount"].get<float>());
                engine.setSimdPath (path, arithmetic);

                for (std::size_t n = 0; n < input.size(); ++n)
                {
                    auto sample = input[n];
                    engine.process (&sample, 1);

                    ASSERT_NEAR (engine.getState(), state[n], tolerance) << "sample " << n;
                    ASSERT_NEAR (sample, output[n], tolerance) << "sample " << n;
                }
            }
    }

    //==============================================================================
    TEST (Zelta1DSP, AmountZeroPassesTheInputAndAmountOneGivesTheStateAlone)
    {
        juce::Random random (7);

        for (const auto amount : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (amount);
            auto engine = makeEngine (48000.0, amount);

            for (int n = 0; n < 4800; ++n)
            {
                const auto x = 15.0f * (2.0f * random.nextFloat() - 1.0f);
                auto sample = x;
                engine.process (&sample, 1);

                // x + 1 (s - x) is s up to the rounding of two steps.
                if (amount == 0.0f)
                    ASSERT_EQ (sample, x) << "sample " << n;
                else
                    ASSERT_NEAR (sample, engine.getState(), 1.0e-6f * (std::abs (x) + std::abs (sample)))
                        << "sample " << n;
            }

            // The network ran either way.
            EXPECT_NE (engine.getState(), 0.0f);
        }
    }

    TEST (Zelta1DSP, ResetAndPrepareStartFromAZeroState)
    {
        juce::Random random (3);
        std::vector<float> loud (4800), probe (480);
        for (auto& x : loud)
            x = 30.0f * (2.0f * random.nextFloat() - 1.0f);
        for (std::size_t n = 0; n < probe.size(); ++n)
            probe[n] = 2.0f * (float)std::sin (0.05 * (double)n);

        auto fresh = makeEngine (48000.0);
        auto expected = probe;
        fresh.process (expected.data(), (int)expected.size());

        const std::function<void (Zelta1DSP&)> restarts[] = { [] (Zelta1DSP& e) { e.reset(); },
                                                              [] (Zelta1DSP& e) { e.prepare (48000.0); } };

        for (const auto& restart : restarts)
        {
            auto engine = makeEngine (48000.0);
            auto scratch = loud;
            engine.process (scratch.data(), (int)scratch.size());
            ASSERT_NE (engine.getState(), 0.0f);

            restart (engine);
            EXPECT_EQ (engine.getState(), 0.0f);

            auto actual = probe;
            engine.process (actual.data(), (int)actual.size());
            EXPECT_EQ (actual, expected);
        }
    }

    TEST (Zelta1DSP, WithoutAModelItPassesItsInputUnchanged)
    {
        const std::string damaged = "{ \"in_shape\": [null, 2] }";
        Zelta1DSP engine (damaged.data(), damaged.size());

        EXPECT_FALSE (engine.isModelLoaded());
        EXPECT_NE (engine.getLoadProblem().find ("\"/layers\" is missing"), std::string::npos);

        engine.prepare (48000.0);
        std::vector<float> samples { 0.5f, -3.0f, 20.0f, 0.0f };
        const auto input = samples;
        engine.process (samples.data(), (int)samples.size());
        EXPECT_EQ (samples, input);
    }

    //==============================================================================
    /** Loud, long inputs at every usual rate: the state stays finite and, for inputs within the
        fitted range, inside the bound the fitting tool checked; silence brings it back to rest. */
    TEST (Zelta1DSP, LoudLongInputsStayFiniteAndBoundedAtEveryRate)
    {
        struct Signal
        {
            const char* name;
            std::function<float (int n, double rate, juce::Random&)> sample;
            float stateBound;
        };

        const Signal signals[] = {
            { "sine 40 at 100 Hz",
              [] (int n, double rate, juce::Random&) { return 40.0f * (float)std::sin (twoPi * 100.0 * n / rate); },
              9.72f },
            { "sine 40 at 15 kHz",
              [] (int n, double rate, juce::Random&) { return 40.0f * (float)std::sin (twoPi * 15000.0 * n / rate); },
              9.72f },
            { "Nyquist square 40", [] (int n, double, juce::Random&) { return n % 2 == 0 ? 40.0f : -40.0f; }, 9.72f },
            { "noise 30", [] (int, double, juce::Random& r) { return 30.0f * (2.0f * r.nextFloat() - 1.0f); }, 9.72f },
            { "steps +-60",
              [] (int n, double rate, juce::Random&) { return n < (int)rate / 2 ? 60.0f : -60.0f; },
              9.72f },
            // Far outside what the network was fitted on: still held, if less tightly.
            { "noise 1000",
              [] (int, double, juce::Random& r) { return 1000.0f * (2.0f * r.nextFloat() - 1.0f); },
              20.0f },
        };

        for (const auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
            for (const auto& signal : signals)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, " << signal.name);
                auto engine = makeEngine (rate);
                juce::Random random (11);

                const auto length = (int)(1.5 * rate);
                std::vector<float> block ((std::size_t)length);
                for (int n = 0; n < length; ++n)
                    block[(std::size_t)n] = signal.sample (n, rate, random);

                float largestState = 0.0f, largestExcess = -1.0f;
                bool allFinite = true;
                for (int start = 0; start < length; start += 64)
                {
                    const auto count = std::min (64, length - start);
                    auto* samples = block.data() + start;
                    const std::vector<float> input (samples, samples + count);

                    engine.process (samples, count);
                    largestState = std::max (largestState, std::abs (engine.getState()));

                    for (int i = 0; i < count; ++i)
                    {
                        allFinite = allFinite && std::isfinite (samples[i]);

                        // out = 0.6 x + 0.4 s
                        const auto bound = 0.6f * std::abs (input[(std::size_t)i]) + 0.4f * signal.stateBound;
                        largestExcess = std::max (largestExcess, std::abs (samples[i]) - bound);
                    }
                }

                EXPECT_TRUE (allFinite);
                EXPECT_LT (largestState, signal.stateBound);
                EXPECT_LT (largestExcess, 1.0e-3f);

                std::vector<float> silence ((std::size_t) (0.2 * rate), 0.0f);
                engine.process (silence.data(), (int)silence.size());
                EXPECT_LT (std::abs (engine.getState()), 1.0e-4f);
            }
    }
} // namespace
