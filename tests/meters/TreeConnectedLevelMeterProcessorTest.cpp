// The meter's timer is never left to run on its own here: each test calls timerCallback() itself,
// playing the 60 Hz tick by hand, so every sequence is deterministic.
#include "meters/TreeConnectedLevelMeterProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    using Meter = hv::TreeConnectedLevelMeterProcessor<2>;

    // These values belong together: three blocks of 256 are 768 samples, which last 16 ms at 48
    // kHz, the interval the 60 Hz meter is expected to use. Change one and the tests that feed a
    // whole tick of audio no longer match decayPerTick.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksPerTick = 3;           // 16 ms at 48 kHz
    constexpr double decayPerTick = 0.9231163; // exp (-16 / 200)

    const juce::Identifier leftId { "inputPeakL" };
    const juce::Identifier rightId { "inputPeakR" };

    // The size is a parameter so that a test can prepare for fewer samples than it later sends;
    // the channel count stays at 2 even when mono blocks follow.
    juce::dsp::ProcessSpec makeSpec (int maxBlockSize = blockSize)
    {
        return { sampleRate, static_cast<juce::uint32> (maxBlockSize), 2 };
    }

    /** Runs a block of constant values (one per channel) through the meter, as the processor does. */
    void processDc (Meter& meter, std::vector<float> channelValues, int numSamples)
    {
        // The list's length sets the channel count, so { 0.9f } makes a mono block and { 0.3f,
        // 0.7f } a stereo one.
        juce::AudioBuffer<float> buffer (static_cast<int> (channelValues.size()), numSamples);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), channelValues[(size_t)ch], numSamples);

        // process() alone updates getLevel(), as the bit-for-bit test relies on; setNewData()
        // comes after it so that the tick finds finished levels.
        meter.process (juce::dsp::AudioBlock<float> (buffer));
        meter.setNewData();
    }

    /** Long enough for the 1 ms attack to settle on the value. */
    void processSteady (Meter& meter, std::vector<float> channelValues)
    {
        // Twenty blocks are 5120 samples, about 107 ms at 48 kHz, so the 10 ms release from an
        // earlier, louder value has run out too.
        for (int i = 0; i < 20; ++i)
            processDc (meter, channelValues, blockSize);
    }

    // A missing property also reads as 0.0, because a void var converts to zero. Where absence
    // matters, check hasProperty() first.
    double property (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        return static_cast<double> (tree.getProperty (id));
    }

    // Adds up the changes of both properties. A ValueTree stays silent when a property is set to
    // the value and type it already has, so this counts changed values and not calls to
    // setProperty().
    struct PropertyChangeCounter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
        int changes = 0;
    };

    // Gives each test a fresh tree with both peaks already present as doubles at zero. Tests about
    // missing or preset properties build their own tree instead.
    struct MeterTest : ::testing::Test
    {
        MeterTest()
        {
            tree.setProperty (leftId, 0.0, nullptr);
            tree.setProperty (rightId, 0.0, nullptr);
        }

        juce::ValueTree tree { "GuiState" };
    };
} // namespace

