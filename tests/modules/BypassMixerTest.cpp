#include "modules/base/BypassMixer.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Every member compiles for both sample types, not only those the tests call.
template class hv::BypassMixer<float>;
template class hv::BypassMixer<double>;

namespace
{
    using testing_support::ScopedLogCapture;

    const juce::String tooManyChannelsLine =
        "BypassMixer::pushDrySamples: drySamples.getNumChannels() > bufferDry.getNumChannels()";
    const juce::String tooManySamplesLine =
        "BypassMixer::pushDrySamples: drySamples.getNumSamples() > fifo.getRemainingSpace()";

    /** A mixer with per-channel constant dry and wet signals, so that each output frame shows the
        gains of that frame: out = wet * wetGain + dry * dryGain. */
    template <typename T>
    struct MixerRig
    {
        hv::BypassMixer<T> mixer { 0, nullptr };

        void prepare (double sampleRate, int maximumBlockSize, int numChannels)
        {
            mixer.prepare ({ sampleRate, (juce::uint32)maximumBlockSize, (juce::uint32)numChannels });
        }

        void switchTo (bool bypassed) { mixer.parameterValueChanged (0, bypassed ? 1.0f : 0.0f); }

        /** Pushes one block of dry values and mixes one block of wet values, one value per channel. */
        juce::AudioBuffer<T> run (int numSamples, std::initializer_list<T> wet, std::initializer_list<T> dry)
        {
            juce::AudioBuffer<T> dryBlock ((int)dry.size(), numSamples);
            juce::AudioBuffer<T> wetBlock ((int)wet.size(), numSamples);
            fill (dryBlock, dry);
            fill (wetBlock, wet);

            mixer.pushDrySamples (juce::dsp::AudioBlock<const T> (std::as_const (dryBlock)));
            mixer.mixWetSamples (juce::dsp::AudioBlock<T> (wetBlock));
            return wetBlock;
        }

