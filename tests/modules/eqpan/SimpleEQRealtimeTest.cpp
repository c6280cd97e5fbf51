// The equaliser's hand-over of new designs to the audio thread: no torn coefficient sets, no
// allocation in blocks, and a render thread that keeps producing finite audio while the tree
// changes thousands of times on another thread.
#include "EqPanTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "modules/eq/BiquadHandoff.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "resources/BinaryData.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using namespace eqpan_testing;
    using hv::SimpleEQProcessor;
    using testing_support::ScopedAllocationCount;

    TEST (BiquadHandoff, TheReaderNeverSeesAMixOfTwoSets)
    {
        hv::BiquadHandoff handoff;
        handoff.publish ({ 0.0, 0.0, 0.0, 0.0, 0.0 });
        constexpr int numSets = 200000;
        std::atomic<bool> writerDone { false };

        std::thread writer (
            [&]
            {
                for (int k = 1; k <= numSets; ++k)
                {
                    const auto v = (double)k;
                    handoff.publish ({ v, v, v, v, v });
                }
                writerDone = true;
            });

        int torn = 0, backwards = 0, taken = 0;
        double last = 0.0;
        hv::Biquad::Coefficients c;

        const auto check = [&]
        {
            ++taken;
            if (c.b1 != c.b0 || c.b2 != c.b0 || c.a1 != c.b0 || c.a2 != c.b0)
                ++torn;
            if (c.b0 < last)
                ++backwards;
            last = c.b0;
        };

        while (!writerDone.load())
            if (handoff.take (c))
                check();

        writer.join();

        // Whatever was missed in between, the last set is still there to take.
        if (handoff.take (c))
            check();

        EXPECT_EQ (torn, 0);
        EXPECT_EQ (backwards, 0);
        EXPECT_GT (taken, 0);
        EXPECT_EQ (last, (double)numSets);
        EXPECT_FALSE (handoff.take (c)); // taken once only
    }

    /** One of the tree changes a developer panel or a state restore makes, chosen by number,
        including values a damaged saved state could hold. */
    void makeChange (SimpleEQProcessor& eq, juce::Random& random)
    {
        const auto& p = SimpleEQProcessor::getBandProperties (random.nextInt (SimpleEQProcessor::numBands));
        const juce::var junk[] = { 0.0, -1.0, 1.0e9, "abc", std::numeric_limits<double>::quiet_NaN(), "1e999", -300.0 };

        switch (random.nextInt (6))
        {
            case 0:
                eq.moduleState.setProperty (p.frequency, 20.0 + 20000.0 * random.nextDouble(), nullptr);
                break;
            case 1:
                eq.moduleState.setProperty (p.q, 0.1 + 5.0 * random.nextDouble(), nullptr);
                break;
            case 2:
                if (p.gain != nullptr)
                    eq.moduleState.setProperty (*p.gain, -24.0 + 48.0 * random.nextDouble(), nullptr);
                break;
            case 3:
                eq.moduleState.setProperty (p.on, random.nextBool(), nullptr);
                break;
            case 4:
                eq.moduleState.setProperty (
                    random.nextBool() ? p.frequency : p.q, junk[random.nextInt ((int)std::size (junk))], nullptr);
                break;
            default:
                eq.moduleState.removeProperty (random.nextBool() ? p.frequency : p.q, nullptr);
                break;
        }
    }

    TEST (SimpleEQRealtime, BlocksAllocateNothingWhileDesignsChange)
    {
        SimpleEQProcessor eq;
        eq.setStateInformation (BinaryData::Vesper_Vovi_EQ_xml, BinaryData::Vesper_Vovi_EQ_xmlSize);
        prepare (eq, 2, 2);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (11);
        std::size_t allocations = 0;

        for (int block = 0; block < 2000; ++block)
        {
            makeChange (eq, random);
            fillNoise (buffer, block);

            ScopedAllocationCount count;
            eq.processBlock (buffer, midi);
            allocations += count.count();
        }

        EXPECT_EQ (allocations, 0u);
    }

    TEST (SimpleEQRealtime, ChangesFromAnotherThreadWhileARenderThreadRuns)
    {
        SimpleEQProcessor eq;
        eq.setStateInformation (BinaryData::Vesper_Vovi_EQ_xml, BinaryData::Vesper_Vovi_EQ_xmlSize);
        prepare (eq, 2, 2);

        std::atomic<bool> stop { false };
        std::atomic<int> blocksRendered { 0 };
        std::atomic<bool> allFinite { true };
        std::atomic<std::size_t> renderAllocations { 0 };

        std::thread render (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                juce::Random random (7);

                while (!stop.load())
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                    ScopedAllocationCount count;
                    eq.processBlock (buffer, midi);
                    renderAllocations += count.count();

                    if (!testing_support::isFinite (buffer))
                        allFinite = false;
                    ++blocksRendered;
                }
            });

        while (blocksRendered.load() == 0)
            std::this_thread::yield();

        juce::Random random (3);
        for (int change = 0; change < 5000; ++change)
        {
            makeChange (eq, random);

            // Leave the render thread room to run between bursts of changes.
            if (change % 50 == 0)
                std::this_thread::yield();
        }

        // Let some blocks run after the last change, then stop.
        const auto seen = blocksRendered.load();
        while (blocksRendered.load() < seen + 10)
            std::this_thread::yield();

        stop = true;
        render.join();

        EXPECT_TRUE (allFinite.load());
        EXPECT_EQ (renderAllocations.load(), 0u);
        EXPECT_GT (blocksRendered.load(), 0);

        // The last change wins: the bands end up with the designs the tree now describes.
        for (int i = 0; i < SimpleEQProcessor::numBands; ++i)
            eq.moduleState.setProperty (SimpleEQProcessor::getBandProperties (i).on, false, nullptr);
        eq.moduleState.setProperty (hv::ids::midMidPeakFreq, 1000.0, nullptr);
        eq.moduleState.setProperty (hv::ids::midMidPeakQ, 1.0, nullptr);
        eq.moduleState.setProperty (hv::ids::midMidPeakGain, -9.0, nullptr);
        eq.moduleState.setProperty (hv::ids::midMidPeakOn, true, nullptr);

        const auto measured = measureToneGain (eq, 1000.0);
        EXPECT_TRUE (measured.finite);
        EXPECT_NEAR (measured.leftDb, -9.0, 0.1);
        EXPECT_NEAR (measured.rightDb, -9.0, 0.1);
    }
} // namespace
