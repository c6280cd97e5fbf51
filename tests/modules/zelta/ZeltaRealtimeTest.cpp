// The audio-thread side of the Zelta1 module: nothing allocated while blocks run through every
// road, and settings changed on the message thread while another thread renders.
#include "ZeltaTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using namespace zelta_testing;
    using testing_support::ScopedAllocationCount;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    TEST (ZeltaRealtime, BlocksAllocateNothingThroughEveryRoad)
    {
        for (const int numChannels : { 2, 1 })
        {
            SCOPED_TRACE (testing::Message() << numChannels << " channel(s)");

            Zelta1Processor zelta;
            auto cabBypass =
                std::make_shared<juce::AudioParameterBool> (juce::ParameterID { "bypass", 0 }, "Bypass", false);
            std::atomic<bool> silent { false };
            zelta.linkedBypassParameter = cabBypass;
            zelta.silenceFlag = &silent;
            prepare (zelta, rate, blockSize, numChannels);

            juce::AudioBuffer<float> noise (numChannels, blockSize);
            juce::Random random (12);
            fillNoise (noise, random, 0.5f);

            juce::AudioBuffer<float> buffer (numChannels, blockSize);
            juce::MidiBuffer midi;

            const auto run = [&] (int numBlocks, int length)
            {
                for (int block = 0; block < numBlocks; ++block)
                {
                    for (int ch = 0; ch < numChannels; ++ch)
                        buffer.copyFrom (ch, 0, noise, ch, 0, blockSize);

                    juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels, 0, length);
                    zelta.processBlock (part, midi);
                }
            };

            std::size_t allocations = 0;
            {
                const ScopedAllocationCount count;

                run (40, blockSize); // processing
                run (10, 37);        // shorter blocks
                cabBypass->setValueNotifyingHost (1.0f);
                run (40, blockSize); // fade out, then skipped blocks and the reset
                cabBypass->setValueNotifyingHost (0.0f);
                run (40, blockSize); // fade in
                silent = true;
                run (10, blockSize); // skipped while silent
                silent = false;
                run (10, blockSize);

                allocations = count.count();
            }

            EXPECT_EQ (allocations, 0u);
            EXPECT_TRUE (testing_support::isFinite (buffer));
        }
    }

    /** Settings arrive on the message thread while another thread renders; the audio thread picks
        each up at a block boundary, allocates nothing and stays finite. */
    TEST (ZeltaRealtime, SettingsChangedOnTheMessageThreadWhileAnotherThreadRenders)
    {
        Zelta1Processor zelta;
        prepare (zelta, rate, blockSize, 2);

        std::atomic<bool> done { false };
        std::atomic<bool> allFinite { true };
        std::atomic<std::size_t> allocations { 0 };

        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                juce::Random random (1);

                const ScopedAllocationCount count;

                for (int block = 0; block < 3000; ++block)
                {
                    fillNoise (buffer, random, 1.0f);
                    zelta.processBlock (buffer, midi);
                    allFinite = allFinite && testing_support::isFinite (buffer);
                }

                allocations = count.count();
                done = true;
            });

        const juce::var drives[] = { 0.0, "30", 12.5, "nan", -1.0e9, 20.7 };
        const juce::var amounts[] = { 0.0, 1.0, "0.5", 7.0, -2.0, 0.4 };
        const juce::var boosts[] = { -6.0, "6", 0.0, "inf", 3.0, -200.0 };

        for (int i = 0; !done.load(); ++i)
        {
            const auto k = (std::size_t)i % std::size (drives);
            zelta.moduleState.setProperty (hv::ids::zeltaDrive, drives[k], nullptr);
            zelta.moduleState.setProperty (hv::ids::zeltaAmount, amounts[k], nullptr);
            zelta.moduleState.setProperty (hv::ids::zeltaOutBoost, boosts[k], nullptr);
            std::this_thread::yield();
        }

        audio.join();

        EXPECT_TRUE (allFinite.load());
        EXPECT_EQ (allocations.load(), 0u);
    }
} // namespace
