// The amplifier DSP of one channel: silence fade and skip, the 5 Hz high-pass, the knob's ramps,
// the model choice, and what happens with bad rates or missing model documents.
#include "AmpTestHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    using namespace amp_testing;

    float driveForKnob (float knob)
    {
        return std::pow (10.0f, (-50.0f + 60.0f * knob) / 20.0f);
    }

    int fadeLength (double rate)
    {
        return (int)std::floor (0.005 * rate);
    }

    /** Near silence that the detector still counts as signal (its level stays above 2^-23). */
    constexpr float barelyAudible = 1.0e-6f;

    //==============================================================================
    struct SilenceCase
    {
        double rate;
        int blockSize;
        int loudBlocks; // blocks of signal before the silence
    };

    class MonoturnAmpDSPSilence : public testing::TestWithParam<SilenceCase>
    {
    };

    TEST_P (MonoturnAmpDSPSilence, FadesOutThenGivesExactZerosWithoutRunningTheModel)
    {
        const auto c = GetParam();
        const auto fade = fadeLength (c.rate);
        const auto loudSamples = c.loudBlocks * c.blockSize;
        const auto total = loudSamples + (int)(0.3 * c.rate);

        // Both get the same note; then one gets silence and fades, the other gets a floor that never
        // counts as silent and shows what the fade is applied to.
        auto faded = makePreparedDsp (c.rate, c.blockSize);
        auto held = makePreparedDsp (c.rate, c.blockSize);

        auto note = guitarSignal (c.rate, total);
        std::vector<float> silent (note.begin(), note.end()), floor (note.begin(), note.end());
        std::fill (silent.begin() + loudSamples, silent.end(), 0.0f);
        std::fill (floor.begin() + loudSamples, floor.end(), barelyAudible);

        std::optional<int> fadeStartBlock;
        std::vector<std::uint64_t> modelBlocks;
        const auto outFaded = runBlocks (*faded,
                                         silent,
                                         c.blockSize,
                                         [&] (int block)
                                         {
                                             if (!fadeStartBlock && faded->getSilenceGain() < 1.0f)
                                                 fadeStartBlock = block;
                                             modelBlocks.push_back (faded->getNumModelBlocks());
                                         });
        const auto outHeld = runBlocks (*held, floor, c.blockSize);

        ASSERT_TRUE (fadeStartBlock.has_value());
        EXPECT_GE (*fadeStartBlock, c.loudBlocks);
        EXPECT_EQ (held->getSilenceGain(), 1.0f);

        const auto start = *fadeStartBlock * c.blockSize;
        ASSERT_LT (start + fade + c.blockSize, total);

        const auto reach = peakOf (outHeld.data() + start, fade);
        const auto tolerance = 2.0e-3f * reach + 5.0e-5f;
        ASSERT_GT (reach, 4.0f * tolerance) << "the fade must act on something measurable";

        // Until the fade the two agree; then the faded one is the other times a linear ramp to 0.
        for (int i = 0; i < start; ++i)
            ASSERT_NEAR (outFaded[(size_t)i], outHeld[(size_t)i], tolerance) << "sample " << i;

        for (int k = 0; k < fade; ++k)
        {
            const auto gain = 1.0f - (float)(k + 1) / (float)fade;
            ASSERT_NEAR (outFaded[(size_t)(start + k)], gain * outHeld[(size_t)(start + k)], tolerance)
                << "fade sample " << k;
        }

        for (int i = start + fade; i < total; ++i)
            ASSERT_EQ (outFaded[(size_t)i], 0.0f) << "sample " << i;

        // The model runs through the block where the fade ends, and never after it.
        const auto lastFadeBlock = (start + fade - 1) / c.blockSize;
        EXPECT_GT (modelBlocks[(size_t)lastFadeBlock], lastFadeBlock > 0 ? modelBlocks[(size_t)lastFadeBlock - 1] : 0u);
        EXPECT_EQ (modelBlocks.back(), modelBlocks[(size_t)lastFadeBlock]);
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndBlocks,
                              MonoturnAmpDSPSilence,
                              testing::Values (SilenceCase { 48000.0, 128, 40 },
                                               SilenceCase { 44100.0, 64, 80 },
                                               SilenceCase { 44100.0, 441, 12 },
                                               SilenceCase { 96000.0, 512, 20 },
                                               SilenceCase { 96000.0, 100, 0 },
                                               SilenceCase { 48000.0, 1, 0 }));

    //==============================================================================
    struct RateAndBlock
    {
        double rate;
        int blockSize;
    };

    class MonoturnAmpDSPAfterSilence : public testing::TestWithParam<RateAndBlock>
    {
    };

    TEST_P (MonoturnAmpDSPAfterSilence, TheFirstBlockWithSignalIsAtFullGain)
    {
        const auto c = GetParam();
        auto idle = makePreparedDsp (c.rate, c.blockSize);
        auto held = makePreparedDsp (c.rate, c.blockSize);

        const auto noteLength = (int)(0.25 * c.rate) / c.blockSize * c.blockSize;
        const auto pauseLength = (int)(0.3 * c.rate) / c.blockSize * c.blockSize;

        auto note = guitarSignal (c.rate, noteLength);
        runBlocks (*idle, note, c.blockSize);
        runBlocks (*held, note, c.blockSize);
        runBlocks (*idle, std::vector<float> ((size_t)pauseLength, 0.0f), c.blockSize);
        runBlocks (*held, std::vector<float> ((size_t)pauseLength, barelyAudible), c.blockSize);

        ASSERT_EQ (idle->getSilenceGain(), 0.0f);
        const auto modelBlocksWhenIdle = idle->getNumModelBlocks();

        // A new note starting at its peak, so that a fade-in would show in the first block.
        const auto nextNote = guitarSignal (c.rate, c.blockSize, 110.0, 0.3f, juce::MathConstants<double>::halfPi);
        const auto outIdle = runBlocks (*idle, nextNote, c.blockSize);
        const auto outHeld = runBlocks (*held, nextNote, c.blockSize);

        EXPECT_EQ (idle->getSilenceGain(), 1.0f);
        EXPECT_GT (idle->getNumModelBlocks(), modelBlocksWhenIdle);

        const auto ratio = energyOf (outIdle.data(), c.blockSize) / energyOf (outHeld.data(), c.blockSize);
        EXPECT_GT (ratio, 0.8);
        EXPECT_LT (ratio, 1.25);
    }

    TEST_P (MonoturnAmpDSPAfterSilence, AfterResetSilenceIsClearedAtOnceAndSignalPlaysAtFullGain)
    {
        const auto c = GetParam();
        auto dsp = makePreparedDsp (c.rate, c.blockSize);
        runBlocks (*dsp, guitarSignal (c.rate, 8 * c.blockSize), c.blockSize);

        dsp->reset();
        EXPECT_EQ (dsp->getSilenceGain(), 0.0f);

        const auto modelBlocks = dsp->getNumModelBlocks();
        const auto out = runBlocks (*dsp, std::vector<float> ((size_t)c.blockSize, 0.0f), c.blockSize);
        EXPECT_EQ (peakOf (out.data(), c.blockSize), 0.0f);
        EXPECT_EQ (dsp->getNumModelBlocks(), modelBlocks);

        runBlocks (*dsp, guitarSignal (c.rate, c.blockSize), c.blockSize);
        EXPECT_EQ (dsp->getSilenceGain(), 1.0f);
        EXPECT_GT (dsp->getNumModelBlocks(), modelBlocks);
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndBlocks,
                              MonoturnAmpDSPAfterSilence,
                              testing::Values (RateAndBlock { 48000.0, 128 },
                                               RateAndBlock { 44100.0, 256 },
                                               RateAndBlock { 96000.0, 64 }));

    //==============================================================================
    class MonoturnAmpDSPHighPass : public testing::TestWithParam<RateAndBlock>
    {
    };

    TEST_P (MonoturnAmpDSPHighPass, ConstantInputLeavesOnlyADecayingTransient)
    {
        const auto c = GetParam();
        auto dsp = makePreparedDsp (c.rate, c.blockSize);

        const auto out = runBlocks (*dsp, std::vector<float> ((size_t)(2.0 * c.rate), 0.25f), c.blockSize);
        ASSERT_TRUE (allFinite (out));

        const auto onset = peakOf (out.data(), (int)(0.1 * c.rate));
        const auto tailStart = (int)(1.75 * c.rate);
        const auto tail = peakOf (out.data() + tailStart, (int)out.size() - tailStart);

        EXPECT_GT (onset, 1.0e-2f) << "the step comes through at first";
        EXPECT_LT (tail, 1.0e-4f) << "and is gone 1.75 s later";
    }

    INSTANTIATE_TEST_SUITE_P (Rates,
                              MonoturnAmpDSPHighPass,
                              testing::Values (RateAndBlock { 44100.0, 256 },
                                               RateAndBlock { 48000.0, 128 },
                                               RateAndBlock { 96000.0, 480 }));

    //==============================================================================
    class MonoturnAmpDSPKnob : public testing::TestWithParam<RateAndBlock>
    {
    };

    TEST_P (MonoturnAmpDSPKnob, ChangesRampWithoutStepsAndUpdateNowJumps)
    {
        const auto c = GetParam();
        constexpr float from = 0.2f, to = 0.9f, jumpTo = 0.3f;

        auto dsp = makePreparedDsp (c.rate, c.blockSize, from);
        EXPECT_EQ (dsp->getSmoothedKnob(), from);
        EXPECT_NEAR (dsp->getModelDrive(), driveForKnob (from), 1.0e-5f * driveForKnob (from));

        // Playing already: the first block after preparing would take the knob at once.
        runBlocks (*dsp, guitarSignal (c.rate, c.blockSize), c.blockSize);
        dsp->setKnob (false, to);
        EXPECT_EQ (dsp->getKnob(), to);
        EXPECT_EQ (dsp->getSmoothedKnob(), from) << "stored only, until the next block";

        // The largest 96 kHz block a host block can give, and what each block may move.
        const auto modelBlock = std::ceil (96000.0 * c.blockSize / c.rate) + 1.0;
        const auto knobStep = (to - from) * modelBlock / 9600.0 + 1.0e-6;
        const auto driveStep = (driveForKnob (to) - driveForKnob (from)) * modelBlock / 4800.0 * 1.001;

        float lastKnob = from, lastDrive = dsp->getModelDrive();
        int blocksToKnob = -1, blocksToDrive = -1;
        const auto numBlocks = (int)(0.3 * c.rate / c.blockSize);

        runBlocks (*dsp,
                   guitarSignal (c.rate, numBlocks * c.blockSize),
                   c.blockSize,
                   [&] (int block)
                   {
                       const auto knob = dsp->getSmoothedKnob();
                       const auto drive = dsp->getModelDrive();
                       EXPECT_GE (knob, lastKnob);
                       EXPECT_LE (knob - lastKnob, knobStep) << "block " << block;
                       EXPECT_GE (drive, lastDrive);
                       EXPECT_LE (drive - lastDrive, driveStep) << "block " << block;

                       if (blocksToKnob < 0 && knob == to)
                           blocksToKnob = block + 1;
                       if (blocksToDrive < 0 && std::abs (drive - driveForKnob (to)) <= 1.0e-5f * driveForKnob (to))
                           blocksToDrive = block + 1;
                       lastKnob = knob;
                       lastDrive = drive;
                   });

        // 0.1 s for the knob, and the model's own 0.05 s on top for the drive.
        const auto blocksPerSecond = c.rate / c.blockSize;
        EXPECT_GT (blocksToKnob, 1);
        EXPECT_LE (blocksToKnob, (int)std::ceil (0.1 * blocksPerSecond) + 1);
        EXPECT_GT (blocksToDrive, blocksToKnob);
        EXPECT_LE (blocksToDrive, (int)std::ceil (0.15 * blocksPerSecond) + 2);

        dsp->setKnob (true, jumpTo);
        runBlocks (*dsp, guitarSignal (c.rate, c.blockSize), c.blockSize);
        EXPECT_EQ (dsp->getSmoothedKnob(), jumpTo);
        EXPECT_NEAR (dsp->getModelDrive(), driveForKnob (jumpTo), 1.0e-5f * driveForKnob (jumpTo));
    }

    TEST_P (MonoturnAmpDSPKnob, AKnobStoredBeforeTheFirstBlockSoundsAsOnePreparedWith)
    {
        // Nothing has played since preparing (or a reset), so there is nothing to ramp from.
        const auto c = GetParam();
        const auto signal = guitarSignal (c.rate, 8 * c.blockSize);
        const auto expected = runBlocks (*makePreparedDsp (c.rate, c.blockSize, 0.9f), signal, c.blockSize);

        auto prepared = makePreparedDsp (c.rate, c.blockSize, 0.2f);
        prepared->setKnob (false, 0.9f);
        EXPECT_EQ (runBlocks (*prepared, signal, c.blockSize), expected) << "after preparing";
        EXPECT_EQ (prepared->getSmoothedKnob(), 0.9f);

        prepared->setKnob (false, 0.2f);
        prepared->reset();
        prepared->setKnob (false, 0.9f);
        const auto afterReset = runBlocks (*prepared, signal, c.blockSize);
        EXPECT_EQ (prepared->getSmoothedKnob(), 0.9f) << "after a reset";
        EXPECT_NEAR (prepared->getModelDrive(), driveForKnob (0.9f), 1.0e-5f * driveForKnob (0.9f));
        EXPECT_TRUE (allFinite (afterReset));
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndBlocks,
                              MonoturnAmpDSPKnob,
                              testing::Values (RateAndBlock { 48000.0, 128 },
                                               RateAndBlock { 44100.0, 441 },
                                               RateAndBlock { 96000.0, 256 }));

    TEST (MonoturnAmpDSP, KnobIsClampedAndNaNIgnored)
    {
        MonoturnAmpDSP dsp;
        dsp.setKnob (false, 1.7f);
        EXPECT_EQ (dsp.getKnob(), 1.0f);
        dsp.setKnob (true, -0.5f);
        EXPECT_EQ (dsp.getKnob(), 0.0f);
        dsp.setKnob (false, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (dsp.getKnob(), 0.0f);
    }

    //==============================================================================
    class MonoturnAmpDSPModelChoice : public testing::TestWithParam<RateAndBlock>
    {
    };

    TEST_P (MonoturnAmpDSPModelChoice, ReachesTheModelAtTheNextBlock)
    {
        const auto c = GetParam();
        auto full = makePreparedDsp (c.rate, c.blockSize);
        auto switched = makePreparedDsp (c.rate, c.blockSize);

        const auto signal = guitarSignal (c.rate, 12 * c.blockSize);
        const auto block = [&] (int index) {
            return std::vector<float> (signal.begin() + index * c.blockSize,
                                       signal.begin() + (index + 1) * c.blockSize);
        };

        for (int b = 0; b < 6; ++b)
            ASSERT_EQ (runBlocks (*full, block (b), c.blockSize), runBlocks (*switched, block (b), c.blockSize));

        switched->setUsePerfModel (true);
        EXPECT_TRUE (switched->getUsePerfModel());
        EXPECT_FALSE (switched->isModelUsingPerfModel()) << "stored only, until the next block";

        const auto outFull = runBlocks (*full, block (6), c.blockSize);
        const auto outLighter = runBlocks (*switched, block (6), c.blockSize);
        EXPECT_TRUE (switched->isModelUsingPerfModel());
        EXPECT_NE (outFull, outLighter);

        // At 96 kHz the model runs on the host block itself: the very first sample already differs.
        if (c.rate == 96000.0)
        {
            EXPECT_NE (outFull[0], outLighter[0]);
        }

        switched->setUsePerfModel (false);
        runBlocks (*switched, block (7), c.blockSize);
        EXPECT_FALSE (switched->isModelUsingPerfModel());
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndBlocks,
                              MonoturnAmpDSPModelChoice,
                              testing::Values (RateAndBlock { 48000.0, 128 }, RateAndBlock { 96000.0, 128 }));

    //==============================================================================
    struct BadPreparation
    {
        const char* name;
        double rate;
        int blockSize;
        bool keepsPreparation; // else the resampler refuses after the rate check and the DSP falls silent
    };

    class MonoturnAmpDSPBadPreparation : public testing::TestWithParam<BadPreparation>
    {
    };

    TEST_P (MonoturnAmpDSPBadPreparation, NeverPreparedStaysSilent)
    {
        const auto c = GetParam();
        testing_support::ScopedLogCapture log;

        MonoturnAmpDSP dsp;
        EXPECT_NO_THROW (dsp.prepareToPlay (c.rate, c.blockSize));
        EXPECT_FALSE (dsp.isPrepared());

        const auto out = runBlocks (dsp, guitarSignal (48000.0, 512), 512);
        EXPECT_EQ (peakOf (out.data(), 512), 0.0f);
        EXPECT_EQ (dsp.getNumModelBlocks(), 0u);
        EXPECT_FALSE (log.lines().isEmpty()) << "the refusal is reported";
    }

    TEST_P (MonoturnAmpDSPBadPreparation, APreparedDspKeepsItsPreparationOrFallsSilent)
    {
        const auto c = GetParam();
        const auto input = guitarSignal (48000.0, 4096);

        auto reference = makePreparedDsp (48000.0, 256);
        auto dsp = makePreparedDsp (48000.0, 256);
        dsp->prepareToPlay (c.rate, c.blockSize);

        const auto expected = runBlocks (*reference, input, 256);
        const auto out = runBlocks (*dsp, input, 256);
        ASSERT_TRUE (allFinite (out));

        // Rates are checked first and keep everything; sizes the resampler refuses leave silence.
        if (c.keepsPreparation)
        {
            EXPECT_EQ (out, expected);
        }
        else
        {
            EXPECT_EQ (peakOf (out.data(), (int)out.size()), 0.0f);
        }

        EXPECT_EQ (dsp->isPrepared(), c.keepsPreparation);
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases,
        MonoturnAmpDSPBadPreparation,
        testing::Values (BadPreparation { "zero", 0.0, 512, true },
                         BadPreparation { "negative", -48000.0, 512, true },
                         BadPreparation { "tiny", 0.5, 512, true },
                         BadPreparation { "nan", std::numeric_limits<double>::quiet_NaN(), 512, true },
                         BadPreparation { "infinite", std::numeric_limits<double>::infinity(), 512, true },
                         BadPreparation { "negativeBlock", 48000.0, -1, true },
                         BadPreparation { "hugeBlock", 48000.0, std::numeric_limits<int>::max(), false }),
        [] (const testing::TestParamInfo<BadPreparation>& param) { return std::string (param.param.name); });

    TEST (MonoturnAmpDSP, MissingModelDocumentsGiveSilenceWithoutThrowing)
    {
        testing_support::ScopedLogCapture log;

        MonoturnAmpDSP dsp;
        dsp.setModelDocumentNames ("No_such_model_json", "No_such_perf_model_json");
        dsp.setKnob (true, 0.67f);
        EXPECT_NO_THROW (dsp.prepareToPlay (48000.0, 256));
        EXPECT_TRUE (dsp.isPrepared());
        EXPECT_GE (log.lines().size(), 2) << "one line per missing document";

        for (bool lighter : { false, true })
        {
            dsp.setUsePerfModel (lighter);
            const auto out = runBlocks (dsp, guitarSignal (48000.0, 48000), 256);
            EXPECT_EQ (peakOf (out.data(), (int)out.size()), 0.0f);
        }
    }
} // namespace
