#include "dsp/BiquadCascade.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    using Sections = juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>;

    struct CascadeCase
    {
        const char* name;
        float cutoff;
        double sampleRate;
        float amplitude;  // of the noise burst
        int burstSamples; // then silence, so the states decay through the snap to zero
        std::vector<int> blockSizes;
    };

    void PrintTo (const CascadeCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    std::vector<float> burstThenSilence (float amplitude, int burstSamples, int totalSamples)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> x ((size_t)totalSamples, 0.0f);
        for (int i = 0; i < burstSamples && i < totalSamples; ++i)
            x[(size_t)i] = amplitude * noise (random);
        return x;
    }

    /** What the cascade stands for: JUCE's filters, one after another over each block. */
    std::vector<float>
    filterWithJuce (const Sections& sections, std::vector<float> x, const std::vector<int>& blockSizes)
    {
        std::vector<juce::dsp::IIR::Filter<float>> filters;
        for (auto* c : sections)
            filters.emplace_back (c);

        size_t done = 0;
        for (size_t b = 0; done < x.size(); ++b)
        {
            const auto n = std::min ((size_t)blockSizes[b % blockSizes.size()], x.size() - done);
            auto* channel = x.data() + done;
            juce::dsp::AudioBlock<float> block (&channel, 1, n);
            for (auto& filter : filters)
                filter.process (juce::dsp::ProcessContextReplacing<float> (block));
            done += n;
        }
        return x;
    }

    std::vector<float>
    filterWithCascade (const Sections& sections, std::vector<float> x, const std::vector<int>& blockSizes)
    {
        hv::BiquadCascade<4> cascade;
        EXPECT_TRUE (cascade.setCoefficients (sections));

        size_t done = 0;
        for (size_t b = 0; done < x.size(); ++b)
        {
            const auto n = std::min ((size_t)blockSizes[b % blockSizes.size()], x.size() - done);
            cascade.process (x.data() + done, (int)n);
            done += n;
        }
        return x;
    }

    class BiquadCascadeTest : public ::testing::TestWithParam<CascadeCase>
    {
    };

    TEST_P (BiquadCascadeTest, GivesJuceFiltersInSeriesBitForBit)
    {
        const auto& c = GetParam();
        const auto sections =
            juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (c.cutoff, c.sampleRate, 8);
        ASSERT_EQ (sections.size(), 4);

        const auto input = burstThenSilence (c.amplitude, c.burstSamples, (int)c.sampleRate);
        const auto expected = filterWithJuce (sections, input, c.blockSizes);
        const auto actual = filterWithCascade (sections, input, c.blockSizes);

        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << "sample " << i;

        // The tail must have reached the snapped, silent state the reference reaches.
        EXPECT_EQ (expected.back(), 0.0f);
    }

    INSTANTIATE_TEST_SUITE_P (
        Designs,
        BiquadCascadeTest,
        ::testing::Values (CascadeCase { "antiAliasLoud", 21609.0f, 96000.0, 1.0f, 48000, { 267 } },
                           CascadeCase { "antiAliasQuiet", 21609.0f, 96000.0, 1.0e-6f, 20000, { 1, 7, 128 } },
                           CascadeCase { "lowCutoffOddBlocks", 1000.0f, 48000.0, 0.5f, 4000, { 333, 5, 64 } },
                           CascadeCase { "nearNyquist", 21000.0f, 44100.0, 0.9f, 30000, { 512 } }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    TEST (BiquadCascadeTest, RefusesAnotherOrderAndThenPassesSignalThrough)
    {
        hv::BiquadCascade<4> cascade;
        EXPECT_FALSE (cascade.setCoefficients (
            juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (1000.0f, 48000.0, 6)));
        EXPECT_FALSE (cascade.setCoefficients (
            juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (1000.0f, 48000.0, 7)));
        EXPECT_FALSE (cascade.isReady());

        std::vector<float> x { 0.5f, -0.25f, 1.0f };
        const auto before = x;
        cascade.process (x.data(), (int)x.size());
        EXPECT_EQ (x, before);
    }

    TEST (BiquadCascadeTest, ResetClearsTheStates)
    {
        const auto sections =
            juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (2000.0f, 48000.0, 8);
        hv::BiquadCascade<4> cascade;
        ASSERT_TRUE (cascade.setCoefficients (sections));

        auto first = burstThenSilence (0.8f, 300, 300);
        auto second = first;
        cascade.process (first.data(), (int)first.size());
        cascade.reset();
        cascade.process (second.data(), (int)second.size());
        EXPECT_EQ (first, second);
    }
} // namespace
