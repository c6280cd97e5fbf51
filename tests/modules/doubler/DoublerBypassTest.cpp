// "doubler_power": the module fades to silence and back as a parallel branch, and its reset at the
// end of a fade re-announces the chorus parameters to everyone listening.
#include "DoublerTestHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    using namespace doubler_testing;

    /** Records what a parameter tells its listeners. */
    struct ParameterProbe final : juce::AudioProcessorParameter::Listener
    {
        explicit ParameterProbe (juce::AudioProcessorParameter& p)
            : parameter (p)
        {
            parameter.addListener (this);
        }

        ~ParameterProbe() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        std::vector<float> values;
    };

    /** Records which parameters the owning processor reports to the host. */
    struct HostProbe final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            indices.push_back (index);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<int> indices;
    };

    /** Output = input: every tap muted, so the wet voices are silent, and the dry part at 1. */
    void makeTransparent (hv::DoublerProcessor& doubler)
    {
        for (auto* id : { &hv::ids::mute1, &hv::ids::mute1_05, &hv::ids::mute2, &hv::ids::mute2_05 })
            doubler.moduleState.setProperty (*id, true, nullptr);
        doubler.moduleState.setProperty (hv::ids::dryGain, 1.0, nullptr);
    }

    TEST (DoublerBypass, PowerOffFadesToSilenceAndPowerOnFadesBackIn)
    {
        struct Case
        {
            double rate;
            int blockSize;
            int rampLength; // floor (0.05 x rate)
        };

        for (const auto& c : { Case { 44100.0, 512, 2205 }, Case { 48000.0, 512, 2400 }, Case { 48000.0, 100, 2400 } })
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.blockSize);
            ParameterHost host;
            auto doubler = makeDoubler (host);
            makeTransparent (*doubler);
            prepare (*doubler, c.rate, c.blockSize);

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> buffer (2, c.blockSize);

            // Runs blocks of constant 1 and checks each frame against the expected gain.
            const auto run = [&] (int numFrames, auto gainAtFrame)
            {
                for (int frame = 0; frame < numFrames; frame += c.blockSize)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, c.blockSize);

                    doubler->processBlock (buffer, midi);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < c.blockSize; ++i)
                            ASSERT_NEAR (buffer.getSample (ch, i), gainAtFrame (frame + i + 1), 1.0e-4f)
                                << "channel " << ch << ", frame " << frame + i + 1;
                }
            };

            const auto total = 3 * c.rampLength;
            const auto ramp = (float)c.rampLength;
            run (c.blockSize * 4, [] (int) { return 1.0f; });

            ParameterProbe powerProbe (*host.power), depthProbe (*host.depth), amountProbe (*host.amount);
            ParameterHost::set (*host.power, false);
            run (total, [ramp] (int frame) { return juce::jmax (0.0f, 1.0f - (float)frame / ramp); });

            // The reset at the end of the fade takes the parameters afresh without announcing them.
            EXPECT_EQ (powerProbe.values, (std::vector<float> { 0.0f }));
            EXPECT_TRUE (depthProbe.values.empty());
            EXPECT_TRUE (amountProbe.values.empty());

            ParameterHost::set (*host.power, true);
            run (total, [ramp] (int frame) { return juce::jmin (1.0f, (float)frame / ramp); });
            EXPECT_TRUE (depthProbe.values.empty());
        }
    }

    TEST (DoublerBypass, ResetTakesTheThreeParametersAfreshWithoutAnnouncingThem)
    {
        ParameterHost host;
        auto doubler = makeDoubler (host);
        prepare (*doubler, 48000.0, 256);

        // Changed without telling anyone: the module still uses the old values.
        setSilently (*host.depth, 1.0f);
        setSilently (*host.amount, 0.0f);
        setSilently (*host.power, 0.0f);
        ASSERT_NEAR (doubler->getPitchCents(), 9.0f, 1.0e-4f);
        ASSERT_NEAR (doubler->getWetGainLinear(), 0.43f, 1.0e-4f);
        ASSERT_LT (doubler->getBypassParameter()->getValue(), 0.5f);

        ParameterProbe powerProbe (*host.power), depthProbe (*host.depth), amountProbe (*host.amount);
        HostProbe hostProbe;
        host.addListener (&hostProbe);

        doubler->reset();

        host.removeListener (&hostProbe);

        // Nobody else hears of them: the host would take unchanged values as edits.
        EXPECT_TRUE (depthProbe.values.empty());
        EXPECT_TRUE (amountProbe.values.empty());
        EXPECT_TRUE (powerProbe.values.empty());
        EXPECT_TRUE (hostProbe.indices.empty());

        // The module itself took them.
        EXPECT_NEAR (doubler->getPitchCents(), 18.0f, 1.0e-4f);
        EXPECT_EQ (doubler->getWetGainLinear(), 0.0f);
        EXPECT_GE (doubler->getBypassParameter()->getValue(), 0.5f);
    }

    TEST (DoublerBypass, APowerCycleRestartsTheLfosWithEmptyLinesAndKeepsThePitchRamps)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;
        constexpr int rampLength = 2400;

        ParameterHost host;
        ParameterHost::set (*host.depth, 100.0f); // modulation at 0.44 of 16.2 ms
        ParameterHost::set (*host.amount, 100.0f);

        auto cycled = makeDoubler (host);
        applyProductVoicing (*cycled);
        prepare (*cycled, rate, blockSize);

        juce::AudioBuffer<float> input (2, 48000);
        testing_support::fillSine (input, rate, 220.0, 0.5f);
        input.clear (1, 0, input.getNumSamples());

        auto running = input;
        processInBlocks (*cycled, running, blockSize);

        // Fade out, then a few skipped blocks: processing stops with the fade, and the reset keeps
        // the pitch ramps where they stopped.
        ParameterHost::set (*host.power, false);
        auto fading = input;
        fading.setSize (2, rampLength + blockSize, true);
        processInBlocks (*cycled, fading, blockSize);
        const auto phaseLeft = cycled->getPitcher (0).getPhase();
        const auto phaseRight = cycled->getPitcher (1).getPhase();
        ASSERT_NE (phaseLeft, 0.0f);

        auto skipped = input;
        skipped.setSize (2, 4 * blockSize, true);
        processInBlocks (*cycled, skipped, blockSize);
        EXPECT_EQ (skipped.getMagnitude (0, skipped.getNumSamples()), 0.0f);
        EXPECT_EQ (cycled->getPitcher (0).getPhase(), phaseLeft);
        EXPECT_EQ (cycled->getPitcher (1).getPhase(), phaseRight);

        // With the pitch shifters out of the way, the cycled module fades in exactly as a fresh one
        // (LFOs at phase 0, empty lines) sounds.
        ParameterHost::set (*host.power, true);
        cycled->moduleState.setProperty (hv::ids::bypassPitchers, true, nullptr);

        auto fresh = makeDoubler (host);
        applyProductVoicing (*fresh);
        fresh->moduleState.setProperty (hv::ids::bypassPitchers, true, nullptr);
        prepare (*fresh, rate, blockSize);

        auto a = input, b = input;
        processInBlocks (*fresh, a, blockSize);
        processInBlocks (*cycled, b, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto gain = juce::jmin (1.0f, (float)(i + 1) / rampLength);
                ASSERT_NEAR (b.getSample (ch, i), a.getSample (ch, i) * gain, 1.0e-5f)
                    << "channel " << ch << ", sample " << i;
            }

        EXPECT_GT (a.getMagnitude (0, 0, a.getNumSamples()), 0.01f);
    }
} // namespace
