// The engine's wide kernels against its baseline path, over long renders of loud, quiet and silent
// inputs at the usual rates, amounts and ragged block sizes: the kernels that repeat the baseline's
// operations give its bits; the fused ones differ by no more than float rounding noise.
#include "modules/zelta/Zelta1DSP.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    using hv::neural::DenseLoopArithmetic;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    const SimdPath widePaths[] = { SimdPath::avx2, SimdPath::avx512 };
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const float amounts[] = { 0.4f, 0.0f, 1.0f };

    struct Signal
    {
        const char* name;
        std::function<float (int n, double rate, juce::Random&)> sample;
        bool loud;
    };

    const std::vector<Signal>& signals()
    {
        static const double twoPi = juce::MathConstants<double>::twoPi;
        static const std::vector<Signal> list = {
            // Noise through the default 20.7 dB drive.
            { "loud noise", [] (int, double, juce::Random& r) { return 10.8f * (2.0f * r.nextFloat() - 1.0f); }, true },
            // Decaying plucks at 40, the network's far end.
            { "loud plucks",
              [] (int n, double rate, juce::Random&)
              {
                  const auto t = (double)(n % (int)(0.5 * rate)) / rate;
                  return (float)(40.0 * std::exp (-6.0 * t) * std::sin (twoPi * 110.0 * t));
              },
              true },
            // Far outside the fitted range: the activations saturate.
            { "noise 1000",
              [] (int, double, juce::Random& r) { return 1000.0f * (2.0f * r.nextFloat() - 1.0f); },
              true },
            { "quiet noise",
              [] (int, double, juce::Random& r) { return 1.0e-3f * (2.0f * r.nextFloat() - 1.0f); },
              false },
            { "quiet sine",
              [] (int n, double rate, juce::Random&) { return 1.0e-4f * (float)std::sin (twoPi * 440.0 * n / rate); },
              false },
            // The output is then the network's own residue, near 1e-6.
            { "silence", [] (int, double, juce::Random&) { return 0.0f; }, false },
        };
        return list;
    }

    std::vector<float> makeInput (const Signal& signal, double rate)
    {
        juce::Random random (19);
        std::vector<float> input ((std::size_t) (3.0 * rate));
        for (std::size_t n = 0; n < input.size(); ++n)
            input[n] = signal.sample ((int)n, rate, random);
        return input;
    }

    std::vector<float>
    render (SimdPath path, DenseLoopArithmetic arithmetic, double rate, float amount, std::vector<float> samples)
    {
        Zelta1DSP engine;
        EXPECT_TRUE (engine.isModelLoaded()) << engine.getLoadProblem();
        engine.setSimdPath (path, arithmetic);
        EXPECT_EQ (engine.getSimdPath(), path);
        engine.prepare (rate);
        engine.setAmount (amount);

        // Blocks of 1, 7, 128, 333 and 64 samples in turn.
        const int blockSizes[] = { 1, 7, 128, 333, 64 };
        std::size_t start = 0;
        for (int block = 0; start < samples.size(); ++block)
        {
            const auto count = std::min ((std::size_t)blockSizes[block % 5], samples.size() - start);
            engine.process (samples.data() + start, (int)count);
            start += count;
        }
        return samples;
    }

    struct Difference
    {
        double decibels; // energy of the difference relative to the reference's
        double rms;
    };

    Difference difference (const std::vector<float>& reference, const std::vector<float>& actual)
    {
        double error = 0.0, energy = 0.0;
        for (std::size_t n = 0; n < reference.size(); ++n)
        {
            const auto d = (double)actual[n] - (double)reference[n];
            error += d * d;
            energy += (double)reference[n] * (double)reference[n];
        }

        return { 10.0 * std::log10 (std::max (error, 1.0e-300) / std::max (energy, 1.0e-300)),
                 std::sqrt (error / (double)reference.size()) };
    }

    //==============================================================================
    TEST (Zelta1DSPPaths, ANewEngineRunsTheBestPathTheCpuHasWithTheFusedKernels)
    {
        const Zelta1DSP fresh;
        EXPECT_EQ (fresh.getSimdPath(), SimdSupport::getBestPath (SimdPath::avx512));
        EXPECT_EQ (fresh.getArithmetic(), DenseLoopArithmetic::fused);

        // A path the CPU lacks gives the best one it has.
        for (auto path : widePaths)
        {
            Zelta1DSP engine;
            engine.setSimdPath (path);
            EXPECT_EQ (engine.getSimdPath(), SimdSupport::resolve (path, SimdPath::avx512));
        }
    }

    TEST (Zelta1DSPPaths, BaselineArithmeticGivesTheBaselinePathsBits)
    {
        for (auto path : widePaths)
        {
            if (!SimdSupport::isSupported (path))
                continue;

            for (const auto rate : rates)
                for (const auto& signal : signals())
                {
                    const auto input = makeInput (signal, rate);

                    for (const auto amount : amounts)
                    {
                        SCOPED_TRACE (testing::Message() << SimdSupport::getName (path) << ", " << rate << " Hz, "
                                                         << signal.name << ", amount " << amount);

                        const auto expected =
                            render (SimdPath::sse, DenseLoopArithmetic::baseline, rate, amount, input);
                        const auto actual = render (path, DenseLoopArithmetic::baseline, rate, amount, input);
                        EXPECT_TRUE (actual == expected);
                    }
                }
        }
    }

    /** Loud renders stay 100 dB below the baseline's; quiet and silent ones, whose output is near
        the network's own rounding noise, differ by less than 1e-6 (-120 dB re 1). */
    TEST (Zelta1DSPPaths, FusedArithmeticStaysWithinRoundingNoiseOfTheBaseline)
    {
        for (auto path : widePaths)
        {
            if (!SimdSupport::isSupported (path))
                continue;

            for (const auto rate : rates)
                for (const auto& signal : signals())
                {
                    const auto input = makeInput (signal, rate);

                    for (const auto amount : amounts)
                    {
                        SCOPED_TRACE (testing::Message() << SimdSupport::getName (path) << ", " << rate << " Hz, "
                                                         << signal.name << ", amount " << amount);

                        const auto expected = render (SimdPath::sse, DenseLoopArithmetic::fused, rate, amount, input);
                        const auto actual = render (path, DenseLoopArithmetic::fused, rate, amount, input);

                        // x + 0 (s - x) is x on every path.
                        if (amount == 0.0f)
                        {
                            EXPECT_TRUE (actual == input);
                            continue;
                        }

                        const auto d = difference (expected, actual);
                        if (signal.loud)
                            EXPECT_LE (d.decibels, -100.0);
                        else
                            EXPECT_LE (d.rms, 1.0e-6);
                    }
                }
        }
    }

    /** NaN and infinite samples come out as NaN or infinite, as on the baseline path, but the
        state stays finite and the samples after them too, on every path; with the baseline's bits
        where the arithmetic is the baseline's. */
    TEST (Zelta1DSPPaths, BadSamplesLeaveTheStateFiniteOnEveryPath)
    {
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

        juce::Random random (5);
        std::vector<float> input (4800);
        for (std::size_t n = 0; n < input.size(); ++n)
            input[n] = n % 500 == 250 ? bad[(n / 500) % 3] : 5.0f * (2.0f * random.nextFloat() - 1.0f);

        const auto expected = render (SimdPath::sse, DenseLoopArithmetic::baseline, 48000.0, 0.4f, input);

        for (auto path : { SimdPath::sse, SimdPath::avx2, SimdPath::avx512 })
            for (auto arithmetic : { DenseLoopArithmetic::fused, DenseLoopArithmetic::baseline })
            {
                if (!SimdSupport::isSupported (path))
                    continue;

                SCOPED_TRACE (testing::Message() << SimdSupport::getName (path) << ", "
                                                 << (arithmetic == DenseLoopArithmetic::fused ? "fused" : "baseline"));
                const auto actual = render (path, arithmetic, 48000.0, 0.4f, input);

                for (std::size_t n = 0; n < input.size(); ++n)
                {
                    if (std::isfinite (input[n]))
                        ASSERT_TRUE (std::isfinite (actual[n])) << "sample " << n;
                    else
                        ASSERT_FALSE (std::isfinite (actual[n])) << "sample " << n;
                }

                if (arithmetic == DenseLoopArithmetic::baseline)
                    EXPECT_EQ (std::memcmp (actual.data(), expected.data(), sizeof (float) * actual.size()), 0);
            }
    }
} // namespace