        static void fill (juce::AudioBuffer<T>& buffer, std::initializer_list<T> values)
        {
            int ch = 0;
            for (auto v : values)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, v);
                ++ch;
            }
        }
    };

    /** Starts each test with the shared diagnostic log empty and captures what follows. */
    class BypassMixerLog : public ::testing::Test
    {
    protected:
        BypassMixerLog() { hv::AudioThreadLog::getInstance().drain(); }

        juce::StringArray drainedLines()
        {
            hv::AudioThreadLog::getInstance().drain();
            return capture.lines();
        }

        ScopedLogCapture capture;
    };

    template <typename T>
    class BypassMixerTyped : public ::testing::Test
    {
    };

    using SampleTypes = ::testing::Types<float, double>;
    TYPED_TEST_SUITE (BypassMixerTyped, SampleTypes);

    // Wet signal on channel 0 only and dry on channel 1 only: the outputs are the two gains.
    TYPED_TEST (BypassMixerTyped, RampLastsFloorOfFiftyMillisecondsOfSamples)
    {
        struct Case
        {
            double sampleRate;
            int rampLength;
        };

        for (const auto& c : { Case { 44100.0, 2205 },
                               Case { 48000.0, 2400 },
                               Case { 96000.0, 4800 },
                               Case { 22050.0, 1102 },
                               Case { 11025.0, 551 } })
        {
            SCOPED_TRACE (c.sampleRate);
            MixerRig<TypeParam> rig;
            rig.prepare (c.sampleRate, c.rampLength, 2);
            rig.switchTo (true);
            ASSERT_TRUE (rig.mixer.isSmoothing());

            const auto out = rig.run (c.rampLength, { 1, 0 }, { 0, 1 });
            const auto last = c.rampLength - 1;

            EXPECT_GT (out.getSample (0, last - 1), TypeParam (0));
            EXPECT_EQ (out.getSample (0, last), TypeParam (0));
            EXPECT_LT (out.getSample (1, last - 1), TypeParam (1));
            EXPECT_EQ (out.getSample (1, last), TypeParam (1));
            EXPECT_FALSE (rig.mixer.isSmoothing());
        }
    }

    TYPED_TEST (BypassMixerTyped, SwitchOnBlockStartsAndEndsOnTheRamp)
    {
        juce::AudioParameterBool bypass { juce::ParameterID { "bypass", 0 }, "Bypass", false };
        hv::BypassMixer<TypeParam> mixer { 0, &bypass };
        mixer.prepare ({ 44100.0, 2205, 2 });

        bypass.setValueNotifyingHost (1.0f);

        juce::AudioBuffer<TypeParam> dry (2, 2205), wet (2, 2205);
        const TypeParam wetValues[] = { TypeParam (0.8), TypeParam (-0.3) };
        const TypeParam dryValues[] = { TypeParam (0.25), TypeParam (0.6) };
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2205; ++i)
            {
                wet.setSample (ch, i, wetValues[ch]);
                dry.setSample (ch, i, dryValues[ch]);
            }

        mixer.pushDrySamples (juce::dsp::AudioBlock<const TypeParam> (std::as_const (dry)));
        mixer.mixWetSamples (juce::dsp::AudioBlock<TypeParam> (wet));

        const auto step = TypeParam (1) / TypeParam (2205);
        const auto tolerance = TypeParam (1.0e-6);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (wet.getSample (ch, 0), wetValues[ch] * (1 - step) + dryValues[ch] * step, tolerance);
            EXPECT_EQ (wet.getSample (ch, 2204), dryValues[ch]);
        }

        EXPECT_TRUE (mixer.consumeWetSilencedFlag());
        EXPECT_FALSE (mixer.consumeWetSilencedFlag());
    }

    TEST (BypassMixer, HalfOrMoreCountsAsBypassed)
    {
        struct Case
        {
            float value;
            bool bypassed;
        };

        for (const auto& c : { Case { 0.0f, false },
                               Case { 0.25f, false },
                               Case { 0.4999f, false },
                               Case { 0.5f, true },
                               Case { 1.0f, true } })
        {
            SCOPED_TRACE (c.value);
            MixerRig<float> rig;
            rig.prepare (44100.0, 2205, 2);
            rig.mixer.parameterValueChanged (0, c.value);

            EXPECT_EQ (rig.mixer.isSmoothing(), c.bypassed);
            const auto out = rig.run (2205, { 1, 0 }, { 0, 1 });
            EXPECT_EQ (out.getSample (0, 2204), c.bypassed ? 0.0f : 1.0f);
            EXPECT_EQ (out.getSample (1, 2204), c.bypassed ? 1.0f : 0.0f);
        }
    }

    TEST (BypassMixer, MixingRulesGiveTheirGains)
    {
        using Rule = juce::dsp::DryWetMixingRule;

        struct Case
        {
            Rule rule;
            float wet;
            float dry;
        };

        // Proportion 0.25; the last rule is out of range and takes the fallback.
        const Case cases[] = {
            { Rule::linear, 0.25f, 0.75f },
            { Rule::balanced, 0.5f, 1.0f },
            { Rule::sin3dB, 0.3826834f, 0.9238795f },
            { Rule::sin4p5dB, 0.2367334f, 0.8880206f },
            { Rule::sin6dB, 0.1464466f, 0.8535534f },
            { Rule::squareRoot3dB, 0.5f, 0.8660254f },
            { Rule::squareRoot4p5dB, 0.3535534f, 0.8059274f },
            { (Rule)99, 0.25f, 0.5f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ((int)c.rule);
            MixerRig<float> rig;
            rig.mixer.setMixingRule (c.rule);
            rig.mixer.setWetMixProportion (0.25f);
            rig.prepare (44100.0, 16, 2);

            EXPECT_FALSE (rig.mixer.isSmoothing());
            const auto out = rig.run (16, { 1, 0 }, { 0, 1 });
            EXPECT_NEAR (out.getSample (0, 15), c.wet, 1.0e-6f);
            EXPECT_NEAR (out.getSample (1, 15), c.dry, 1.0e-6f);
        }
    }

    TEST (BypassMixer, SwitchTurnedBackHalfWayRampsAFullLengthFromTheReachedGains)
    {
        MixerRig<float> rig;
        rig.prepare (44100.0, 2205, 2);
        rig.switchTo (true);

        const auto first = rig.run (1102, { 1, 0 }, { 0, 1 });
        const auto reachedWet = first.getSample (0, 1101);
        const auto reachedDry = first.getSample (1, 1101);
        EXPECT_NEAR (reachedWet, 1.0f - 1102.0f / 2205.0f, 1.0e-4f);

        rig.switchTo (false);
        EXPECT_TRUE (rig.mixer.isSmoothing());

        const auto back = rig.run (2205, { 1, 0 }, { 0, 1 });
        EXPECT_NEAR (back.getSample (0, 0), reachedWet + (1.0f - reachedWet) / 2205.0f, 1.0e-5f);
        EXPECT_NEAR (back.getSample (1, 0), reachedDry - reachedDry / 2205.0f, 1.0e-5f);
        EXPECT_LT (back.getSample (0, 2203), 1.0f);
        EXPECT_EQ (back.getSample (0, 2204), 1.0f);
        EXPECT_EQ (back.getSample (1, 2204), 0.0f);
        EXPECT_FALSE (rig.mixer.isSmoothing());
        EXPECT_FALSE (rig.mixer.consumeWetSilencedFlag());
    }

    // An owner that switches on the audio thread: a later rule or latency request from another
    // thread must not bring back the mix asked for before the switch.
    TEST (BypassMixer, SwitchSetOnTheAudioThreadOutlivesLaterRuleAndLatencyRequests)
    {
        for (const auto bypassed : { true, false })
        {
            SCOPED_TRACE (bypassed);
            MixerRig<float> rig;
            rig.switchTo (!bypassed); // an old request through the listener
            rig.prepare (44100.0, 2205, 2);

            rig.mixer.switchTo (bypassed);
            EXPECT_EQ (rig.mixer.getTargetWetGain(), bypassed ? 0.0f : 1.0f);

            std::thread other (
                [&]
                {
                    rig.mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
                    rig.mixer.setWetLatency (0.0f);
                });
            other.join();

            const auto out = rig.run (2205, { 1, 0 }, { 0, 1 });
            EXPECT_EQ (rig.mixer.getTargetWetGain(), bypassed ? 0.0f : 1.0f);
            EXPECT_EQ (out.getSample (0, 2204), bypassed ? 0.0f : 1.0f);
            EXPECT_EQ (out.getSample (1, 2204), bypassed ? 1.0f : 0.0f);
        }
    }

    TEST_F (BypassMixerLog, ZeroSampleBlocksPushAndMixNothing)
    {
        MixerRig<float> rig;
        rig.prepare (44100.0, 64, 2);
        rig.switchTo (true);

        rig.run (10, { 1, 0 }, { 0, 1 });
        rig.run (0, { 1, 0 }, { 0, 1 });
        const auto out = rig.run (10, { 1, 0 }, { 0, 1 });

        // The ramp and the FIFO carry on as if the empty block hadn't been there.
        EXPECT_NEAR (out.getSample (0, 0), 1.0f - 11.0f / 2205.0f, 1.0e-6f);
        EXPECT_NEAR (out.getSample (1, 0), 11.0f / 2205.0f, 1.0e-6f);
        EXPECT_FALSE (rig.mixer.consumeWetSilencedFlag());
        EXPECT_TRUE (drainedLines().isEmpty());
    }

    // Before the first prepare the FIFO has no rows and no room; the channel test comes first.
    TEST_F (BypassMixerLog, PushBeforePrepareIsRefused)
    {
        struct Case
        {
            int numChannels;
            int numSamples;
            juce::String line;
        };

        const Case cases[] = {
            { 0, 0, {} },
            { 0, 1, tooManySamplesLine },
            { 2, 0, tooManyChannelsLine },
            { 2, 1, tooManyChannelsLine },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.numChannels << " channels, " << c.numSamples << " samples");
            capture.clear();

            hv::BypassMixer<float> mixer { 0, nullptr };
            juce::AudioBuffer<float> dry (c.numChannels, c.numSamples);
            dry.clear();
            mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (std::as_const (dry)));

            const auto lines = drainedLines();
            EXPECT_EQ (lines.joinIntoString ("\n"), c.line);
        }
    }

    TEST_F (BypassMixerLog, MoreDryChannelsThanFifoRowsIsReportedAndTheRampGoesOnWetOnly)
    {
        MixerRig<float> rig;
        rig.prepare (44100.0, 2205, 2);
        rig.switchTo (true);

        const auto out = rig.run (2205, { 1, 1, 1 }, { 1, 1, 1 });

        const auto lines = drainedLines();
        ASSERT_EQ (lines.size(), 1);
        EXPECT_EQ (lines[0], tooManyChannelsLine);

        for (int ch = 0; ch < 3; ++ch)
        {
            EXPECT_NEAR (out.getSample (ch, 0), 1.0f - 1.0f / 2205.0f, 1.0e-6f);
            EXPECT_EQ (out.getSample (ch, 2204), 0.0f);
        }

        // Both gains reach their targets, so the module can leave the ramp.
        EXPECT_FALSE (rig.mixer.isSmoothing());
        EXPECT_TRUE (rig.mixer.consumeWetSilencedFlag());
    }

    TEST_F (BypassMixerLog, FifoHoldsThePreparedBlockSizeRoundedUpToAPowerOfTwo)
    {
        struct Case
        {
            int blockSize;
            bool fits;
        };

        for (const auto& c : { Case { 480, true }, Case { 512, true }, Case { 513, false } })
        {
            SCOPED_TRACE (c.blockSize);
            capture.clear();
            MixerRig<float> rig;
            rig.prepare (44100.0, 480, 2);
            rig.switchTo (true);

            const auto out = rig.run (c.blockSize, { 1, 1 }, { 0.5f, 0.5f });
            const auto step = 1.0f / 2205.0f;
            EXPECT_NEAR (out.getSample (0, 0), (1.0f - step) + (c.fits ? 0.5f * step : 0.0f), 1.0e-6f);

            const auto lines = drainedLines();
            EXPECT_EQ (lines.size(), c.fits ? 0 : 1);
            if (!c.fits)
            {
                EXPECT_EQ (lines[0], tooManySamplesLine);
            }
        }
    }

    // The switch is flipped on another thread while a render thread keeps ramping. A change must
    // never land half-way into the ramp state: with equal dry and wet signals the linear gains
    // always sum to 1, and the wet gain stays within 0..1.
    TEST (BypassMixer, SwitchFlippedOnAnotherThreadKeepsTheRampConsistent)
    {
        juce::AudioParameterBool bypass { juce::ParameterID { "bypass", 0 }, "Bypass", false };
        hv::BypassMixer<float> mixer { 0, &bypass };
        mixer.prepare ({ 44100.0, 64, 2 });

        constexpr int numFlips = 4000;
        std::atomic<int> blocksRendered { 0 };
        std::atomic<bool> flipping { true };
        float worstSumError = 0.0f;
        float lowestWet = 1.0f, highestWet = 0.0f, finalWet = -1.0f;

        std::thread render (
            [&]
            {
                juce::AudioBuffer<float> dry (2, 64), wet (2, 64);

                for (;;)
                {
                    const auto lastRound = !flipping.load();

                    dry.clear();
                    juce::FloatVectorOperations::fill (dry.getWritePointer (0), 1.0f, 64);
                    juce::FloatVectorOperations::fill (wet.getWritePointer (0), 1.0f, 64);
                    juce::FloatVectorOperations::fill (wet.getWritePointer (1), 1.0f, 64);

                    mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (std::as_const (dry)));
                    mixer.mixWetSamples (juce::dsp::AudioBlock<float> (wet));

                    for (int i = 0; i < 64; ++i)
                    {
                        worstSumError = juce::jmax (worstSumError, std::abs (wet.getSample (0, i) - 1.0f));
                        lowestWet = juce::jmin (lowestWet, wet.getSample (1, i));
                        highestWet = juce::jmax (highestWet, wet.getSample (1, i));
                    }

                    finalWet = wet.getSample (1, 63);
                    ++blocksRendered;

                    if (lastRound && !mixer.isSmoothing())
                        break;
                }
            });

        for (int flip = 1; flip <= numFlips; ++flip)
        {
            const auto seen = blocksRendered.load();
            bypass.setValueNotifyingHost (flip % 2 == 1 ? 1.0f : 0.0f);

            // Let the renderer get at least one block further, so flips land all over the ramp.
            while (blocksRendered.load() == seen)
                std::this_thread::yield();
        }

        bypass.setValueNotifyingHost (1.0f);
        flipping = false;
        render.join();

        EXPECT_LT (worstSumError, 1.0e-3f);
        EXPECT_GE (lowestWet, -1.0e-4f); // ramps reversed thousands of times gather rounding
        EXPECT_LE (highestWet, 1.0f + 1.0e-4f);
        EXPECT_EQ (finalWet, 0.0f);
    }
} // namespace
