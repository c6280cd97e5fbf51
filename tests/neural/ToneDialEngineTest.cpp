/*
 * Checks an engine that runs one of two LSTM models by comparing its output, sample by sample,
 * with bare LstmModel objects built from the same weights. SyntheticModels supplies both sides: an
 * engine loaded through document text, and a reference model warmed up by as many samples as
 * prepare() is expected to feed. The models carry state from call to call, so a comparison holds
 * only while engine and reference have processed the same samples at the same drives in the same
 * order. Where no bare model is needed, two engines that took different routes are compared with
 * each other. Processing overwrites its buffer, so the processed() helpers work on copies.
 */
#include "neural/ToneDialEngine.h"
#include "NeuralTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    using Engine = ToneDialEngine<40, 32, 1>;
    using hv::neural::ActivationOrder;
    using hv::neural::LstmModel;
    using hv::neural::LstmWeightSet;
    using neural_testing::makeDocumentText;
    using neural_testing::makeRandomWeights;
    using neural_testing::makeSweep;

    using FullModel = LstmModel<40, ActivationOrder::full>;
    using LighterModel = LstmModel<32, ActivationOrder::lighter>;

    // Amplitude gain, hence the division by 20: -20 dB gives 0.1 and 10 dB gives about 3.162. The
    // power is taken in double and narrowed once at the end.
    float decibelsToGain (double decibels)
    {
        return static_cast<float> (std::pow (10.0, decibels / 20.0));
    }

    // One set of weights per model, from which both the engine under test and its references are
    // made. Changing a set before calling makeEngine() changes both sides alike, which the warm-up
    // test relies on.
    struct SyntheticModels
    {
        // The sizes must match the Engine's template arguments and the two Model aliases, 40 for
        // full and 32 for lighter.
        LstmWeightSet full = makeRandomWeights (40, 11u);
        LstmWeightSet lighter = makeRandomWeights (32, 12u);

        // The returned engine is loaded but not prepared, so callers can set the knob or the model
        // flag before prepare(). Loading is checked with EXPECT_TRUE because the ASSERT macros
        // need a function that returns void.
        std::unique_ptr<Engine> makeEngine() const
        {
            auto engine = std::make_unique<Engine>();
            EXPECT_TRUE (engine->loadFullModelDocument ("synthetic full", makeDocumentText (full)));
            EXPECT_TRUE (engine->loadLighterModelDocument ("synthetic lighter", makeDocumentText (lighter)));
            return engine;
        }

        /** A bare model in the state prepare() leaves: warmUpSamples of 1e-6 at a drive of 1,
            whatever the knob. */
        template <typename Model>
        std::unique_ptr<Model> makeWarmModel (const LstmWeightSet& weights, int warmUpSamples) const
        {
            auto model = std::make_unique<Model>();
            model->setWeights (weights);
            // A count of 0 gives empty vectors and a call over no samples, so the model stays as
            // setWeights() left it. Tests use that as the zero state.
            std::vector<float> input (static_cast<std::size_t> (warmUpSamples), 1.0e-6f);
            const std::vector<float> drives (input.size(), 1.0f);
            model->process (input.data(), drives.data(), warmUpSamples);
            return model;
        }
    };

    // Wraps the caller's samples as a one-channel block without copying, so the engine's output
    // replaces them in place.
    void process (Engine& engine, float* samples, int numSamples)
    {
        float* channels[] = { samples };
        engine.process (juce::dsp::AudioBlock<float> (channels, 1, static_cast<std::size_t> (numSamples)));
    }

    // Takes the samples by value, so the caller's input survives and can be given to a reference
    // as well. The whole vector goes in as a single block, even when it is longer than the size
    // given to prepare().
    std::vector<float> processed (Engine& engine, std::vector<float> samples)
    {
        process (engine, samples.data(), static_cast<int> (samples.size()));
        return samples;
    }

    // Counterpart for a bare model, which wants one drive per sample: a constant drive is spread
    // over the block. The model's state moves on, so a second call continues where the first
    // ended.
    template <typename Model>
    std::vector<float> processed (Model& model, std::vector<float> samples, float drive)
    {
        const std::vector<float> drives (samples.size(), drive);
        model.process (samples.data(), drives.data(), static_cast<int> (samples.size()));
        return samples;
    }

    // The size check comes first so that the loop cannot index past the shorter vector. A failed
    // ASSERT leaves only this helper at the first bad sample; the calling test goes on.
    void expectClose (const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (std::size_t n = 0; n < actual.size(); ++n)
            ASSERT_NEAR (actual[n], expected[n], tolerance) << "sample " << n;
    }

    //==============================================================================
    TEST (ToneDialEngine, KnobSetsTheDriveFromMinus50ToPlus10Decibels)
    {
        // The knob maps linearly to decibels, -50 + 60 * knob, after clamping to 0..1. So 0.67
        // gives -50 + 40.2 = -9.8 dB, while -0.5 and 3.0 land on the two ends.
        const struct
        {
            float knob;
            double decibels;
        } cases[] = {
            { 0.0f, -50.0 }, { 1.0f, 10.0 }, { 0.67f, -9.8 }, { 0.5f, -20.0 }, { -0.5f, -50.0 }, { 3.0f, 10.0 },
        };

        const SyntheticModels models;
        auto engine = models.makeEngine();
        engine->prepare (64, 96000.0);
        std::vector<float> block (64, 0.0f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "knob " << c.knob);
            engine->setKnob (true, c.knob);
            // The tolerance scales with the expected gain, because the gains span a factor of 1000
            // and a fixed one would be too loose at -50 dB or too tight at 10 dB.
            EXPECT_NEAR (engine->getDrive(), decibelsToGain (c.decibels), decibelsToGain (c.decibels) * 1.0e-5f);

            // Forced, so the drive the model sees is there from the first sample.
            process (*engine, block.data(), 1);
            EXPECT_FLOAT_EQ (engine->getSmoothedDrive(), engine->getDrive());
        }

        // The loop above computes its expectations with decibelsToGain(), so these two lines pin
        // that helper to known values.
        EXPECT_NEAR (decibelsToGain (-50.0), 0.00316f, 1.0e-5f);
        EXPECT_NEAR (decibelsToGain (10.0), 3.162f, 1.0e-3f);
    }

    TEST (ToneDialEngine, DriveRampsPerSampleOverFiftyMillisecondsUnlessForced)
    {
        const SyntheticModels models;
        auto engine = models.makeEngine();
        // Forced before prepare(), so the later ramp has a known starting drive of -50 dB.
        engine->setKnob (true, 0.0f);
        engine->prepare (480, 96000.0);

        const float from = decibelsToGain (-50.0);
        const float to = decibelsToGain (10.0);
        // A tenth of a second at 96 kHz is 9600 samples, exactly 20 blocks of 480, so the
        // reference gets the same warm-up as the engine.
        auto reference = models.makeWarmModel<FullModel> (models.full, 9600);

        // Ramp: 4800 samples at 96 kHz, one drive value per sample, across block boundaries.
        engine->setKnob (false, 1.0f);
        // Twice the ramp's length: the first ten blocks cover the ramp and the last ten the steady
        // drive after it.
        const auto input = makeSweep (9600, 0.8f);
        std::vector<float> output = input;
        for (int start = 0; start < 9600; start += 480)
            process (*engine, output.data() + start, 480);

        std::vector<float> expected = input;
        std::vector<float> drives (input.size(), to);
        // The ramp is linear in gain, not in decibels. With n + 1 the first sample is already one
        // step above the start, about 0.0038, and sample 4799 reaches the target exactly.
        for (std::size_t n = 0; n < 4800; ++n)
            drives[n] = from + (to - from) * static_cast<float> (n + 1) / 4800.0f;
        reference->process (expected.data(), drives.data(), 9600);

        expectClose (output, expected, 2.0e-5f);

        // Forced: the next block runs at the new drive from its first sample.
        engine->setKnob (true, 0.5f);
        // Engine and reference have both processed the same 9600 samples by now, so their states
        // agree and only the jump to the new drive is tested. This call is one block of 9600, far
        // above the prepared 480.
        const auto forced = processed (*engine, input);
        expectClose (forced, processed (*reference, input, decibelsToGain (-20.0)), 2.0e-5f);
    }

    //==============================================================================
    struct WarmUpCase
    {
        int maximumBlockSize;
        double sampleRate;
        int expectedWarmUpSamples; // whole blocks until at least int (rate * 0.1)
    };

    // Has no members of its own; it exists to hand a WarmUpCase to the TEST_P below.
    class ToneDialEnginePrepare : public ::testing::TestWithParam<WarmUpCase>
    {
    };

    /** Unit 0 becomes an integrator of its input (forget gate 1, recurrent weights 0) whose cell
        holds still in silence, so the output tells exactly how much warm-up the model has seen. */
    LstmWeightSet withIntegratingUnit (LstmWeightSet weights)
    {
        const auto h = static_cast<std::size_t> (weights.hiddenSize);

        // Each gate owns hiddenSize consecutive rows, so row gate * h is unit 0 of that gate, and
        // its recurrent weights start at row * h.
        for (std::size_t gate = 0; gate < 4; ++gate)
        {
            const auto row = gate * h;
            // With its recurrent row cleared, unit 0 no longer depends on any unit's previous
            // output, only on the input and its own cell.
            std::fill_n (weights.recurrent.begin() + static_cast<std::ptrdiff_t> (row * h), h, 0.0f);
            // Small enough that the cell stays clear of tanh's flat ends over a warm-up.
            weights.input[row] = gate == 2 ? 300.0f : 0.0f;
            // A sigmoid of 20 is 1 to within about 2e-9, so the cell loses practically nothing
            // from sample to sample. With the weight of 300 above, a warm-up input of 1e-6
            // contributes 3e-4 per sample, and silence contributes nothing.
            weights.bias[row] = gate == 1 ? 20.0f : 0.0f;
        }

        // Gives unit 0 a fixed, clearly visible share of the output in place of its random weight,
        // so a change in its cell shows up there.
        weights.dense[0] = 0.5f;
        return weights;
    }

    // Runs one silent block after prepare() and compares it with three references: the expected
    // warm-up, none at all, and one block too many. The first must match and the other two must
    // not.
    TEST_P (ToneDialEnginePrepare, LeavesBothModelsSettledOnTheirWarmUp)
    {
        const auto& c = GetParam();
        SyntheticModels models;
        models.full = withIntegratingUnit (models.full);
        models.lighter = withIntegratingUnit (models.lighter);
        const std::vector<float> silence (static_cast<std::size_t> (c.maximumBlockSize), 0.0f);

        for (bool lighter : { false, true })
        {
            SCOPED_TRACE (lighter ? "lighter" : "full");

            auto engine = models.makeEngine();
            engine->setKnob (true, 0.67f);
            const float drive = engine->getDrive();
            // Selected before prepare() here; QualityFlagSwitchesModelsAtTheBlockBoundary switches
            // afterwards, so between them the tests need both models warmed up whichever is
            // selected.
            engine->setUsePerfModel (lighter);
            engine->prepare (c.maximumBlockSize, c.sampleRate);
            const auto output = processed (*engine, silence);

            // Declared outside the branches because the two models are different types, while
            // their outputs are both plain vectors.
            std::vector<float> expected, zeroState;
            if (lighter)
            {
                expected = processed (
                    *models.makeWarmModel<LighterModel> (models.lighter, c.expectedWarmUpSamples), silence, drive);
                zeroState = processed (*models.makeWarmModel<LighterModel> (models.lighter, 0), silence, drive);
            }
            else
            {
                expected =
                    processed (*models.makeWarmModel<FullModel> (models.full, c.expectedWarmUpSamples), silence, drive);
                zeroState = processed (*models.makeWarmModel<FullModel> (models.full, 0), silence, drive);
            }

            expectClose (output, expected, 1.0e-6f);

            // Settled: no transient left, unlike a start from the zero state. And the warm-up was
            // exactly as long as it should be: one block more or less moves the integrator.
            const auto oneBlockMore =
                lighter ? processed (
                    *models.makeWarmModel<LighterModel> (models.lighter, c.expectedWarmUpSamples + c.maximumBlockSize),
                    silence,
                    drive)
                        : processed (*models.makeWarmModel<FullModel> (models.full,
                                                                       c.expectedWarmUpSamples + c.maximumBlockSize),
                                     silence,
                                     drive);
            EXPECT_GT (std::abs (oneBlockMore.front() - output.front()), 1.0e-5f);
            // The spread over the whole silent block shows whether the output still drifts; a
            // model that had not settled would move by more than 1e-5.
            const auto [low, high] = std::minmax_element (output.begin(), output.end());
            EXPECT_LT (*high - *low, 1.0e-5f);
            EXPECT_GT (std::abs (zeroState.front() - output.front()), 1.0e-3f);
        }
    }

    // The expected counts are 0.1 s rounded up to whole blocks. At 96 kHz that is 9600 samples: 20
    // * 480 = 9600, 19 * 512 = 9728 and 99 * 97 = 9603. At 44.1 kHz it is 4410, so 5 * 1000 =
    // 5000.
    INSTANTIATE_TEST_SUITE_P (BlockSizesAndRates,
                              ToneDialEnginePrepare,
                              ::testing::Values (WarmUpCase { 480, 96000.0, 9600 },
                                                 WarmUpCase { 512, 96000.0, 9728 },
                                                 WarmUpCase { 97, 96000.0, 9603 },
                                                 WarmUpCase { 1000, 44100.0, 5000 }),
                              [] (const auto& testInfo)
                              {
                                  // Test names may hold only letters, digits and underscores, so
                                  // the rate is cast to int to keep a decimal point out:
                                  // Block480At96000.
                                  return "Block" + std::to_string (testInfo.param.maximumBlockSize) + "At"
                                         + std::to_string (static_cast<int> (testInfo.param.sampleRate));
                              });

    TEST (ToneDialEngine, PreparingLeavesTheSameStateWhateverTheKnob)
    {
        // A knob that arrives just after preparing sounds exactly as one set before it.
        const SyntheticModels models;
        const auto sweep = makeSweep (512, 1.0f);

        auto setBefore = models.makeEngine();
        setBefore->setKnob (true, 0.9f);
        setBefore->prepare (256, 96000.0);

        auto setAfter = models.makeEngine();
        setAfter->setKnob (true, 0.2f);
        setAfter->prepare (256, 96000.0);
        setAfter->setKnob (true, 0.9f);

        // Compared for exact equality, without a tolerance: the knob must have no influence at all
        // on the prepared state, and a forced change must leave no trace of the earlier value.
        EXPECT_EQ (processed (*setAfter, sweep), processed (*setBefore, sweep));
    }

    TEST (ToneDialEngine, ResetStartsFromTheZeroStateWithoutWarmUp)
    {
        const SyntheticModels models;
        const float drive = decibelsToGain (-20.0);
        const std::vector<float> silence (256, 0.0f);

        for (bool lighter : { false, true })
        {
            SCOPED_TRACE (lighter ? "lighter" : "full");

            auto engine = models.makeEngine();
            engine->setKnob (true, 0.5f);
            engine->prepare (256, 96000.0);
            engine->setUsePerfModel (lighter);
            // Drives the selected model away from its warmed-up state, so that reset() has
            // something to clear. The output is not needed.
            processed (*engine, makeSweep (256, 1.0f));

            engine->reset();
            const auto output = processed (*engine, silence);

            // A warm-up of 0 samples is the zero state; an engine that warmed up again in reset()
            // would differ from it.
            const auto expected =
                lighter ? processed (*models.makeWarmModel<LighterModel> (models.lighter, 0), silence, drive)
                        : processed (*models.makeWarmModel<FullModel> (models.full, 0), silence, drive);
            expectClose (output, expected, 1.0e-6f);
        }
    }

    TEST (ToneDialEngine, QualityFlagSwitchesModelsAtTheBlockBoundary)
    {
        // Only the selected model runs; the other keeps its state for when it takes over again.
        const SyntheticModels models;
        const float drive = decibelsToGain (-20.0);
        auto engine = models.makeEngine();
        engine->setKnob (true, 0.5f);
        engine->prepare (256, 96000.0);

        // Blocks of 256 need 38 to cover 9600 samples, hence 9728 for both models.
        auto full = models.makeWarmModel<FullModel> (models.full, 9728);
        auto lighter = models.makeWarmModel<LighterModel> (models.lighter, 9728);

        const auto sweep = makeSweep (768, 1.0f);
        const std::vector<float> first (sweep.begin(), sweep.begin() + 256);
        const std::vector<float> second (sweep.begin() + 256, sweep.begin() + 512);
        const std::vector<float> third (sweep.begin() + 512, sweep.end());

        expectClose (processed (*engine, first), processed (*full, first, drive), 1.0e-6f);

        engine->setUsePerfModel (true);
        // The lighter reference has not been given the first block, so this matches only if the
        // engine's lighter model stood still meanwhile.
        expectClose (processed (*engine, second), processed (*lighter, second, drive), 1.0e-6f);

        engine->setUsePerfModel (false);
        // The full reference skipped the second block and continues from the end of the first, as
        // the engine's full model must.
        expectClose (processed (*engine, third), processed (*full, third, drive), 1.0e-6f);
    }

    //==============================================================================
    TEST (ToneDialEngine, BlocksLongerThanPreparedAreSafeAndAllocateNothing)
    {
        // A block converted to 96 kHz can be one sample longer than the prepared maximum; longer
        // ones are outside the contract but still must not overrun anything.
        const SyntheticModels models;
        auto engine = models.makeEngine();
        auto twin = models.makeEngine();

        for (auto* e : { engine.get(), twin.get() })
        {
            e->setKnob (true, 0.3f);
            e->prepare (64, 96000.0);
        }

        auto input = makeSweep (64 + 1 + 200, 1.0f);
        auto output = input;

        {
            // The counter's scope opens after the engines and buffers exist, so their allocations
            // stay out. It does cover setKnob(), which must not allocate either.
            testing_support::ScopedAllocationCount allocations;
            engine->setKnob (false, 0.9f);
            process (*engine, output.data(), 65);
            process (*engine, output.data() + 65, 200);
            EXPECT_EQ (allocations.count(), 0u);
        }

        // The same samples in blocks within the prepared size, with the same ramp running.
        twin->setKnob (false, 0.9f);
        int start = 0;
        // Adds up to 265, like 65 + 200, with no block above 64. The ramp lasts 4800 samples, so
        // it is still running at the end, and a ramp that restarted or skipped at a split would
        // show.
        for (int length : { 64, 1, 64, 64, 64, 8 })
        {
            // Works in place, so input holds the twin's output afterwards and serves as the
            // expected signal.
            process (*twin, input.data() + start, length);
            start += length;
        }

        expectClose (output, input, 1.0e-6f);
    }

    TEST (ToneDialEngine, ProcessingAllocatesNothing)
    {
        const SyntheticModels models;
        auto engine = models.makeEngine();
        engine->prepare (128, 96000.0);
        auto samples = makeSweep (129, 1.0f);

        testing_support::ScopedAllocationCount allocations;
        // Goes from full to lighter and back, so both switches are counted, each with a ramped and
        // a forced knob and with a block one sample over the prepared size.
        for (bool lighter : { false, true, false })
        {
            engine->setUsePerfModel (lighter);
            engine->setKnob (false, lighter ? 0.2f : 0.8f);
            process (*engine, samples.data(), 128);
            engine->setKnob (true, 0.5f);
            process (*engine, samples.data(), 129);
        }
        EXPECT_EQ (allocations.count(), 0u);
    }

    TEST (ToneDialEngine, OutputsSilenceWithoutWeightsOrBeforePrepare)
    {
        const SyntheticModels models;

        // Prepared but without weights; the second engine is the reverse. The buffers start out as
        // a sweep, so the engine must write the zeros itself rather than leave the input
        // untouched.
        Engine neverLoaded;
        neverLoaded.prepare (64, 96000.0);
        for (float s : processed (neverLoaded, makeSweep (64, 1.0f)))
            EXPECT_EQ (s, 0.0f);

        auto neverPrepared = models.makeEngine();
        for (float s : processed (*neverPrepared, makeSweep (64, 1.0f)))
            EXPECT_EQ (s, 0.0f);
    }

    TEST (ToneDialEngine, OffsetAndOutputGainApplyAfterTheModel)
    {
        // The offset is subtracted before the gain applies. For a model output of 0.5, the row
        // with 0.1 and -6 dB gives (0.5 - 0.1) * 0.501187 = 0.2005; the other order would give
        // 0.1506. At -120 dB the tolerance accepts both true zero and a gain of 1e-6.
        const struct
        {
            float offset;
            float gainDecibels;
            float scale;
        } cases[] = { { 0.0f, 0.0f, 1.0f },
                      { 0.25f, 0.0f, 1.0f },
                      { 0.0f, 20.0f, 10.0f },
                      { 0.1f, -6.0f, 0.501187f },
                      { 0.0f, -120.0f, 0.0f } };

        const SyntheticModels models;
        const auto input = makeSweep (256, 1.0f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "offset " << c.offset << ", gain " << c.gainDecibels << " dB");

            // Both engines are new for each row, so they start from equal states and differ only
            // in offset and gain. Both settings must hold from the first sample, as no ramp is
            // allowed for.
            auto plain = models.makeEngine();
            auto adjusted = models.makeEngine();
            for (auto* e : { plain.get(), adjusted.get() })
                e->prepare (256, 96000.0);

            adjusted->setDCOffset (c.offset);
            adjusted->setOutputGainDecibels (c.gainDecibels);

            const auto reference = processed (*plain, input);
            const auto output = processed (*adjusted, input);
            for (std::size_t n = 0; n < input.size(); ++n)
                ASSERT_NEAR (output[n], (reference[n] - c.offset) * c.scale, 1.0e-5f) << n;
        }
    }
} // namespace