//==============================================================================
struct CoefficientCase
{
    // The coefficient is what one tick multiplies a reading by: exp (-interval / decay time), with
    // the interval in whole milliseconds. At 30 Hz the interval is 33 ms, so a 200 ms decay gives
    // exp (-0.165), about 0.848.
    float rateHz;
    int expectedIntervalMs;
    float decayMs;
    double expectedCoefficient;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same
// namespace as the struct; without it a failing case would be shown as raw bytes.
void PrintTo (const CoefficientCase& c, std::ostream* os)
{
    *os << c.rateHz << " Hz, " << c.decayMs << " ms";
}

class MeterCoefficientTest : public ::testing::TestWithParam<CoefficientCase>
{
};

TEST_P (MeterCoefficientTest, IntervalAndDecayCoefficientFollowRateAndDecayTime)
{
    const auto& c = GetParam();
    Meter meter (false, c.rateHz);

    EXPECT_EQ (meter.getTimerInterval(), c.expectedIntervalMs);

    // Set after construction, so the coefficient has to be worked out again from the interval
    // already in use.
    meter.setDecayTime (c.decayMs);
    EXPECT_NEAR (meter.getDecayCoefficient(), c.expectedCoefficient, 1.0e-6);
}

// The edge rows matter most. 0.0005 ms counts as no decay and gives 1.0, while 0.001 ms is a real
// decay time and gives practically 0. At 2000 Hz the whole-number interval would be 0 and is
// raised to 1 ms. A rate of 0.5 Hz truncates to 0, so the interval is 0 and the coefficient exp
// (0) = 1.
INSTANTIATE_TEST_SUITE_P (Meter,
                          MeterCoefficientTest,
                          ::testing::Values (CoefficientCase { 60.0f, 16, 200.0f, decayPerTick },
                                             CoefficientCase {
                                                 60.9f, 16, 200.0f, decayPerTick }, // rate truncated to 60 Hz
                                             CoefficientCase { 30.0f, 33, 200.0f, std::exp (-33.0 / 200.0) },
                                             CoefficientCase { 60.0f, 16, 16.0f, std::exp (-1.0) },
                                             CoefficientCase { 60.0f, 16, 0.0f, 1.0 },
                                             CoefficientCase { 60.0f, 16, 0.0005f, 1.0 },
                                             CoefficientCase { 60.0f, 16, 0.001f, 0.0 }, // exp (-16000)
                                             CoefficientCase { 2000.0f, 1, 200.0f, std::exp (-1.0 / 200.0) },
                                             CoefficientCase { 0.5f, 0, 200.0f, 1.0 })); // timer never starts

// No setDecayTime() call here: the coefficient must be ready as soon as the meter is built.
TEST (Meter, ConstructorDerivesTheDefaultCoefficient)
{
    Meter meter (false, 60.0f);
    EXPECT_FLOAT_EQ (meter.getDecayTime(), 200.0f);
    EXPECT_NEAR (meter.getDecayCoefficient(), decayPerTick, 1.0e-6);
}

//==============================================================================
TEST_F (MeterTest, FullScaleBlockThenSilenceJumpsUpThenFallsByTheCoefficient)
{
    Meter meter (false, 60.0f);
    meter.attachToTree (tree, leftId, rightId);
    meter.prepare (makeSpec());

    juce::AudioBuffer<float> loud (2, blockSize);
    testing_support::fillSine (loud, sampleRate, 1000.0, 1.0f);

    for (int i = 0; i < blocksPerTick; ++i)
    {
        meter.process (juce::dsp::AudioBlock<float> (loud));
        meter.setNewData();
    }
    meter.timerCallback();

    const auto peak = property (tree, leftId);
    // The first tick takes the level over unchanged, with no smoothing of its own on the way up.
    // The float widens to double exactly, so the two can be compared this closely.
    EXPECT_DOUBLE_EQ (peak, meter.getLevel (0));
    EXPECT_GT (peak, 0.9); // the 1 ms attack doesn't quite reach a 1 kHz sine's crest
    EXPECT_LE (peak, 1.0);
    EXPECT_TRUE (tree.getProperty (leftId).isDouble());

    auto previous = peak;
    for (int tick = 1; tick <= 40; ++tick)
    {
        // One silent block wouldn't do. The filter's 10 ms release carries the old peak into its
        // start, and that level could exceed the decayed reading. By the third block the envelope
        // is far below it, so the coefficient alone decides the reading.
        for (int i = 0; i < blocksPerTick; ++i)
            processDc (meter, { 0.0f, 0.0f }, blockSize);

        meter.timerCallback();

        const auto reading = property (tree, leftId);
        // The ratio checks each single step; the next line checks that errors don't build up over
        // the run. After 40 ticks the reading should be exp (-3.2), about 4 % of the peak.
        EXPECT_NEAR (reading / previous, decayPerTick, 1.0e-6) << "tick " << tick;
        EXPECT_NEAR (reading, peak * std::pow (decayPerTick, tick), 1.0e-5 * peak) << "tick " << tick;
        previous = reading;
    }
}

TEST_F (MeterTest, WithoutBlocksReadingsDecayAndThenStopBeingWritten)
{
    // Set before attaching, because the meter takes its starting readings from the tree. No block
    // is processed in this test, so the decay is all that moves them.
    tree.setProperty (leftId, 0.8, nullptr);
    tree.setProperty (rightId, 0.3, nullptr);

    Meter meter (false, 60.0f);
    meter.attachToTree (tree, leftId, rightId);

    PropertyChangeCounter counter;
    tree.addListener (&counter);

    meter.timerCallback();
    // One change for each channel: 0.8 falls to about 0.7385 and 0.3 to about 0.2769.
    EXPECT_EQ (counter.changes, 2);
    EXPECT_NEAR (property (tree, leftId), 0.8 * decayPerTick, 1.0e-6);

    // From 0.8 a float reading needs some 1300 ticks to reach the point where multiplying by
    // the coefficient no longer changes it; after that the tree must stay quiet.
    auto previousLeft = property (tree, leftId);
    auto previousRight = property (tree, rightId);
    int quietTicks = 0;

    // Ends after 200 quiet ticks in a row, since a single change sets the count back to zero. The
    // limit of 20000 stops the loop if the readings never settle.
    for (int tick = 0; tick < 20000 && quietTicks < 200; ++tick)
    {
        counter.changes = 0;
        meter.timerCallback();
        quietTicks = counter.changes == 0 ? quietTicks + 1 : 0;

        const auto left = property (tree, leftId);
        const auto right = property (tree, rightId);
        ASSERT_LE (left, previousLeft);
        ASSERT_LE (right, previousRight);
        ASSERT_GE (right, 0.0);
        previousLeft = left;
        previousRight = right;
    }

    EXPECT_EQ (quietTicks, 200) << "the readings never stopped being written";
    // Rounding can end the decay just above zero: six of the smallest float steps times 0.923 is
    // 5.54, which rounds back to six. The limit accepts such a remainder as well as a true zero,
    // but not a reading that stalls at a visible level.
    EXPECT_LT (previousLeft, 1.0e-15);
    EXPECT_LT (previousRight, 1.0e-15);
    tree.removeListener (&counter);
}

//==============================================================================
struct LinkCase
{
    // Linking changes the left reading alone, to the larger of the two levels; the right one keeps
    // its own value in either mode.
    bool linked;
    float left, right;
    double expectedLeft, expectedRight;
};

void PrintTo (const LinkCase& c, std::ostream* os)
{
    *os << (c.linked ? "linked" : "unlinked") << " L " << c.left << " R " << c.right;
}

class MeterLinkTest : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P (MeterLinkTest, LinkedLeftShowsTheLouderChannel)
{
    const auto& c = GetParam();
    juce::ValueTree tree ("GuiState");
    // Other property names than in the rest of the tests, so the meter must write to the
    // identifiers it was given.
    const juce::Identifier l ("postGatePeakL"), r ("postGatePeakR");

