/*
 * Checks how the enforcer cuts a device's block into pieces before passing it to the callback it
 * wraps. Each case plays one short device life: start with a fake device that announces a size,
 * one block, then stop. A recording callback sits inside the enforcer, and the test compares the
 * lengths and addresses it noted with the outer buffers. The start has to come before the block,
 * because that call hands the enforcer the device.
 */
#include "StandaloneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Enforcer = juce::HalvaneStandalonePluginHolder::CallbackMaxSizeEnforcer;

    /** Records the length of each call and where its first input and output channels start. */
    struct RecordingCallback : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const* ins,
                                               int numIns,
                                               float* const* outs,
                                               int numOuts,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            lengths.push_back (numSamples);
            // Only the address is kept, which is enough to tell where a piece begins; without
            // channels there is no ins[0] to read.
            inputStarts.push_back (numIns > 0 ? ins[0] : nullptr);
            outputStarts.push_back (numOuts > 0 ? outs[0] : nullptr);
            channelCounts.push_back ({ numIns, numOuts });
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override { started = true; }
        void audioDeviceStopped() override { stopped = true; }

        std::vector<int> lengths;
        std::vector<const float*> inputStarts;
        std::vector<float*> outputStarts;
        std::vector<std::pair<int, int>> channelCounts;
        bool started = false, stopped = false;
    };

    struct Case
    {
        int announced;
        int block;
        // Lengths of the inner calls, in order. A block of 700 with 512 announced gives 512 and
        // the remaining 188.
        std::vector<int> expected;
    };

    class CallbackMaxSizeEnforcerTest : public ::testing::TestWithParam<Case>
    {
    };

    TEST_P (CallbackMaxSizeEnforcerTest, NeverHandsOnMoreThanTheAnnouncedSizeAndWalksThroughTheBlock)
    {
        const auto& c = GetParam();
        RecordingCallback inner;
        Enforcer enforcer (inner);
        testing_support::FakeAudioDevice device (c.announced, 2, 2);

        enforcer.audioDeviceAboutToStart (&device);
        EXPECT_TRUE (inner.started);

        // The samples are never read by the test, so the buffers need no content.
        juce::AudioBuffer<float> in (2, c.block), out (2, c.block);
        enforcer.audioDeviceIOCallbackWithContext (
            in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, c.block, {});

        // Stops on a mismatch, since the loop indexes the recorded vectors by the expected count.
        ASSERT_EQ (inner.lengths, c.expected);

        // Each piece starts where the previous one ended, on every channel pointer handed on.
        auto position = 0;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (inner.inputStarts[i], in.getReadPointer (0) + position);
            EXPECT_EQ (inner.outputStarts[i], out.getWritePointer (0) + position);
            EXPECT_EQ (inner.channelCounts[i], (std::pair<int, int> { 2, 2 }));
            // For 512 and 188 the pieces must start at samples 0 and 512.
            position += c.expected[i];
        }

        enforcer.audioDeviceStopped();
        EXPECT_TRUE (inner.stopped);
    }

    INSTANTIATE_TEST_SUITE_P (Blocks,
                              CallbackMaxSizeEnforcerTest,
                              ::testing::Values (Case { 512, 1024, { 512, 512 } },
                                                 Case { 512, 700, { 512, 188 } },
                                                 Case { 512, 512, { 512 } },
                                                 Case { 512, 100, { 100 } },
                                                 // A device that announced nothing usable: one call.
                                                 Case { 0, 700, { 700 } },
                                                 Case { -1, 300, { 300 } }));
} // namespace
