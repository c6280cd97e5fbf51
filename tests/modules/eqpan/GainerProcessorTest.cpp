// The gain module of the dry branch: "gainDB" to a factor, changes without a ramp, the bypass.
#include "modules/gainer/GainerProcessor.h"
#include "EqPanTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace eqpan_testing;
    using hv::GainerProcessor;

    juce::NormalisableRange<float> productRange()
    {
        return { -12.0f, 12.0f, 0.1f, 1.0f };
    }

    void setDecibels (GainerProcessor& gainer, float decibels)
    {
        auto& p = gainer.getGainParameter();
        p.setValueNotifyingHost (p.convertTo0to1 (decibels));
    }

    juce::AudioBuffer<float> noiseBlock (int seed)
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        fillNoise (audio, seed);
        return audio;
    }

    TEST (GainerProcessor, DecibelsToFactor)
    {
        struct Case
        {
            float minimumDb;
            float decibels;
            float factor;
        };

        // -100 dB needs a range that reaches it; the product's stops at -12.
        const Case cases[] = {
            { -12.0f, 0.0f, 1.0f },         { -12.0f, -6.0f, 0.5011872f }, { -12.0f, 6.0f, 1.9952623f },
            { -12.0f, -12.0f, 0.2511886f }, { -100.0f, -100.0f, 0.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.decibels);
            GainerProcessor gainer ({ c.minimumDb, 12.0f, 0.1f, 1.0f }, 0.0f);
            prepare (gainer, 2, 2);
            setDecibels (gainer, c.decibels);

            const auto input = noiseBlock (1);
            auto output = input;
            processInBlocks (gainer, output);

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i) * c.factor, 1.0e-7f);
            }

            if (c.factor == 1.0f)
            {
                EXPECT_TRUE (sameSamples (input, output));
            }
        }

        EXPECT_EQ (GainerProcessor::decibelsToGain (-100.0f), 0.0f);
        EXPECT_EQ (GainerProcessor::decibelsToGain (-250.0f), 0.0f);
        EXPECT_GT (GainerProcessor::decibelsToGain (-99.9f), 0.0f);
    }

    TEST (GainerProcessor, PreparingTakesTheCurrentValue)
    {
        GainerProcessor gainer (productRange(), -6.0f);
        prepare (gainer, 2, 2);

        const auto input = noiseBlock (2);
        auto output = input;
        processInBlocks (gainer, output);

        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (output.getSample (1, i), input.getSample (1, i) * 0.5011872f, 1.0e-7f);
    }

    TEST (GainerProcessor, AChangeAppliesFromTheNextSampleWithoutARamp)
    {
        GainerProcessor gainer (productRange(), 0.0f);
        prepare (gainer, 2, 2);

        auto first = noiseBlock (3);
        const auto firstInput = first;
        processInBlocks (gainer, first);
        EXPECT_TRUE (sameSamples (first, firstInput));

        setDecibels (gainer, -6.0f);

        const auto input = noiseBlock (4);
        auto output = input;
        processInBlocks (gainer, output);

        // The very first sample after the change already has the full new gain.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i) * 0.5011872f, 1.0e-7f) << i;
    }

    TEST (GainerProcessor, BypassPassesTheBlockUnchanged)
    {
        GainerProcessor gainer (productRange(), -6.0f);
        prepare (gainer, 2, 2);
        gainer.bypassParameter->setValueNotifyingHost (1.0f);

        const auto input = noiseBlock (5);
        auto output = input;
        processInBlocks (gainer, output);

        EXPECT_TRUE (sameSamples (input, output));
    }

    TEST (GainerProcessor, ItsParameterIsTheModulesOwn)
    {
        GainerProcessor gainer (productRange(), 0.0f);
        auto& p = gainer.getGainParameter();

        EXPECT_EQ (p.getParameterID(), "gainDB");
        EXPECT_EQ (p.getVersionHint(), 0);
        EXPECT_EQ (p.getName (100), "Gain (dB)");
        ASSERT_EQ (gainer.getParameters().size(), 1);
        EXPECT_EQ (gainer.getParameters()[0], &p);
        EXPECT_EQ (gainer.getName(), "Gainer");
        EXPECT_TRUE (gainer.hasEditor());
    }
} // namespace
