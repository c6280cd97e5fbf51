// The audio-thread side of the Amp: nothing allocated while blocks run through every state (signal,
// fade, idle, bypass), blocks of every size up to the maximum, and knob and quality changes.
#include "AmpTestHelpers.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    using namespace amp_testing;
    using testing_support::ScopedAllocationCount;

    // What the audio thread hands over is lock-free.
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

    struct RealtimeCase
    {
        double rate;
        int numChannels;
    };

    class AmpRealtime : public testing::TestWithParam<RealtimeCase>
    {
    };

    TEST_P (AmpRealtime, ProcessBlockAllocatesNothing)
    {
        const auto c = GetParam();
        constexpr int maximumBlock = 512;

        auto amp = makeAmp();
        amp->prepareToPlay (c.rate, maximumBlock);

        // A second of notes, then silence long enough to fade and idle, in uneven block sizes.
        const auto numSamples = (int)(1.5 * c.rate);
        juce::AudioBuffer<float> input (c.numChannels, numSamples);
        const auto note = guitarSignal (c.rate, (int)c.rate);
        input.clear();
        for (int ch = 0; ch < c.numChannels; ++ch)
            input.copyFrom (ch, 0, note.data(), (int)note.size());

        juce::AudioBuffer<float> block (c.numChannels, maximumBlock);
        juce::MidiBuffer midi;
        const int sizes[] = { maximumBlock, 1, 17, 128, 0, 333, maximumBlock };

        std::size_t allocations = 0;
        int position = 0;
        for (int index = 0; position < numSamples; ++index)
        {
            const auto n = std::min (sizes[index % (int)std::size (sizes)], numSamples - position);
            block.setSize (c.numChannels, n, false, false, true);
            for (int ch = 0; ch < c.numChannels; ++ch)
                block.copyFrom (ch, 0, input, ch, position, n);

            // The switch is the processor's to set, from the message thread.
            if (index % 13 == 6)
                amp->bypassParameter->setValueNotifyingHost (amp->bypassParameter->get() ? 0.0f : 1.0f);

            {
                ScopedAllocationCount count;

                // Automation and quality changes arrive on the audio thread too.
                if (index % 7 == 3)
                    amp->getDsp (index % 2).setKnob (index % 3 == 0, (float)(index % 10) * 0.1f);
                if (index % 11 == 5)
                    for (int ch = 0; ch < 2; ++ch)
                        amp->getDsp (ch).setUsePerfModel (index % 2 == 0);

                amp->processBlock (block, midi);
                allocations += count.count();
            }

            position += n;
        }

        EXPECT_EQ (allocations, 0u);
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndChannels,
                              AmpRealtime,
                              testing::Values (RealtimeCase { 44100.0, 1 },
                                               RealtimeCase { 44100.0, 2 },
                                               RealtimeCase { 48000.0, 1 },
                                               RealtimeCase { 48000.0, 2 },
                                               RealtimeCase { 96000.0, 1 },
                                               RealtimeCase { 96000.0, 2 }));
} // namespace
