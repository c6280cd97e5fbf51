#include "dsp/bbd/BBDDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    using Line = hv::BBDDelayLine<65536>;
    using Complex = std::complex<double>;

    constexpr double twoPi = 6.283185307179586;

    /** The published device filters, at their reference cut-offs: all four sections of each. */
    struct Bank
    {
        double referenceHz;
        Complex residues[4];
        Complex poles[4];

        /** The continuous response at f with the bank's cut-off moved to cutoffHz. */
        Complex response (double f, double cutoffHz) const
        {
            const auto scale = cutoffHz / referenceHz;
            const Complex s (0.0, twoPi * f);
            Complex h;
            for (int m = 0; m < 4; ++m)
                h += residues[m] * scale / (s - poles[m] * scale);
            return h;
        }
    };

    const Bank inputBank {
        9900.0,
        { { -10329.2715, -329.848 }, { -10329.2715, 329.848 }, { 366.990557, -1811.4318 }, { 366.990557, 1811.4318 } },
        { { -55482.0, -25082.0 }, { -55482.0, 25082.0 }, { -26292.0, -59437.0 }, { -26292.0, 59437.0 } }
    };

    const Bank outputBank {
        9500.0,
        { { -11256.0, -99566.0 }, { -11256.0, 99566.0 }, { -13802.0, -24606.0 }, { -13802.0, 24606.0 } },
        { { -51468.0, -21437.0 }, { -51468.0, 21437.0 }, { -26276.0, -59699.0 }, { -26276.0, 59699.0 } }
    };

    /** What the line should give for a sinusoid at f (0 for DC): the host samples are impulses
        into the continuous filters, and the output is sampled again at the host rate, so every image
        f + k × fs lands back on f with the phase its delay gives it. */
    Complex expectedGain (double f, double sampleRate, double delaySamples, double inputHz, double outputHz)
    {
        Complex sum;
        for (int k = -400; k <= 400; ++k)
        {
            const auto image = f + k * sampleRate;
            const auto delay = std::exp (Complex (0.0, -twoPi * image * delaySamples / sampleRate));
            sum += inputBank.response (image, inputHz) * outputBank.response (image, outputHz) * delay;
        }
        return sum;
    }

    std::unique_ptr<Line>
    makeLine (double sampleRate, double delaySamples, float inputHz = 9900.0f, float outputHz = 9500.0f)
    {
        auto line = std::make_unique<Line>(); // 256 kB of buckets: not on the stack
        line->prepare (sampleRate);
        line->setInputFilterFrequency (inputHz);
        line->setOutputFilterFrequency (outputHz);
        line->setDelay ((float)delaySamples);
        return line;
    }

    /** Pops then pushes, as the engine does, for every input sample. */
    std::vector<float> run (Line& line, const std::vector<float>& input)
    {
        std::vector<float> output (input.size());
        for (size_t i = 0; i < input.size(); ++i)
        {
            output[i] = line.popSample();
            line.pushSample (input[i]);
        }
        return output;
    }

    std::vector<float> impulse (size_t length)
    {
        std::vector<float> x (length, 0.0f);
        x[0] = 1.0f;
        return x;
    }

    size_t peakIndex (const std::vector<float>& y)
    {
        size_t best = 0;
        for (size_t i = 1; i < y.size(); ++i)
            if (std::abs (y[i]) > std::abs (y[best]))
                best = i;
        return best;
    }

    /** Amplitude of the sinusoid at f in y[from..], by a least-squares fit of cos and sin. */
    double amplitudeAt (const std::vector<float>& y, size_t from, double f, double sampleRate)
    {
        double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
        for (size_t n = from; n < y.size(); ++n)
        {
            const auto c = std::cos (twoPi * f * (double)n / sampleRate);
            const auto s = std::sin (twoPi * f * (double)n / sampleRate);
            cc += c * c;
            ss += s * s;
            cs += c * s;
            yc += y[n] * c;
            ys += y[n] * s;
        }
        const auto det = cc * ss - cs * cs;
        const auto a = (yc * ss - ys * cs) / det;
        const auto b = (ys * cc - yc * cs) / det;
        return std::hypot (a, b);
    }

    double decibels (double gain)
    {
        return 20.0 * std::log10 (gain);
    }

    //==============================================================================
    struct DelayCase
    {
        double sampleRate;
        double milliseconds;
    };

    class BBDDelayLineDelay : public ::testing::TestWithParam<DelayCase>
    {
    };

    // The impulse comes back once, at the set delay plus the filters' group delay (a few tens of
    // microseconds), with nothing before it.
    TEST_P (BBDDelayLineDelay, ImpulseComesBackAtTheSetDelay)
    {
        const auto c = GetParam();
        const auto delay = c.milliseconds * 0.001 * c.sampleRate;
        auto line = makeLine (c.sampleRate, delay);
        ASSERT_DOUBLE_EQ (line->getDelay(), delay);

        const auto y = run (*line, impulse ((size_t)delay + (size_t)(0.05 * c.sampleRate)));
        const auto peak = peakIndex (y);

        EXPECT_GE ((double)peak, delay);
        EXPECT_LE ((double)peak, delay + 0.08e-3 * c.sampleRate + 2.0);
        EXPECT_GT (std::abs (y[peak]), 0.01f);

        for (size_t i = 0; i + 4 < (size_t)delay; ++i)
            ASSERT_LT (std::abs (y[i]), 1.0e-4f * std::abs (y[peak])) << "sample " << i;
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndTimes,
                              BBDDelayLineDelay,
                              ::testing::Values (DelayCase { 44100.0, 30.0 },
                                                 DelayCase { 44100.0, 330.0 },
                                                 DelayCase { 44100.0, 4000.0 },
                                                 DelayCase { 48000.0, 30.0 },
                                                 DelayCase { 48000.0, 100.0 },
                                                 DelayCase { 48000.0, 910.0 },
                                                 DelayCase { 48000.0, 2500.0 },
                                                 DelayCase { 96000.0, 30.0 },
                                                 DelayCase { 96000.0, 330.0 },
                                                 DelayCase { 96000.0, 4000.0 }));

    //==============================================================================
    struct ClampCase
    {
        float requested;
        double expected; // samples at 48 kHz
    };

    class BBDDelayLineClamp : public ::testing::TestWithParam<ClampCase>
    {
    };

    // The half-tick period never drops below a hundredth of a sample (0.02 × 65536 samples of
    // delay), the delay never exceeds 10 s, and NaN leaves the delay as it was.
    TEST_P (BBDDelayLineClamp, DelayIsHeldToWhatTheLineCanDo)
    {
        const auto c = GetParam();
        auto line = makeLine (48000.0, 4800.0);
        line->setDelay (c.requested);
        EXPECT_DOUBLE_EQ (line->getDelay(), c.expected);

        if (c.expected > 10000.0)
            return; // the 10 s impulse is covered by the delay table's long cases

        const auto y = run (*line, impulse ((size_t)c.expected + 400));
        const auto peak = (double)peakIndex (y);
        EXPECT_GE (peak, c.expected);
        EXPECT_LE (peak, c.expected + 6.0);
    }

    INSTANTIATE_TEST_SUITE_P (Requests,
                              BBDDelayLineClamp,
                              ::testing::Values (ClampCase { 0.0f, 1310.72 },
                                                 ClampCase { -100.0f, 1310.72 },
                                                 ClampCase { 1000.0f, 1310.72 },
                                                 ClampCase { -std::numeric_limits<float>::infinity(), 1310.72 },
                                                 ClampCase { std::numeric_limits<float>::quiet_NaN(), 4800.0 },
                                                 ClampCase { 2000.0f, 2000.0 },
                                                 ClampCase { 1.0e9f, 480000.0 },
                                                 ClampCase { std::numeric_limits<float>::infinity(), 480000.0 }));

    //==============================================================================
    struct ResponseCase
    {
        double sampleRate;
        float inputHz;
        float outputHz;
        double delaySamples;
    };

    class BBDDelayLineResponse : public ::testing::TestWithParam<ResponseCase>
    {
    };

    // The gain at frequencies around the lower cut-off follows the published filters, moved to
    // the set cut-offs: the banks are simulated exactly, so only the device's own sampling (at
    // over a megahertz here) could make a difference. The delays are kept off whole samples, where
    // the folded images are most sensitive to that sampling.
    TEST_P (BBDDelayLineResponse, MagnitudeFollowsTheFilterBanks)
    {
        const auto c = GetParam();
        const double cutoff = std::min (c.inputHz, c.outputHz);
        const size_t settle = (size_t)c.delaySamples + 2000;

        for (const auto ratio : { 0.125, 0.5, 1.0, 1.5, 2.0 })
        {
            const auto f = cutoff * ratio;
            if (f > 0.45 * c.sampleRate)
                continue;

            auto line = makeLine (c.sampleRate, c.delaySamples, c.inputHz, c.outputHz);
            std::vector<float> x (settle + 8192);
            for (size_t n = 0; n < x.size(); ++n)
                x[n] = 0.5f * (float)std::cos (twoPi * f * (double)n / c.sampleRate);

            const auto measured = amplitudeAt (run (*line, x), settle, f, c.sampleRate) / 0.5;
            const auto expected = std::abs (expectedGain (f, c.sampleRate, c.delaySamples, c.inputHz, c.outputHz));

            EXPECT_NEAR (decibels (measured), decibels (expected), 0.05) << f << " Hz";
        }
    }

    INSTANTIATE_TEST_SUITE_P (CutOffs,
                              BBDDelayLineResponse,
                              ::testing::Values (ResponseCase { 48000.0, 9000.0f, 9500.0f, 2000.5 },
                                                 ResponseCase { 96000.0, 9000.0f, 9500.0f, 4000.5 },
                                                 ResponseCase { 96000.0, 2000.0f, 20000.0f, 3000.75 },
                                                 ResponseCase { 96000.0, 20000.0f, 2000.0f, 3000.25 },
                                                 ResponseCase { 44100.0, 4000.0f, 4000.0f, 1500.5 }));

    // Each bank rolls off at its own cut-off: about 2 dB down there and several dB an octave up,
    // with the other bank far above.
    TEST (BBDDelayLineTest, EachBankRollsOffAtItsCutOff)
    {
        constexpr double rate = 96000.0;

        for (const bool moveInput : { true, false })
        {
            for (const float cutoff : { 1500.0f, 3000.0f, 6000.0f })
            {
                const auto gainAt = [&] (double f)
                {
                    auto line = makeLine (rate, 3000.0, moveInput ? cutoff : 40000.0f, moveInput ? 40000.0f : cutoff);
                    std::vector<float> x (13000);
                    for (size_t n = 0; n < x.size(); ++n)
                        x[n] = 0.5f * (float)std::sin (twoPi * f * (double)n / rate);
                    return amplitudeAt (run (*line, x), 5000, f, rate) / 0.5;
                };

                const auto low = gainAt (cutoff / 16.0);
                const auto atCutoff = decibels (gainAt (cutoff) / low);
                const auto octaveUp = decibels (gainAt (2.0 * cutoff) / low);

                SCOPED_TRACE (testing::Message() << (moveInput ? "input " : "output ") << cutoff << " Hz");
                EXPECT_LT (atCutoff, -1.3);
                EXPECT_GT (atCutoff, -2.5);
                EXPECT_LT (octaveUp, -5.5);
            }
        }
    }

    //==============================================================================
    struct DcCase
    {
        double sampleRate;
        double delaySamples;
        float inputHz;
        float outputHz;
    };

    class BBDDelayLineDc : public ::testing::TestWithParam<DcCase>
    {
    };

    // A constant reaches the output only through H0 × the held bucket: the filtered steps die
    // away. The DC gain is that of the two banks (0.36 × 2.607), plus the images of the host rate
    // that the output sampling folds onto DC.
    TEST_P (BBDDelayLineDc, ConstantComesOutThroughTheHeldValue)
    {
        const auto c = GetParam();
        auto line = makeLine (c.sampleRate, c.delaySamples, c.inputHz, c.outputHz);

        // H0 = -sum of Re (r / p) of the output bank, whatever the cut-off.
        double h0 = 0.0;
        for (int m = 0; m < 4; ++m)
            h0 -= (outputBank.residues[m] / outputBank.poles[m]).real();
        EXPECT_NEAR (line->getHoldGain(), h0, 1.0e-5);
        EXPECT_NEAR (h0, -2.6070450, 1.0e-6);

        const auto y = run (*line, std::vector<float> ((size_t)c.delaySamples + 5000, 1.0f));
        const auto expected = expectedGain (0.0, c.sampleRate, c.delaySamples, c.inputHz, c.outputHz).real();

        // Averaged: the device's own clock images ride on the constant as faint tones.
        double mean = 0.0;
        for (auto i = y.size() - 3000; i < y.size(); ++i)
            mean += y[i] / 3000.0;

        EXPECT_NEAR (mean, expected, 1.0e-3 * std::abs (expected));
        EXPECT_NEAR (expected, 0.9386, 0.07); // the two banks' own gain, give or take the images
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndCutOffs,
                              BBDDelayLineDc,
                              ::testing::Values (DcCase { 48000.0, 2000.5, 9900.0f, 9500.0f },
                                                 DcCase { 48000.0, 2000.25, 9900.0f, 9500.0f },
                                                 DcCase { 44100.0, 5000.75, 9000.0f, 9500.0f },
                                                 DcCase { 96000.0, 3000.5, 4000.0f, 12000.0f },
                                                 DcCase { 96000.0, 3000.25, 12000.0f, 4000.0f }));

    //==============================================================================
    // reset() empties the buckets and both banks; the delay and cut-offs stay.
    TEST (BBDDelayLineTest, ResetEmptiesTheLine)
    {
        auto line = makeLine (48000.0, 3000.0, 5000.0f, 6000.0f);
        std::vector<float> noise (2500);
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = (float)std::sin (0.37 * (double)(i * i % 1013));
        run (*line, noise);

        line->reset();
        EXPECT_EQ (line->getDelay(), 3000.0);
        EXPECT_EQ (line->getInputFilterFrequency(), 5000.0f);
        EXPECT_EQ (line->getOutputFilterFrequency(), 6000.0f);

        for (const auto y : run (*line, std::vector<float> (6000, 0.0f)))
            ASSERT_EQ (y, 0.0f);

        auto fresh = makeLine (48000.0, 3000.0, 5000.0f, 6000.0f);
        EXPECT_EQ (run (*line, impulse (3100)), run (*fresh, impulse (3100)));
    }

    // A delay that glides across the whole range and back keeps the output finite and bounded:
    // the tick tables are rebuilt at every step.
    TEST (BBDDelayLineTest, GlidingDelayStaysFinite)
    {
        auto line = makeLine (44100.0, 1400.0);
        const auto maximum = (float)line->getMaximumDelay();
        float delay = 1000.0f;

        for (int i = 0; i < 200000; ++i)
        {
            delay = i < 100000 ? std::min (maximum, delay * 1.0001f) : std::max (1000.0f, delay * 0.9999f);
            line->setDelay (delay);
            const auto y = line->popSample();
            line->pushSample ((float)std::sin (0.05 * i));
            ASSERT_TRUE (std::isfinite (y)) << "sample " << i;
            ASSERT_LT (std::abs (y), 2.0f) << "sample " << i;
        }
    }
} // namespace
