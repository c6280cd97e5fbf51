#include "dsp/NoiseGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    struct GateCase
    {
        const char* name;
        double sampleRate;
        int numChannels;
        float thresholdDb;
        float laterThresholdDb; // set halfway through
        std::vector<int> blockSizes;
    };

    void PrintTo (const GateCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    /** Plucks that decay through the threshold, with silence and a quiet hiss between them; each
        channel gets its own noise. */
    juce::AudioBuffer<float> plucks (double sampleRate, int numChannels)
    {
        const auto numSamples = (int)sampleRate * 2;
        juce::AudioBuffer<float> x (numChannels, numSamples);
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = i / sampleRate;
                const auto sinceOnset = std::fmod (t, 0.5);
                const auto pluck = 0.8f * (float)std::exp (-12.0 * sinceOnset)
                                   * (float)std::sin (juce::MathConstants<double>::twoPi * (110.0 + 55.0 * ch) * t);
                const auto hiss = 1.0e-4f * noise (random);
                x.setSample (ch, i, t > 1.2 && t < 1.4 ? 0.0f : pluck + hiss);
            }
        }
        return x;
    }

    template <typename Gate>
    juce::AudioBuffer<float> gate (const GateCase& c, juce::AudioBuffer<float> x)
    {
        Gate g;
        g.setRatio (3.0f);
        g.setAttack (3.0f);
        g.setRelease (100.0f);
        g.setThreshold (c.thresholdDb);
        g.prepare ({ c.sampleRate, 4096, (juce::uint32)c.numChannels });

        int done = 0;
        bool changed = false;
        for (size_t b = 0; done < x.getNumSamples(); ++b)
        {
            if (!changed && done >= x.getNumSamples() / 2)
            {
                g.setThreshold (c.laterThresholdDb);
                changed = true;
            }

            const auto n = juce::jmin (c.blockSizes[b % c.blockSizes.size()], x.getNumSamples() - done);
            auto block = juce::dsp::AudioBlock<float> (x).getSubBlock ((size_t)done, (size_t)n);
            g.process (juce::dsp::ProcessContextReplacing<float> (block));
            done += n;
        }
        return x;
    }

    class NoiseGateTest : public ::testing::TestWithParam<GateCase>
    {
    };

    TEST_P (NoiseGateTest, GivesJuceGateBitForBit)
    {
        const auto& c = GetParam();
        const auto input = plucks (c.sampleRate, c.numChannels);
        const auto expected = gate<juce::dsp::NoiseGate<float>> (c, input);
        const auto actual = gate<hv::NoiseGate> (c, input);

        int gated = 0;
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                    << "channel " << ch << ", sample " << i;
                gated += expected.getSample (ch, i) != input.getSample (ch, i) ? 1 : 0;
            }

        // The cases must reach the part of the gate that lowers the gain.
        EXPECT_GT (gated, 0);
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases,
        NoiseGateTest,
        ::testing::Values (GateCase { "mono48k", 48000.0, 1, -55.0f, -60.0f, { 128 } },
                           GateCase { "stereo48k", 48000.0, 2, -60.0f, -20.0f, { 128 } },
                           GateCase { "threeChannels44k", 44100.0, 3, -40.0f, -80.0f, { 1, 37, 512 } },
                           GateCase { "stereo96kOddBlocks", 96000.0, 2, -30.0f, -127.0f, { 333, 7 } }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST (NoiseGateTest, ResetForgetsTheEnvelope)
    {
        GateCase c { "reset", 48000.0, 2, -20.0f, -20.0f, { 256 } };
        auto input = plucks (c.sampleRate, 2);
        input.setSize (2, 4800, true);

        hv::NoiseGate g;
        g.setThreshold (-20.0f);
        g.prepare ({ c.sampleRate, 4800, 2 });

        auto first = input;
        juce::dsp::AudioBlock<float> firstBlock (first);
        g.process (juce::dsp::ProcessContextReplacing<float> (firstBlock));
        g.reset();
        auto second = input;
        juce::dsp::AudioBlock<float> secondBlock (second);
        g.process (juce::dsp::ProcessContextReplacing<float> (secondBlock));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (first.getSample (ch, i), second.getSample (ch, i));
    }
} // namespace
