// The panner module and its "pan" parameter: the law by normalised value, the reversed range and
// the value text, the ramp, the bypass, a missing parameter, and automation from another thread.
#include "modules/panner/PannerProcessor.h"
#include "EqPanTestHelpers.h"
#include "modules/panner/PannerComponent.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace
{
    using namespace eqpan_testing;
    using hv::PannerProcessor;
    using testing_support::ScopedAllocationCount;

    constexpr float minus3dB = 0.70794576f;   // 10^(-3/20)
    constexpr float hardPanGain = 1.0011872f; // 10^(-3/20) x sqrt 2
    constexpr int rampSamples = 2400;         // 0.05 s at 48 kHz

    /** The product's "pan" parameter, owned here as the processor's tree would own it. */
    struct PanParameter
    {
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> list = PannerProcessor::getParameters();
        juce::AudioParameterFloat& get() { return *dynamic_cast<juce::AudioParameterFloat*> (list.at (0).get()); }
    };

    /** Channel 0 a ramp, channel 1 something else, which the module must overwrite. */
    juce::AudioBuffer<float> makeInput (int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            audio.setSample (0, i, 0.5f - (float)(i % 97) / 97.0f);
            audio.setSample (1, i, 0.9f);
        }
        return audio;
    }

    void expectGains (const juce::AudioBuffer<float>& input,
                      const juce::AudioBuffer<float>& output,
                      float left,
                      float right,
                      int from = 0)
    {
        for (int i = from; i < output.getNumSamples(); ++i)
        {
            ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i) * left, 1.0e-6f) << "sample " << i;
            ASSERT_NEAR (output.getSample (1, i), input.getSample (0, i) * right, 1.0e-6f) << "sample " << i;
        }
    }

    //==============================================================================
    struct LawCase
    {
        float normalised;
        float value;
        float left, right;
    };

    // Normalised 0 is +100 and hard left; sqrt rule: sqrt (1 - n) sqrt 2 and sqrt (n) sqrt 2, n = (pan + 1) / 2.
    const LawCase lawCases[] = {
        { 0.0f, 100.0f, hardPanGain, 0.0f },  { 0.25f, 50.0f, 0.8670519f, 0.5005933f }, // pan -0.5
        { 0.5f, 0.0f, minus3dB, minus3dB },   { 0.75f, -50.0f, 0.5005933f, 0.8670519f },
        { 1.0f, -100.0f, 0.0f, hardPanGain },
    };

    TEST (PannerProcessor, PansByTheNormalisedValueWithTheSquareRootLaw)
    {
        for (const auto& c : lawCases)
        {
            SCOPED_TRACE (c.value);
            PanParameter pan;
            PannerProcessor panner (&pan.get());

            pan.get().setValueNotifyingHost (c.normalised);
            EXPECT_FLOAT_EQ (pan.get().get(), c.value);

            prepare (panner, 1, 2);
            const auto input = makeInput (3 * blockSize);
            auto output = input;
            processInBlocks (panner, output);

            expectGains (input, output, c.left, c.right);
        }
    }

    TEST (PannerProcessor, TheParameterValueAtConstructionApplies)
    {
        PanParameter pan;
        pan.get().setValueNotifyingHost (1.0f); // -100, hard right
        PannerProcessor panner (&pan.get());
        prepare (panner, 1, 2);

        const auto input = makeInput (blockSize);
        auto output = input;
        processInBlocks (panner, output);

        expectGains (input, output, 0.0f, hardPanGain);
    }

    TEST (PannerProcessor, AChangeRampsOverFiftyMilliseconds)
    {
        PanParameter pan;
        PannerProcessor panner (&pan.get());
        prepare (panner, 1, 2);

        // Playing already: the first block after preparing would take the pan at once.
        auto played = makeInput (blockSize);
        processInBlocks (panner, played);
        pan.get().setValueNotifyingHost (1.0f); // centre to hard right

        juce::AudioBuffer<float> output (2, 2 * rampSamples);
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            output.setSample (0, i, 1.0f);
            output.setSample (1, i, 0.0f);
        }
        processInBlocks (panner, output);

        // Linear in the gains: half-way at 1200 samples, the target from 2400 on.
        EXPECT_NEAR (output.getSample (0, rampSamples / 2 - 1), minus3dB * 0.5f, 1.0e-4f);
        EXPECT_NEAR (
            output.getSample (1, rampSamples / 2 - 1), minus3dB * (1.0f + 0.5f * (1.4142135f - 1.0f)), 1.0e-4f);
        EXPECT_GT (output.getSample (0, rampSamples - 2), 0.0f);

        for (int i = rampSamples; i < output.getNumSamples(); ++i)
        {
            ASSERT_EQ (output.getSample (0, i), 0.0f) << i;
            ASSERT_NEAR (output.getSample (1, i), hardPanGain, 1.0e-6f) << i;
        }

        // Preparing again ends a running ramp at once.
        pan.get().setValueNotifyingHost (0.5f);
        prepare (panner, 1, 2);
        const auto input = makeInput (blockSize);
        auto centred = input;
        processInBlocks (panner, centred);
        expectGains (input, centred, minus3dB, minus3dB);
    }

    TEST (PannerProcessor, APanSetBeforeTheFirstBlockAppliesAtOnce)
    {
        PanParameter pan;
        PannerProcessor panner (&pan.get());
        prepare (panner, 1, 2);

        // Nothing has played since preparing, so there is nothing to ramp from.
        pan.get().setValueNotifyingHost (1.0f);
        const auto input = makeInput (blockSize);
        auto output = input;
        processInBlocks (panner, output);
        expectGains (input, output, 0.0f, hardPanGain);
    }

    TEST (PannerProcessor, BypassReturnsTheBlockUntouched)
    {
        PanParameter pan;
        PannerProcessor panner (&pan.get());
        pan.get().setValueNotifyingHost (0.0f);
        prepare (panner, 1, 2);
        panner.bypassParameter->setValueNotifyingHost (1.0f);

        const auto input = makeInput (2 * blockSize);
        auto output = input;
        processInBlocks (panner, output);

        EXPECT_TRUE (sameSamples (input, output));
    }

    TEST (PannerProcessor, WithoutAParameterItPansToTheCentre)
    {
        PannerProcessor panner (nullptr);
        panner.reset();
        prepare (panner, 1, 2);

        const auto input = makeInput (2 * blockSize);
        auto output = input;
        processInBlocks (panner, output);
        expectGains (input, output, minus3dB, minus3dB);

        panner.releaseResources();
        std::unique_ptr<juce::AudioProcessorEditor> panel (panner.createEditor());
        ASSERT_NE (panel, nullptr);
        auto* knob = dynamic_cast<juce::Slider*> (panel->findChildWithID ("pan"));
        ASSERT_NE (knob, nullptr);
        EXPECT_FALSE (knob->isEnabled());

        // A single channel is left alone rather than read past its end.
        juce::AudioBuffer<float> mono (1, blockSize);
        mono.clear();
        mono.setSample (0, 5, 0.5f);
        juce::MidiBuffer midi;
        panner.processBlock (mono, midi);
        EXPECT_EQ (mono.getSample (0, 5), 0.5f);
    }

    TEST (PannerProcessor, ResetTakesThePanAfreshWithoutAnnouncingIt)
    {
        // The host listens to the parameter too: an announcement of an unchanged value would reach
        // it as an edit.
        struct Recorder : juce::AudioProcessorParameter::Listener
        {
            std::vector<float> values;
            void parameterValueChanged (int, float v) override { values.push_back (v); }
            void parameterGestureChanged (int, bool) override {}
        };

        PanParameter pan;
        PannerProcessor panner (&pan.get());
        pan.get().setValueNotifyingHost (0.25f);

        Recorder recorder;
        pan.get().addListener (&recorder);
        panner.reset();
        pan.get().removeListener (&recorder);
        EXPECT_TRUE (recorder.values.empty());

        // Normalised 0.25 leans left.
        prepare (panner, 1, 2);
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)
        {
            audio.clear();
            juce::FloatVectorOperations::fill (audio.getWritePointer (0), 1.0f, blockSize);
            panner.processBlock (audio, midi);
        }
        EXPECT_GT (audio.getSample (0, blockSize - 1), audio.getSample (1, blockSize - 1));
    }

    //==============================================================================
    TEST (PanParameter, ReversedRangeAndValueText)
    {
        PanParameter pan;
        auto& p = pan.get();

        EXPECT_EQ (p.getParameterID(), "pan");
        EXPECT_EQ (p.getName (100), "Pan");
        EXPECT_FLOAT_EQ (p.get(), 0.0f);

        struct MappingCase
        {
            float normalised, value;
            const char* text;
        };
        const MappingCase mappings[] = {
            { 0.0f, 100.0f, "<100" },
            { 0.25f, 50.0f, "<50" },
            { 0.5f, 0.0f, ">C<" },
            { 1.0f, -100.0f, "100>" },
        };

        for (const auto& m : mappings)
        {
            SCOPED_TRACE (m.normalised);
            EXPECT_FLOAT_EQ (p.convertFrom0to1 (m.normalised), m.value);
            EXPECT_FLOAT_EQ (p.convertTo0to1 (m.value), m.normalised);
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (p).getText (m.normalised, 0), m.text);
        }

        struct TextCase
        {
            float value;
            const char* text;
        };
        const TextCase texts[] = {
            { 0.0f, ">C<" },
            { -25.0f, "25>" },
            { 12.5f, "<12.5" },
            { -33.3f, "33.3>" },
            { 100.0f, "<100" },
            { -100.0f, "100>" },
            { std::numeric_limits<float>::quiet_NaN(), ">C<" },
        };

        for (const auto& t : texts)
            EXPECT_EQ (PannerProcessor::panValueToText (t.value, 3), t.text) << t.value;

        // A host hands a shown text back (a value field confirmed as it is): the same place, either
        // side. Typed numbers keep their sign.
        auto& hostSide = static_cast<juce::AudioProcessorParameter&> (p);
        for (const auto normalised : { 0.0f, 0.25f, 0.5f, 0.77f, 1.0f })
            EXPECT_NEAR (hostSide.getValueForText (hostSide.getText (normalised, 0)), normalised, 0.005f)
                << hostSide.getText (normalised, 0);

        const TextCase typed[] = { { 54.0f, "<54" },  { -54.0f, "54>" }, { 0.0f, ">C<" },
                                   { -20.0f, "-20" }, { 30.0f, " 30 " }, { 0.0f, "C" } };
        for (const auto& t : typed)
            EXPECT_FLOAT_EQ (PannerProcessor::panTextToValue (t.text), t.value) << t.text;

        // Whole steps.
        p.setValueNotifyingHost (p.convertTo0to1 (37.4f));
        EXPECT_FLOAT_EQ (p.get(), 37.0f);
    }

    //==============================================================================
    TEST (PannerRealtime, AutomationFromAnotherThreadWhileARenderThreadRuns)
    {
        PanParameter pan;
        PannerProcessor panner (&pan.get());
        prepare (panner, 1, 2);

        std::atomic<bool> stop { false };
        std::atomic<int> blocksRendered { 0 };
        std::atomic<bool> withinLaw { true };
        std::atomic<std::size_t> renderAllocations { 0 };

        std::thread render (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;

                while (!stop.load())
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        buffer.setSample (0, i, 1.0f);
                        buffer.setSample (1, i, 0.0f);
                    }

                    ScopedAllocationCount count;
                    panner.processBlock (buffer, midi);
                    renderAllocations += count.count();

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                        {
                            const auto y = buffer.getSample (ch, i);
                            // A gain ramp adds its float step 2400 times: up to 2400 half-ulps of
                            // a gain near 1.41 (1.4e-4, 1e-4 after the -3 dB) of rounding.
                            constexpr float rampRounding = 2.0e-4f;
                            if (!std::isfinite (y) || y < -rampRounding || y > hardPanGain + rampRounding)
                                withinLaw = false;
                        }
                    ++blocksRendered;
                }
            });

        while (blocksRendered.load() == 0)
            std::this_thread::yield();

        juce::Random random (5);
        for (int change = 0; change < 5000; ++change)
        {
            pan.get().setValueNotifyingHost (random.nextFloat());
            if (change % 50 == 0)
                std::this_thread::yield();
        }

        pan.get().setValueNotifyingHost (0.0f); // hard left
        const auto seen = blocksRendered.load();
        while (blocksRendered.load() < seen + rampSamples / blockSize + 4)
            std::this_thread::yield();

        stop = true;
        render.join();

        EXPECT_TRUE (withinLaw.load());
        EXPECT_EQ (renderAllocations.load(), 0u);

        // The last value wins once its ramp is over.
        const auto input = makeInput (blockSize);
        auto output = input;
        processInBlocks (panner, output);
        expectGains (input, output, hardPanGain, 0.0f);
    }
} // namespace
