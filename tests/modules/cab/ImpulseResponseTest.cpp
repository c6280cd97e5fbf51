#include "modules/cab/ImpulseResponse.h"
#include "modules/cab/ImpulseResponseHandoff.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
    juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, (float)(ch * 100000 + i));
        return buffer;
    }

    TEST (ImpulseResponse, RowsAreAlignedPaddedAndOwned)
    {
        struct Case
        {
            int numChannels;
            int numSamples;
        };

        const Case cases[] = { { 1, 1 }, { 2, 3 }, { 3, 5 }, { 1, 26176 }, { 2, 48001 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.numChannels << " x " << c.numSamples);
            auto source = makeRamp (c.numChannels, c.numSamples);
            const ImpulseResponse response (source, 44100.0);
            const auto copy = response;

            // The copies are independent of the buffer they came from.
            source.clear();

            for (const auto* r : { &response, &copy })
            {
                ASSERT_EQ (r->getNumChannels(), c.numChannels);
                ASSERT_EQ (r->getNumSamples(), c.numSamples);
                EXPECT_EQ (r->getSampleRate(), 44100.0);
                EXPECT_FALSE (r->isEmpty());

                for (int ch = 0; ch < c.numChannels; ++ch)
                {
                    const auto* row = r->getReadPointer (ch);
                    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (row) % 16, 0u) << "channel " << ch;

                    // Padded to whole groups of four samples, so the next row starts right after.
                    if (ch > 0)
                    {
                        EXPECT_EQ ((row - r->getReadPointer (ch - 1)) % 4, 0);
                    }

                    for (int i = 0; i < c.numSamples; ++i)
                        ASSERT_EQ (row[i], (float)(ch * 100000 + i));
                }
            }

            const auto buffer = copy.toAudioBuffer();
            ASSERT_EQ (buffer.getNumChannels(), c.numChannels);
            ASSERT_EQ (buffer.getNumSamples(), c.numSamples);
            for (int ch = 0; ch < c.numChannels; ++ch)
                EXPECT_EQ (buffer.getSample (ch, c.numSamples - 1), (float)(ch * 100000 + c.numSamples - 1));
        }
    }

    TEST (ImpulseResponse, ARateOfZeroMarksAnEmptySlot)
    {
        EXPECT_TRUE (ImpulseResponse().isEmpty());
        EXPECT_TRUE (ImpulseResponse (makeRamp (1, 8), 0.0).isEmpty());
        EXPECT_FALSE (ImpulseResponse (juce::AudioBuffer<float>(), 48000.0).isEmpty());
    }

    //==============================================================================
    ImpulseResponseHandoff::Copy makeCopy (int tag, int numSamples)
    {
        ImpulseResponseHandoff::Copy copy;
        copy.samples.setSize (1, numSamples);
        juce::FloatVectorOperations::fill (copy.samples.getWritePointer (0), (float)tag, numSamples);
        copy.sampleRate = (double)tag;
        return copy;
    }

    int takeTag (ImpulseResponseHandoff& handoff)
    {
        int tag = -1;
        handoff.take (
            [&tag] (ImpulseResponseHandoff::Copy& copy)
            {
                auto samples = std::move (copy.samples);
                tag = (int)copy.sampleRate;
            });
        return tag;
    }

    TEST (ImpulseResponseHandoff, TheConsumerGetsTheNewestCopyOnce)
    {
        struct Case
        {
            std::vector<int> published;
            int expected; // -1: nothing to take
        };

        const Case cases[] = {
            { {}, -1 },
            { { 1 }, 1 },
            { { 1, 2 }, 2 },
            { { 1, 2, 3, 4, 5 }, 5 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.published.size() << " published");
            ImpulseResponseHandoff handoff;

            for (auto tag : c.published)
                handoff.publish (makeCopy (tag, 16));

            EXPECT_EQ (handoff.hasWaitingCopy(), !c.published.empty());
            EXPECT_EQ (takeTag (handoff), c.expected);

            // Taken: nothing waits until the producer publishes again.
            EXPECT_FALSE (handoff.hasWaitingCopy());
            EXPECT_EQ (takeTag (handoff), -1);

            handoff.publish (makeCopy (9, 16));
            EXPECT_EQ (takeTag (handoff), 9);
        }
    }

    TEST (ImpulseResponseHandoff, ACopyIsNeverSeenHalfWrittenAcrossThreads)
    {
        ImpulseResponseHandoff handoff;
        constexpr int numCopies = 3000;
        std::atomic<bool> done { false };

        std::thread producer (
            [&]
            {
                for (int tag = 1; tag <= numCopies; ++tag)
                    handoff.publish (makeCopy (tag, 1 + tag % 97));
                done = true;
            });

        int last = 0;
        int taken = 0;
        bool consistent = true;

        while (!done.load() || handoff.hasWaitingCopy())
        {
            handoff.take (
                [&] (ImpulseResponseHandoff::Copy& copy)
                {
                    const auto tag = (int)copy.sampleRate;
                    consistent = consistent && tag > last && copy.samples.getNumSamples() == 1 + tag % 97
                                 && copy.samples.findMinMax (0, 0, copy.samples.getNumSamples())
                                        == juce::Range<float> ((float)tag, (float)tag);
                    last = tag;
                    ++taken;
                    auto moved = std::move (copy.samples);
                });
        }

        producer.join();

        EXPECT_TRUE (consistent);
        EXPECT_EQ (last, numCopies);
        EXPECT_GT (taken, 0);
    }

    TEST (ImpulseResponseHandoff, PublishingBySwapFreesNothingAndHandsBackWhatWasNeverTaken)
    {
        ImpulseResponseHandoff handoff;
        auto first = makeCopy (1, 16);
        auto second = makeCopy (2, 16);
        auto third = makeCopy (3, 16);

        std::size_t allocations = 0, frees = 0;
        const auto publish = [&] (ImpulseResponseHandoff::Copy& copy)
        {
            const testing_support::ScopedAllocationCount allocationCount;
            const testing_support::ScopedFreeCount freeCount;
            handoff.publishBySwap (copy);
            allocations += allocationCount.count();
            frees += freeCount.count();
        };

        publish (first);
        publish (second); // 1 is never taken
        EXPECT_EQ (takeTag (handoff), 2);
        publish (third);

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);

        // What the swaps gave back: empty spare slots, then the copy nobody took, for the caller to
        // free where it may.
        EXPECT_EQ (first.samples.getNumSamples(), 0);
        EXPECT_EQ (second.samples.getNumSamples(), 0);
        EXPECT_EQ ((int)third.sampleRate, 1);
        EXPECT_EQ (third.samples.getSample (0, 15), 1.0f);
        EXPECT_EQ (takeTag (handoff), 3);
    }
} // namespace