    Meter meter (c.linked, 60.0f);
    meter.attachToTree (tree, l, r);
    meter.prepare (makeSpec());

    processSteady (meter, { c.left, c.right });
    meter.timerCallback();

    EXPECT_NEAR (property (tree, l), c.expectedLeft, 1.0e-5);
    EXPECT_NEAR (property (tree, r), c.expectedRight, 1.0e-5);
}

// The first row is the one where linking shows: the left reading rises from 0.2 to 0.5. The second
// makes sure that a louder left channel doesn't lift the right.
INSTANTIATE_TEST_SUITE_P (Meter,
                          MeterLinkTest,
                          ::testing::Values (LinkCase { true, 0.2f, 0.5f, 0.5, 0.5 },
                                             LinkCase { true, 0.5f, 0.2f, 0.5, 0.2 },
                                             LinkCase { false, 0.2f, 0.5f, 0.2, 0.5 },
                                             LinkCase { false, 0.5f, 0.2f, 0.5, 0.2 }));

//==============================================================================
class MeterHoldTest : public ::testing::TestWithParam<float>
{
};

TEST_P (MeterHoldTest, DecayTimeBelowThresholdHoldsThePeak)
{
    juce::ValueTree tree ("GuiState");
    Meter meter (false, 60.0f);
    meter.attachToTree (tree, leftId, rightId);
    meter.prepare (makeSpec());
    // Both parameter values lie below the threshold, so the coefficient becomes 1.0 and a tick
    // leaves the reading as it is.
    meter.setDecayTime (GetParam());

    processSteady (meter, { 0.6f, 0.4f });
    meter.timerCallback();
    const auto heldLeft = property (tree, leftId);
    const auto heldRight = property (tree, rightId);
    EXPECT_NEAR (heldLeft, 0.6, 1.0e-5);

    for (int tick = 0; tick < 50; ++tick)
    {
        // Every other tick gets a silent block, so the peak must hold both when new, lower data
        // arrives and when there is none.
        if (tick % 2 == 0)
            processDc (meter, { 0.0f, 0.0f }, blockSize);

        meter.timerCallback();
    }

    // Compared exactly, since multiplying by 1.0 loses nothing; even a tiny decay per tick would
    // show after 50 ticks.
    EXPECT_EQ (property (tree, leftId), heldLeft);
    EXPECT_EQ (property (tree, rightId), heldRight);

    // Holding must not block a rise: the left jumps to 0.9, while the right gets silence and stays
    // where it was.
    processSteady (meter, { 0.9f, 0.0f });
    meter.timerCallback();
    EXPECT_NEAR (property (tree, leftId), 0.9, 1.0e-5);
    EXPECT_EQ (property (tree, rightId), heldRight);
}

INSTANTIATE_TEST_SUITE_P (Meter, MeterHoldTest, ::testing::Values (0.0f, 0.0005f));

//==============================================================================
TEST_F (MeterTest, OneChannelBlockUpdatesOnlyTheLeftLevel)
{
    Meter meter (false, 60.0f);
    meter.attachToTree (tree, leftId, rightId);
    meter.prepare (makeSpec());

    processSteady (meter, { 0.3f, 0.7f });
    const auto rightBefore = meter.getLevel (1);
    ASSERT_NEAR (rightBefore, 0.7f, 1.0e-5f);

    processSteady (meter, { 0.9f });

    EXPECT_NEAR (meter.getLevel (0), 0.9f, 1.0e-5f);
    // Exact equality, because a mono block must leave the right level untouched; a level that had
    // been released or cleared would differ.
    EXPECT_EQ (meter.getLevel (1), rightBefore);

    // This is the first tick, so the 0.7 it writes can come from nowhere but the right level kept
    // from the stereo blocks.
    meter.timerCallback();
    EXPECT_NEAR (property (tree, leftId), 0.9, 1.0e-5);
    EXPECT_NEAR (property (tree, rightId), 0.7, 1.0e-5);
}

TEST_F (MeterTest, BlockLongerThanPreparedIsStillMeasured)
{
    Meter meter (false, 60.0f);
    meter.prepare (makeSpec (64));

    // The block is 64 times the prepared size. Measuring just its first 64 samples would leave the
    // 1 ms attack about 1.0e-4 short of 0.5, outside the tolerance below.
    processDc (meter, { 0.5f, 0.25f }, 4096);

    EXPECT_NEAR (meter.getLevel (0), 0.5f, 1.0e-5f);
    EXPECT_NEAR (meter.getLevel (1), 0.25f, 1.0e-5f);
}

TEST_F (MeterTest, PrepareClearsTheLevels)
{
    Meter meter (false, 60.0f);
    meter.prepare (makeSpec());
    processSteady (meter, { 0.5f, 0.5f });

    meter.prepare (makeSpec());

    EXPECT_EQ (meter.getLevel (0), 0.0f);
    EXPECT_EQ (meter.getLevel (1), 0.0f);
}

//==============================================================================
TEST (Meter, AttachTakesExistingValuesAndFollowsOutsideWrites)
{
    juce::ValueTree tree ("GuiState");
    tree.setProperty (leftId, 0.4, nullptr);
    tree.setProperty (rightId, 0.25, nullptr);

    Meter meter (false, 60.0f);
    meter.attachToTree (tree, leftId, rightId);
    meter.timerCallback();

    EXPECT_NEAR (property (tree, leftId), 0.4 * decayPerTick, 1.0e-6);
    EXPECT_NEAR (property (tree, rightId), 0.25 * decayPerTick, 1.0e-6);

    // The meter's own left reading is about 0.369 by now. The next tick must start from the
    // written 0.7 and give about 0.646.
    tree.setProperty (leftId, 0.7, nullptr);
    meter.timerCallback();

    EXPECT_NEAR (property (tree, leftId), 0.7 * decayPerTick, 1.0e-6);
}

TEST (Meter, MissingPropertiesAreWrittenAsDoublesOnTheFirstTick)
{
    juce::ValueTree tree ("GuiState");
    Meter meter (true, 60.0f);
    meter.attachToTree (tree, leftId, rightId);

    meter.timerCallback();

    // Checked before the values, because a missing property would also read as 0.0. The first tick
    // has to write even though the reading is still zero.
    ASSERT_TRUE (tree.hasProperty (leftId));
    ASSERT_TRUE (tree.hasProperty (rightId));
    EXPECT_TRUE (tree.getProperty (leftId).isDouble());
    EXPECT_TRUE (tree.getProperty (rightId).isDouble());
    EXPECT_EQ (property (tree, leftId), 0.0);
}

TEST (Meter, TicksBeforeAttachingWriteNothing)
{
    Meter meter (false, 60.0f);
    meter.prepare (makeSpec());
    processSteady (meter, { 0.5f, 0.5f });
    // With no tree attached, this tick uses up the pending data without writing it anywhere.
    meter.timerCallback();

    juce::ValueTree tree ("GuiState");
    meter.attachToTree (tree, leftId, rightId);

    // The block before attaching was consumed by the earlier tick.
    meter.timerCallback();
    EXPECT_EQ (property (tree, leftId), 0.0);
}

//==============================================================================
struct BlockShape
{
    int numChannels;
    int numSamples;
};

void PrintTo (const BlockShape& s, std::ostream* os)
{
    *os << s.numChannels << " x " << s.numSamples;
}

class MeterAllocationTest : public ::testing::TestWithParam<BlockShape>
{
};

TEST_P (MeterAllocationTest, ProcessDoesNotAllocateWithinThePreparedSize)
{
    const auto shape = GetParam();
    Meter meter (false, 60.0f);
    meter.prepare (makeSpec (512));

    // The buffer and its sine are made before the counter starts, so that their own allocations
    // aren't counted. The block is just a view, so the buffer must outlive it.
    juce::AudioBuffer<float> buffer (shape.numChannels, shape.numSamples);
    testing_support::fillSine (buffer, sampleRate, 440.0, 0.5f);
    const juce::dsp::AudioBlock<float> block (buffer);

    testing_support::ScopedAllocationCount counter;
    for (int i = 0; i < 4; ++i)
    {
        meter.process (block);
        meter.setNewData();
    }
    EXPECT_EQ (counter.count(), 0u);
}

// Covers the full prepared size, a shorter block, mono, and a single sample; all stay within the
// 512 samples prepared.
INSTANTIATE_TEST_SUITE_P (
    Meter,
    MeterAllocationTest,
    ::testing::Values (BlockShape { 2, 512 }, BlockShape { 2, 37 }, BlockShape { 1, 512 }, BlockShape { 1, 1 }));

TEST (Meter, BlockThatGrewTheBufferDoesNotAllocateAgain)
{
    Meter meter (false, 60.0f);
    meter.prepare (makeSpec (64));

    juce::AudioBuffer<float> buffer (2, 1024);
    testing_support::fillSine (buffer, sampleRate, 440.0, 0.5f);
    const juce::dsp::AudioBlock<float> block (buffer);
    // Left outside the count, since 1024 samples exceed the prepared 64 and this call may
    // allocate. Afterwards the same size, a shorter part and a single channel must all fit in what
    // is there.
    meter.process (block);

    testing_support::ScopedAllocationCount counter;
    meter.process (block);
    meter.process (block.getSubBlock (0, 300));
    meter.process (block.getSingleChannelBlock (0));
    EXPECT_EQ (counter.count(), 0u);
}

//==============================================================================
// The levels are written on the audio thread while the timer reads them on the message thread;
// a build with -fsanitize=thread reports this test if they are not atomics.
TEST (Meter, LevelsCanBeReadWhileTheAudioThreadWritesThem)
{
    juce::ValueTree tree ("GuiState");
    // Linked, so that the left reading can be checked against the right on every tick.
    Meter meter (true, 60.0f);
    meter.attachToTree (tree, leftId, rightId);
    meter.prepare (makeSpec());

    juce::AudioBuffer<float> quiet (2, blockSize), loud (2, blockSize);
    testing_support::fillSine (quiet, sampleRate, 1000.0, 0.25f);
    testing_support::fillSine (loud, sampleRate, 1000.0, 0.75f);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audioThread (
        [&]
        {
            while (!stop.load())
            {
                // Alternating amplitudes keep the levels changing. This thread alone increments
                // the counter, so its parity can't change between the load and the choice.
                auto& buffer = (blocks.load() % 2 == 0) ? quiet : loud;
                meter.process (juce::dsp::AudioBlock<float> (buffer));
                meter.setNewData();
                ++blocks;
            }
        });

    // Waits for the first block, so that the ticks below really overlap with the writing thread.
    while (blocks.load() == 0)
        std::this_thread::yield();

    int badReadings = 0;
    // Runs until there have been at least 2000 ticks and 2000 blocks, whichever takes longer.
    for (int tick = 0; tick < 2000 || blocks.load() < 2000; ++tick)
    {
        meter.timerCallback();

        const auto left = property (tree, leftId);
        const auto right = property (tree, rightId);
        // The loudest input peaks at 0.75 and a peak envelope doesn't overshoot, so 0.76 leaves a
        // small margin. Failures are counted and not asserted, because returning early would
        // destroy a thread that hasn't been joined, which ends the program.
        if (!(std::isfinite (left) && std::isfinite (right) && left >= right && left <= 0.76 && right >= 0.0))
            ++badReadings;
    }

    stop = true;
    audioThread.join();
    EXPECT_EQ (badReadings, 0);
}

//==============================================================================
struct LevelCase
{
    // Becomes part of the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    double rate;
    // Kept apart from blockChannels so that a meter prepared for stereo can be fed mono blocks.
    int preparedChannels;
    int blockChannels;
    float amplitude;
    std::vector<int> blockSizes;
};

void PrintTo (const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeterLevelTest : public ::testing::TestWithParam<LevelCase>
{
};

// The levels are what JUCE's peak BallisticsFilter (1 ms, 10 ms) and AudioBuffer::getMagnitude give.
TEST_P (MeterLevelTest, LevelsMatchThePeakFilterBitForBit)
{
    const auto& c = GetParam();
    Meter meter (false, 60.0f);
    meter.prepare ({ c.rate, 4096, (juce::uint32)c.preparedChannels });

    juce::dsp::BallisticsFilter<float> reference;
    reference.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    reference.prepare ({ c.rate, 4096, (juce::uint32)c.preparedChannels });
    reference.setAttackTime (1.0f);
    reference.setReleaseTime (10.0f);
    reference.reset();

    // A fixed seed, so a mismatch comes back at the same block on every run.
    juce::Random random (5);
    juce::AudioBuffer<float> envelope (c.blockChannels, 4096);

    for (int b = 0; b < 200; ++b)
    {
        // The sizes are used in rotation: with { 37, 1, 300 }, block 4 takes index 1 and has a
        // single sample.
        const auto n = c.blockSizes[(size_t)b % c.blockSizes.size()];
        juce::AudioBuffer<float> input (c.blockChannels, n);
        // Bursts and gaps, so the envelope both rises and decays through the snap to zero.
        const auto gain = (b / 20) % 2 == 0 ? c.amplitude : 0.0f;
        // Maps nextFloat()'s range of 0 to 1 onto -1 to 1 before the gain, so both signs occur.
        for (int ch = 0; ch < c.blockChannels; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, gain * (2.0f * random.nextFloat() - 1.0f));

        const juce::dsp::AudioBlock<float> block (input);
        meter.process (block);

        auto out = juce::dsp::AudioBlock<float> (envelope).getSubBlock (0, (size_t)n);
        // Both filters carry their state from block to block, so the reference must get the same
        // blocks in the same order. It writes to a separate buffer and leaves the input as it was.
        reference.process (juce::dsp::ProcessContextNonReplacing<float> (block, out));

        // Looks at the first n samples alone, as the envelope buffer still holds older output
        // beyond them. It stops at the first mismatch, since a state that has drifted would affect
        // the blocks after it.
        for (int ch = 0; ch < c.blockChannels; ++ch)
            ASSERT_EQ (meter.getLevel (ch), envelope.getMagnitude (ch, 0, n)) << "block " << b << ", channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Meter,
                          MeterLevelTest,
                          ::testing::Values (LevelCase { "stereo", 48000.0, 2, 2, 0.9f, { 128 } },
                                             LevelCase {
                                                 "monoBlockOfStereoMeter", 44100.0, 2, 1, 0.5f, { 37, 1, 300 } },
                                             LevelCase { "quiet96k", 96000.0, 2, 2, 1.0e-6f, { 64, 513 } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
