// The audio-thread side of the Cab: nothing allocated or freed while blocks run and choices
// change, and choices made on the message thread while another thread renders.
#include "CabTestHelpers.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    using namespace cab_testing;
    using testing_support::ScopedAllocationCount;
    using testing_support::ScopedFreeCount;
    using testing_support::ScopedLogCapture;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    /** Runs body on its own thread, as an audio thread, while this (the message) thread keeps
        delivering timers; returns when body has. */
    template <typename Body>
    void runOnAudioThread (Body&& body)
    {
        std::atomic<bool> done { false };
        std::thread audio (
            [&]
            {
                body();
                done = true;
            });

        while (!done.load())
            testing_support::pumpMessages (5);

        audio.join();
    }

    /** An impulse at the start of each block shows which response is at work: the short custom one
        leaves the rest of the block silent, the built-in one does not, and "no cabinet" gives the
        input back unchanged. */
    enum class Heard
    {
        custom,
        cabinet,
        input,
        other
    };

    Heard listen (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
    {
        if (maxDifference (output, input) == 0.0f)
            return Heard::input;

        float rest = 0.0f;
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            rest = juce::jmax (rest, output.getMagnitude (ch, 2, output.getNumSamples() - 2));

        if (rest < 1.0e-6f)
            return Heard::custom;

        return rest > 1.0e-4f ? Heard::cabinet : Heard::other;
    }

    TEST (CabRealtime, BlocksAndChoiceChangesNeitherAllocateNorFree)
    {
        ScopedLogCapture log;
        auto cab = makeCab();

        for (const int numChannels : { 2, 1 })
        {
            SCOPED_TRACE (testing::Message() << numChannels << " channel(s)");
            prepare (*cab, rate, blockSize, numChannels);
            cab->setExternalImpulseResponse (makeTwoTapResponse (2), rate);
            cab->setSelectedIR (0, true);

            struct Step
            {
                int choice;
                Heard expected;
            };

            const Step steps[] = { { 2, Heard::custom }, { 1, Heard::input },   { 0, Heard::cabinet },
                                   { 2, Heard::custom }, { 3, Heard::cabinet }, { 2, Heard::custom } };

            std::array<bool, std::size (steps)> reached {};
            std::size_t allocations = 0, frees = 0;

            runOnAudioThread (
                [&]
                {
                    juce::AudioBuffer<float> input (numChannels, blockSize), output (numChannels, blockSize);
                    juce::MidiBuffer midi;
                    input.clear();
                    for (int ch = 0; ch < numChannels; ++ch)
                        input.setSample (ch, 0, 0.5f);

                    const ScopedAllocationCount allocationCount;
                    const ScopedFreeCount freeCount;

                    const auto run = [&]
                    {
                        output.makeCopyOf (input, true);
                        cab->processBlock (output, midi);
                        return listen (input, output);
                    };

                    for (int block = 0; block < 50; ++block)
                        run();

                    for (size_t i = 0; i < std::size (steps); ++i)
                    {
                        const auto& step = steps[i];

                        // As block processing applies a changed choice: on this thread.
                        cab->setSelectedIR (step.choice, false);

                        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
                        int inARow = 0;
                        while (inARow < 5 && std::chrono::steady_clock::now() < giveUp)
                        {
                            inARow = run() == step.expected ? inARow + 1 : 0;
                            std::this_thread::sleep_for (std::chrono::microseconds (500));
                        }
                        reached[i] = inARow == 5;
                    }

                    allocations = allocationCount.count();
                    frees = freeCount.count();
                });

            for (size_t i = 0; i < reached.size(); ++i)
                EXPECT_TRUE (reached[i]) << "step " << i << " (choice " << steps[i].choice << ") never took effect";

            EXPECT_EQ (allocations, 0u);
            EXPECT_EQ (frees, 0u);
        }
    }

    TEST (CabRealtime, ChoicesFromTheMessageThreadWhileAnotherThreadRenders)
    {
        ScopedLogCapture log;
        auto cab = makeCab();
        prepare (*cab, rate, blockSize);

        std::atomic<int> requested { 0 };
        std::atomic<bool> stop { false };
        std::atomic<bool> allFinite { true };
        std::atomic<int> numBlocks { 0 };
        std::size_t allocations = 0;

        std::thread render (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                juce::Random random (9);
                int applied = 0;

                const ScopedAllocationCount allocationCount;

                while (!stop.load())
                {
                    // What block processing does with the requested choice.
                    const auto choice = requested.load();
                    if (choice != applied)
                    {
                        applied = choice;
                        cab->setSelectedIR (choice, false);
                    }

                    fillNoise (buffer, random);
                    cab->processBlock (buffer, midi);

                    if (!testing_support::isFinite (buffer) || peak (buffer) > 100.0f)
                        allFinite = false;

                    ++numBlocks;
                }

                allocations = allocationCount.count();
            });

        // The editor's side: custom files loaded and selected, cabinet buttons pressed.
        juce::Random random (10);
        ImpulseResponse lastCustom;
        for (int i = 0; i < 60; ++i)
        {
            const auto numChannels = 1 + i % 2;
            const double rates[] = { 44100.0, 48000.0, 96000.0 };
            juce::AudioBuffer<float> custom (numChannels, 16 + 37 * i);
            fillNoise (custom, random);

            cab->setExternalImpulseResponse (custom, rates[i % 3]);
            lastCustom = ImpulseResponse (custom, rates[i % 3]);
            cab->setSelectedIR (2, false);
            requested = i % 4;
            testing_support::pumpMessages (3);
        }

        // Let the renderer run a little after the last change.
        const auto blocksSoFar = numBlocks.load();
        while (numBlocks.load() < blocksSoFar + 50)
            testing_support::pumpMessages (1);

        stop = true;
        render.join();

        EXPECT_TRUE (allFinite);
        EXPECT_EQ (allocations, 0u);

        // Rendering stopped: a choice loaded at once is in use from the next block.
        cab->setSelectedIR (2, true);
        ReferenceConvolution reference (lastCustom, rate, blockSize, 2);
        juce::AudioBuffer<float> input (2, blockSize);
        fillNoise (input, random);
        auto output = input;
        juce::MidiBuffer midi;

        // Let the fade back in from the last "no cabinet" pass first.
        for (int block = 0; block < 40; ++block)
        {
            fillNoise (input, random);
            output = input;
            cab->processBlock (output, midi);
            auto expected = reference.process (input);
            expected.applyGain (1.7782794f * cab->getSampleRateCompensation());

            if (block == 39)
            {
                EXPECT_LE (maxDifference (output, expected), 1.0e-5f * peak (expected));
            }
        }
    }
} // namespace
