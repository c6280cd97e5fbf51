#include "modules/cab/IRConvolver.h"
#include "CabTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace cab_testing;

    constexpr double rate = 48000.0;

    /** Three distinct short responses, stored as 0, 1 and 2. */
    struct Fixture
    {
        explicit Fixture (int blockSize = 64)
            : block (blockSize)
        {
            for (int i = 0; i < 3; ++i)
            {
                juce::AudioBuffer<float> samples (1, 3 + i);
                samples.clear();
                samples.setSample (0, 0, 1.0f);
                samples.setSample (0, 2 + i, 0.5f * (float)(i + 1));
                responses.emplace_back (samples, rate);
                EXPECT_TRUE (convolver.storeIR (i, responses.back()));
            }
        }

        /** Runs one block of noise and tells which stored response it matches, or -1. The first
            samples are left out: a response that has just been loaded starts without history. */
        int whichResponse()
        {
            juce::AudioBuffer<float> input (1, block);
            fillNoise (input, random);

            for (auto& r : references)
                r.output = r.convolution->process (input);

            auto output = input;
            convolver.process (juce::dsp::AudioBlock<float> (output));

            for (size_t i = 0; i < references.size(); ++i)
            {
                float difference = 0.0f;
                for (int n = 8; n < block; ++n)
                    difference = juce::jmax (
                        difference, std::abs (output.getSample (0, n) - references[i].output.getSample (0, n)));

                if (difference < 1.0e-6f)
                    return (int)i;
            }

            return -1;
        }

        void prepareAll()
        {
            convolver.prepare (rate, block);
            references.clear();
            for (auto& response : responses)
                references.push_back ({ std::make_unique<ReferenceConvolution> (response, rate, block, 1), {} });
        }

        struct Reference
        {
            std::unique_ptr<ReferenceConvolution> convolution;
            juce::AudioBuffer<float> output;
        };

        int block;
        IRConvolver convolver;
        std::vector<ImpulseResponse> responses;
        std::vector<Reference> references;
        juce::Random random { 7 };
    };

    TEST (IRConvolver, SetIRNeedsAStoredResponse)
    {
        IRConvolver convolver;
        juce::AudioBuffer<float> samples (1, 4);
        samples.clear();

        struct Case
        {
            int index;
            double storedRate; // 0: nothing stored
            bool accepted;
        };

        const Case cases[] = { { 0, 48000.0, true },
                               { 3, 44100.0, true },
                               { 1, 0.0, false },
                               { -1, 48000.0, false },
                               { IRConvolver::maximumNumIRs, 48000.0, false } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "index " << c.index << ", rate " << c.storedRate);
            EXPECT_EQ (convolver.storeIR (c.index, ImpulseResponse (samples, c.storedRate)), c.accepted);
            EXPECT_EQ (convolver.hasIR (c.index), c.accepted);
            EXPECT_EQ (convolver.setIR (c.index, false), c.accepted);
            EXPECT_EQ (convolver.setIR (c.index, true), c.accepted);
        }
    }

    TEST (IRConvolver, LoadNowIsInUseAtTheNextBlockAndLaterSelectionsWaitForOne)
    {
        Fixture f;
        f.convolver.setIR (0, true);
        f.prepareAll();
        EXPECT_EQ (f.whichResponse(), 0);

        // Loaded on this thread: the very next block already convolves with it.
        EXPECT_TRUE (f.convolver.setIR (2, true));
        EXPECT_FALSE (f.convolver.isReloadPending());
        EXPECT_EQ (f.whichResponse(), 2);

        // Without loadNow nothing changes until a block runs; the last selection wins.
        f.convolver.setIR (1, false);
        f.convolver.setIR (0, false);
        EXPECT_TRUE (f.convolver.isReloadPending());
        EXPECT_EQ (f.convolver.getLoadedIR(), 2);

        f.whichResponse();
        EXPECT_FALSE (f.convolver.isReloadPending());
        EXPECT_EQ (f.convolver.getLoadedIR(), 0);
    }

    TEST (IRConvolver, PrepareLoadsAPendingSelectionBeforeItReturns)
    {
        Fixture f;
        f.convolver.setIR (0, true);
        f.prepareAll();

        f.convolver.setIR (1, false);
        f.prepareAll();

        EXPECT_FALSE (f.convolver.isReloadPending());
        EXPECT_EQ (f.whichResponse(), 1);
    }

    TEST (IRConvolver, AUsedCopyIsReplacedByRefillAndTheSelectionWaitsMeanwhile)
    {
        Fixture f;
        f.convolver.setIR (0, true);
        f.prepareAll();

        // The first block hands over the ready copy of 1; selecting 1 again finds none yet.
        f.convolver.setIR (1, false);
        f.whichResponse();
        EXPECT_EQ (f.convolver.getLoadedIR(), 1);

        f.convolver.setIR (0, false);
        f.whichResponse();
        f.convolver.setIR (1, false);

        for (int i = 0; i < 3; ++i)
        {
            f.whichResponse();
            EXPECT_TRUE (f.convolver.isReloadPending()) << "block " << i;
            EXPECT_EQ (f.convolver.getLoadedIR(), 0);
        }

        f.convolver.refill();
        f.whichResponse();
        EXPECT_FALSE (f.convolver.isReloadPending());
        EXPECT_EQ (f.convolver.getLoadedIR(), 1);
    }

    TEST (IRConvolver, StoringDoesNotChangeWhatIsConvolved)
    {
        Fixture f;
        f.convolver.setIR (1, true);
        f.prepareAll();

        juce::AudioBuffer<float> other (1, 8);
        other.clear();
        other.setSample (0, 0, -1.0f);
        other.setSample (0, 7, 0.25f);
        f.convolver.storeIR (1, ImpulseResponse (other, rate));

        // The framework remakes its engine from the response it was given, not the newer one.
        f.convolver.prepare (rate, f.block);
        EXPECT_EQ (f.whichResponse(), 1);
    }

    TEST (IRConvolver, BlocksLongerThanPreparedAreProcessedInParts)
    {
        struct Case
        {
            int prepared;
            int processed;
        };

        const Case cases[] = { { 64, 65 }, { 64, 1000 }, { 256, 256 }, { 100, 1 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.processed << " samples after preparing for " << c.prepared);
            Fixture f (c.prepared);
            f.convolver.setIR (2, true);
            f.convolver.prepare (rate, c.prepared);

            ReferenceConvolution reference (f.responses[2], rate, c.processed, 1);
            juce::AudioBuffer<float> input (1, c.processed);
            fillNoise (input, f.random);

            auto output = input;
            f.convolver.process (juce::dsp::AudioBlock<float> (output));
            EXPECT_LT (maxDifference (output, reference.process (input)), 1.0e-6f);
        }
    }

    TEST (IRConvolver, AnUnpreparedConvolverLeavesTheBlockAlone)
    {
        Fixture f;
        f.convolver.setIR (0, true);

        juce::AudioBuffer<float> input (1, 32);
        fillNoise (input, f.random);
        auto output = input;
        f.convolver.process (juce::dsp::AudioBlock<float> (output));
        EXPECT_EQ (maxDifference (output, input), 0.0f);
    }
} // namespace
