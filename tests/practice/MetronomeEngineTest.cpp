// The metronome engine: tick schedule, beats and accents, speed trainer, tap tempo, gain and sounds,
// driven block by block as the standalone processor drives it.
#include "MetronomeTestSupport.h"
#include "diagnostics/AudioThreadLog.h"
#include "resources/BinaryData.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace metronome_testing;

namespace
{
    // Ticks per quarter note, indexed by the engine's note value: 0 quarters, 1 eighths, 2
    // sixteenths, 3 triplets. The triplets' 3 comes last because the index follows the engine's
    // cycling order, not the size of the factor.
    constexpr float multipliers[] = { 1.0f, 2.0f, 4.0f, 3.0f };

    // Steps through cycleNoteValue until the engine reports the wanted value, so the starting
    // value does not matter. A number the engine never reports would keep this loop running for
    // good.
    void setNoteValue (MetronomeEngine& engine, int noteValue)
    {
        while (engine.getNoteValue() != noteValue)
            engine.cycleNoteValue();
    }

    /** Where the ticks must fall: the first on the first block's last sample, then the whole
        interval, one sample more whenever the summed fractions pass 1. */
    std::vector<int> expectedTicks (double rate, int bpm, int noteValue, int blockSize, int count)
    {
        // The tempo is multiplied in float and divided in double. At 130 bpm quarters and 44100 Hz
        // that gives 20353.846, split below into 20353 whole samples and a fraction of about
        // 0.846.
        const double interval = 60.0 / (double)((float)bpm * multipliers[noteValue]) * rate;
        const int whole = (int)interval;
        const auto fraction = (float)(interval - whole);
        std::vector<int> ticks { blockSize - 1 };
        // The carry starts with one fraction already in it, as if an interval had led up to the
        // first tick. At 130 bpm the second tick therefore sees 0.846 + 0.846 = 1.692 and lands
        // 20354 samples on; starting from 0 would put it one sample too early.
        float carried = fraction;
        while ((int)ticks.size() < count)
        {
            carried += fraction;
            int next = ticks.back() + whole;
            // Strictly more than 1: a sum of exactly 1 stays in the carry and gives its sample at
            // a later tick. Subtracting 1 instead of clearing keeps the remainder, 0.692 in the
            // example, so the rounding does not add up over many ticks.
            if (carried > 1.0f)
            {
                ++next;
                carried -= 1.0f;
            }
            ticks.push_back (next);
        }
        return ticks;
    }

    // One tempo and block size to render. The fields set up the engine and also feed
    // expectedTicks, apart from exactInterval, which is written by hand to check the result
    // without that helper.
    struct ScheduleCase
    {
        // Becomes the last part of the test's name, so it must be unique within the table and hold
        // only letters, digits and underscores.
        const char* name;
        double rate;
        int bpm;
        int noteValue;
        int blockSize;
        // How many ticks are compared. From 101 on, the test also checks the average spacing.
        int ticks;
        // Samples between ticks with their fraction. A whole number here means that no spacing may
        // be a sample longer.
        double exactInterval;
    };

    // Empty on purpose: it only gives the parameterised test a suite name and its parameter type.
    class MetronomeSchedule : public ::testing::TestWithParam<ScheduleCase>
    {
    };

    // The tempos cover both kinds of interval. 120 bpm at 48000 Hz gives exactly 24000 samples and
    // never carries; 130 bpm at 44100 Hz leaves 0.846 and carries at most ticks. The 101 ticks of
    // one row give 100 intervals to average.
    const ScheduleCase scheduleCases[] = {
        { "Quarters120At48k", 48000.0, 120, 0, 512, 20, 24000.0 },
        { "Quarters70At44k", 44100.0, 70, 0, 512, 20, 37800.0 },
        { "Quarters130At44k", 44100.0, 130, 0, 512, 101, 20353.846 },
        // A one-sample block ends right after every tick: each carried sample lands on the first
        // sample of the next block.
        { "Quarters130InOneSampleBlocks", 44100.0, 130, 0, 1, 12, 20353.846 },
        { "Eighths130At44kOddBlocks", 44100.0, 130, 1, 333, 40, 10176.923 },
        // Shorter than the block: several ticks per block, each at its own offset.
        { "Sixteenths300In4096Blocks", 44100.0, 300, 2, 4096, 100, 2205.0 },
        { "Triplets300At48kIn4096Blocks", 48000.0, 300, 3, 4096, 100, 3200.0 },
    };
} // namespace

TEST_P (MetronomeSchedule, TicksFallWhereTheIntervalPutsThem)
{
    const auto& c = GetParam();
    const auto sounds = impulseSounds();
    MetronomeEngine engine (sounds.table());
    engine.setSampleRate (c.rate);
    engine.setBpm (c.bpm);
    setNoteValue (engine, c.noteValue);
    engine.start();

    const auto expected = expectedTicks (c.rate, c.bpm, c.noteValue, c.blockSize, c.ticks);
    BlockLoop loop { engine, c.blockSize };
    // Just enough blocks to hold the last expected tick. With 20 ticks 24000 apart in 512-sample
    // blocks it falls on 511 + 19 * 24000 = 456511, which is in block 891, so 892 blocks are run.
    loop.run (expected.back() / c.blockSize + 1);

    auto found = onsets (loop.output, 8);
    ASSERT_GE (found.size(), expected.size());
    found.resize (expected.size()); // the last block may hold more
    EXPECT_EQ (found, expected);

    // Each spacing is also checked against the hand-written interval: 20353 or 20354 for
    // 20353.846, but only 24000 for 24000.0. This holds even if expectedTicks and the engine
    // shared the same mistake.
    const int whole = (int)c.exactInterval;
    for (size_t i = 1; i < found.size(); ++i)
    {
        const int spacing = found[i] - found[i - 1];
        EXPECT_TRUE (spacing == whole || (spacing == whole + 1 && c.exactInterval > whole)) << "tick " << i;
    }

    // Rounding moves the distance from first to last tick by less than one sample, so over 100
    // intervals the mean is off by less than 0.01. With fewer ticks the tolerance of 0.02 would be
    // too tight for this argument.
    if (c.ticks >= 101)
    {
        const double mean = (double)(found.back() - found.front()) / (double)(found.size() - 1);
        EXPECT_NEAR (mean, c.exactInterval, 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P (Metronome,
                          MetronomeSchedule,
                          ::testing::ValuesIn (scheduleCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (MetronomeEngine, FirstTickPlaysTheAccentOnTheLastSampleOfTheFirstBlock)
{
    const auto accent = decodeResource (BinaryData::Metronome1_accent_wav, BinaryData::Metronome1_accent_wavSize);
    ASSERT_EQ (accent.size(), 9974u);
    // The onset is found as the first sample that is not zero. An accent beginning with a zero
    // would seem to start late and the position check below would fail for the wrong reason.
    ASSERT_NE (accent[0], 0.0f);

    for (const int blockSize : { 512, 64, 4096 })
    {
        // A new engine for each block size, so each run has a first tick of its own. Built without
        // a table, it plays the sounds it brings along, which are compared with the decoded
        // resource.
        MetronomeEngine engine;
        engine.setBpm (120);
        engine.start();
        BlockLoop loop { engine, blockSize };
        // Three blocks hold one tick at the most: even 3 * 4096 = 12288 samples end before the
        // second tick at 120 bpm, 22050 samples after the first. The second block can thus be
        // compared with the accent alone, shifted by the one sample already played.
        loop.run (3);

        const auto found = onsets (loop.output, 64);
        ASSERT_FALSE (found.empty()) << blockSize;
        EXPECT_EQ (found[0], blockSize - 1);
        EXPECT_FLOAT_EQ (loop.output[(size_t)blockSize - 1], accent[0]);
        // The accent goes on into the following blocks as written.
        for (int i = 0; i < blockSize; ++i)
            ASSERT_FLOAT_EQ (loop.output[(size_t)(blockSize + i)], accent[(size_t)(i + 1)]) << blockSize;
        // An accented beat raises the accent flag in place of the click flag, not in addition to
        // it.
        EXPECT_TRUE (engine.pollAccentClick());
        EXPECT_FALSE (engine.pollClick());
    }
}

TEST (MetronomeEngine, ARestartPlacesTheFirstTickAgainOnTheBlockEnd)
{
    const auto sounds = impulseSounds();
    MetronomeEngine engine (sounds.table());
    engine.setBpm (130);
    engine.start();
    // At 130 bpm the first two ticks fall on 511 and 20865, the latter in block 40. The stop
    // before block 50 thus comes after both.
    BlockLoop loop { engine, 512 };
    // Stop after the second tick, halfway to the third; start again two blocks later.
    loop.run (60,
              [&] (int block)
              {
                  if (block == 50)
                      engine.stop();
                  if (block == 52)
                      engine.start();
              });

    const auto found = onsets (loop.output, 8);
    // Without the restart the third tick would fall on 511 + 2 * 20354 = 41219, past the 60 * 512
    // = 30720 samples rendered. A third onset can therefore only come from the restart.
    ASSERT_GE (found.size(), 3u);
    EXPECT_EQ (found[0], 511);
    EXPECT_EQ (found[1], 511 + 20354); // the second fraction carries one sample
    EXPECT_EQ (found[2], 52 * 512 + 511);
    // Bar position restarted too: the restart plays the accent.
    EXPECT_FLOAT_EQ (loop.output[(size_t)found[2]], loop.output[(size_t)found[0]]);
}

namespace
{
    // Where the engine is stopped, and which sound is then still playing.
    struct RestartCase
    {
        const char* name;
        int stopBlock;  // the engine stops before this block
        bool accentCut; // the sound cut by the stop: the accent, else the click
    };

    class MetronomeRestart : public ::testing::TestWithParam<RestartCase>
    {
    };

    // At 120 bpm in 512-sample blocks the accent starts at 511 and the first click 22050 later, at
    // 22561 (block 44). Each sound lasts 9974 samples, so a stop a few blocks after either cuts it.
    const RestartCase restartCases[] = {
        { "StoppedDuringTheAccent", 5, true },
        { "StoppedDuringAClick", 47, false },
    };
} // namespace

TEST_P (MetronomeRestart, NothingSoundsBeforeTheFirstTick)
{
    const auto& c = GetParam();
    const auto accent = decodeResource (BinaryData::Metronome1_accent_wav, BinaryData::Metronome1_accent_wavSize);
    const auto click = decodeResource (BinaryData::Metronome1_click_wav, BinaryData::Metronome1_click_wavSize);
    // The positions and limits below are worked out from this length; another sound file would
    // need new stop blocks.
    ASSERT_EQ (accent.size(), 9974u);

    MetronomeEngine engine;
    engine.setBpm (120);
    engine.start();
    BlockLoop loop { engine, 512 };
    // Three silent blocks lie between stop and restart, enough to show a tail that goes on playing
    // while the engine is stopped.
    const int restartBlock = c.stopBlock + 3;
    // Four blocks from the restart on: its first tick falls on sample 511 of them, and the 1536
    // samples compared after that end at 2047 of the 2048 rendered.
    loop.run (restartBlock + 4,
              [&] (int block)
              {
                  if (block == c.stopBlock)
                      engine.stop();
                  if (block == restartBlock)
                      engine.start();
              });

    // The block before the stop was still sounding the cut sound.
    const int cutStart = c.accentCut ? 511 : 511 + 22050;
    const auto& cut = c.accentCut ? accent : click;
    // The last sample before the stop. For the accent it is 5 * 512 - 1 = 2559, that is 2048
    // samples into the sound; for the click it is 24063, or 1502 samples in.
    const int lastPlayed = c.stopBlock * 512 - 1;
    // More than a block of the sound must still be to come at the stop. Otherwise the silence
    // checked below could be the sound's own end and would say nothing about the cut.
    ASSERT_LT (lastPlayed - cutStart, 9974 - 512);
    ASSERT_FLOAT_EQ (loop.output[(size_t)lastPlayed], cut[(size_t)(lastPlayed - cutStart)]);
    // The cut sound must be audible right up to the stop, or the silence after it would prove
    // nothing.
    ASSERT_NE (loop.output[(size_t)lastPlayed], 0.0f);

    // Silence while stopped and up to the first tick of the restart; then the accent, as written.
    for (int i = c.stopBlock * 512; i < restartBlock * 512 + 511; ++i)
        ASSERT_EQ (loop.output[(size_t)i], 0.0f) << "sample " << i - restartBlock * 512 << " of the restart block";
    // Compared from the accent's first sample, so a restart that resumed the cut sound or mixed
    // its rest into the accent would fail here.
    for (int j = 0; j < 3 * 512; ++j)
        ASSERT_FLOAT_EQ (loop.output[(size_t)(restartBlock * 512 + 511 + j)], accent[(size_t)j]) << j;
}

INSTANTIATE_TEST_SUITE_P (Metronome,
                          MetronomeRestart,
                          ::testing::ValuesIn (restartCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
    // A tempo at which the sound is either longer or shorter than the time between two ticks.
    struct SoundingCase
    {
        const char* name;
        double rate;
        int bpm;
        int noteValue;
        int blockSize;
    };

    class MetronomeSounding : public ::testing::TestWithParam<SoundingCase>
    {
    };

    // The sounds last 9974 samples. Sixteenths at 300 bpm come every 2205 and quarters every 8820,
    // so both cut the sound; quarters at 120 bpm come every 22050 and leave 12076 samples of
    // silence.
    const SoundingCase soundingCases[] = {
        // Each click is longer than the interval: it plays until the next tick, then is cut.
        { "Sixteenths300In4096Blocks", 44100.0, 300, 2, 4096 },
        { "Quarters300In512Blocks", 44100.0, 300, 0, 512 },
        // Each click ends long before the next tick.
        { "Quarters120In512Blocks", 44100.0, 120, 0, 512 },
    };
} // namespace

TEST_P (MetronomeSounding, EachTickSoundsUntilTheNextOne)
{
    const auto& c = GetParam();
    const auto click = decodeResource (BinaryData::Metronome1_click_wav, BinaryData::Metronome1_click_wavSize);
    const auto accent = decodeResource (BinaryData::Metronome1_accent_wav, BinaryData::Metronome1_accent_wavSize);
    ASSERT_EQ (click.size(), 9974u);

    MetronomeEngine engine;
    engine.setSampleRate (c.rate);
    engine.setBpm (c.bpm);
    setNoteValue (engine, c.noteValue);
    engine.start();

    // 24 ticks reach into a second bar even for sixteenths, which take 16 ticks a bar, so the
    // accent is checked when it returns as well as at the start.
    const auto ticks = expectedTicks (c.rate, c.bpm, c.noteValue, c.blockSize, 24);
    BlockLoop loop { engine, c.blockSize };
    loop.run (ticks.back() / c.blockSize + 1);

    // A bar has four beats here. Quarters make 4 ticks of it and sixteenths 16, so in the
    // sixteenths case the accent is expected at ticks 0 and 16.
    const int ticksPerBar = 4 * (c.noteValue == 2 ? 4 : c.noteValue == 0 ? 1 : 2);
    // Stops one tick short of the end, because a tick's samples are checked up to the next one and
    // the last has no next one in the list.
    for (size_t k = 0; k + 1 < ticks.size(); ++k)
    {
        const auto& sound = (k % (size_t)ticksPerBar == 0) ? accent : click;
        for (int i = ticks[k]; i < ticks[k + 1]; ++i)
        {
            const int j = i - ticks[k];
            // Past the end of the sound the output must be exactly silent. When the next tick
            // comes first, the inner loop ends before that and the rest of the sound must not show
            // up: the next pass expects the new sound alone.
            const float expected = j < (int)sound.size() ? sound[(size_t)j] : 0.0f;
            ASSERT_FLOAT_EQ (loop.output[(size_t)i], expected) << "tick " << k << " sample " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Metronome,
                          MetronomeSounding,
                          ::testing::ValuesIn (soundingCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
    /** Per tick: the dot it played, its level (which sound) and the beat flags raised. */
    struct Tick
    {
        int dot;
        float level;
        bool click;
        bool accent;
    };

    /** Renders in blocks that hold at most one tick and reads each tick's dot and flags right after
        its block. `beforeBlock` may change the engine between blocks. */
    std::vector<Tick> recordTicks (MetronomeEngine& engine,
                                   int numBlocks,
                                   const std::function<void (int block, int ticksSoFar)>& beforeBlock = {})
    {
        std::vector<Tick> ticks;
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < numBlocks; ++b)
        {
            // Called before the block is rendered, with the ticks recorded up to then. A change
            // made when the count is 3 thus acts before the fourth tick.
            if (beforeBlock)
                beforeBlock (b, (int)ticks.size());
            // Starts from silence, so that a level found below was rendered by this block. A sound
            // reaching over into the next block would be recorded as another tick, which is why
            // the callers use impulse sounds.
            buffer.clear();
            engine.process (buffer);
            for (int i = 0; i < 512; ++i)
            {
                const float level = buffer.getSample (0, i);
                if (level != 0.0f)
                {
                    // Reading the flags also lowers them, so they are read here, while they can
                    // belong only to this tick. The initialiser list is evaluated from left to
                    // right, and the search ends at the first level because the block holds no
                    // second tick.
                    ticks.push_back ({ engine.getLastDot(), level, engine.pollClick(), engine.pollAccentClick() });
                    break;
                }
            }
        }
        return ticks;
    }
} // namespace

TEST (MetronomeEngine, DotZeroPlaysTheAccentAndRaisesTheAccentFlag)
{
    const auto sounds = impulseSounds();
    MetronomeEngine engine (sounds.table());
    engine.setBpm (300); // 8820 samples: one tick per 512-sample block at most
    engine.start();
    // 8 * 8820 / 512 + 1 is 138 blocks, or 70656 samples. The eighth tick falls on 511 + 7 * 8820
    // = 62251 and a ninth would fall on 71071.
    const auto ticks = recordTicks (engine, 8 * 8820 / 512 + 1);
    ASSERT_GE (ticks.size(), 8u);

    for (size_t k = 0; k < 8; ++k)
    {
        const bool first = k % 4 == 0;
        EXPECT_EQ (ticks[k].dot, (int)k % 4);
        // In the impulse sounds the first accent has level 0.2 and the first click 0.1, so the
        // level tells which of the two was played, apart from the flags.
        EXPECT_NEAR (ticks[k].level, first ? 0.2f : 0.1f, 1e-3f) << k;
        EXPECT_EQ (ticks[k].accent, first) << k;
        EXPECT_EQ (ticks[k].click, !first) << k;
    }
}

TEST (MetronomeEngine, EighthsGiveTwoTicksPerBeatAndNeverAccentASubdivision)
{
    const auto sounds = impulseSounds();
    MetronomeEngine engine (sounds.table());
    engine.setBpm (150); // eighths 8820 apart
    engine.cycleNoteValue();
    // Starts at 1 because beat 0 is accented from the beginning: toggling it as well would take
    // its accent away.
    for (int d = 1; d < 4; ++d)
        engine.toggleAccent (d); // every beat accented: subdivisions must still click

    engine.start();
    const auto ticks = recordTicks (engine, 16 * 8820 / 512 + 1);
    ASSERT_GE (ticks.size(), 16u);

    // A subdivision reports the dot the next beat plays.
    const int dots[] = { 0, 1, 1, 2, 2, 3, 3, 0 };
    // Counts the ticks that raised either flag. Subdivisions raise none, so eight eighths must
    // give four beats, which is what a display following the flags would show.
    int beatEvents = 0;
    for (size_t k = 0; k < 8; ++k)
    {
        const bool beat = k % 2 == 0;
        EXPECT_EQ (ticks[k].dot, dots[k]) << k;
        EXPECT_NEAR (ticks[k].level, beat ? 0.2f : 0.1f, 1e-3f) << k;
        EXPECT_EQ (ticks[k].accent, beat) << k;
        EXPECT_FALSE (ticks[k].click) << k;
        beatEvents += ticks[k].accent || ticks[k].click ? 1 : 0;
    }
    EXPECT_EQ (beatEvents, 4);
    EXPECT_EQ (ticks[8].dot, 0); // the next bar
}

TEST (MetronomeEngine, BeatsLoweredBelowTheDotPlayTheOldDotThenWrap)
{
    const auto sounds = impulseSounds();
    MetronomeEngine engine (sounds.table());
    engine.setBpm (300);
    engine.start();
    // The change is asked for from the third tick until the fourth, with dots 0, 1 and 2 already
    // played.
    const auto ticks = recordTicks (engine,
                                    7 * 8820 / 512 + 1,
                                    [&] (int, int ticksSoFar)
                                    {
                                        if (ticksSoFar == 3)
                                            engine.setNumBeats (3);
                                    });
    ASSERT_GE (ticks.size(), 7u);
    // The fourth tick still plays dot 3, which no longer exists in a bar of three. The new length
    // takes hold at the wrap after it: 0, 1, 2.
    const int dots[] = { 0, 1, 2, 3, 0, 1, 2 };
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ (ticks[k].dot, dots[k]) << k;
    EXPECT_EQ (engine.getNumBeats(), 3);
}

TEST (MetronomeEngine, BeatsAreClampedToTwoToThirteen)
{
    MetronomeEngine engine (impulseSounds().table());
    // Values below the range, on its upper end, above it and inside it, all set on one engine so
    // that an earlier value cannot pass for a later one unnoticed.
    const std::pair<int, int> cases[] = { { 1, 2 }, { 0, 2 }, { 13, 13 }, { 20, 13 }, { 7, 7 } };
    for (const auto& [requested, expected] : cases)
    {
        engine.setNumBeats (requested);
        EXPECT_EQ (engine.getNumBeats(), expected) << requested;
    }
}

namespace
{
    // One trainer setting: the starting tempo, the step in bpm and the number of bars between
    // steps.
    struct TrainerCase
    {
        const char* name;
        int bpm;
        int jump;
        int interval;
        // Its length also decides how long the test renders. The first entry is the tempo after
        // the very first tick, before any bar is complete.
        std::vector<int> bpmAfterTick; // the requested tempo right after each tick's block
    };

    class MetronomeTrainer : public ::testing::TestWithParam<TrainerCase>
    {
    };

    // With four beats a bar, ticks 0 to 3 are the first bar and tick 4 opens the second, where an
    // interval of 1 steps from 120 to 130. An interval of 2 waits for tick 8. From 295 a jump of
    // 10 would reach 305 and stops at 300.
    const TrainerCase trainerCases[] = {
        { "RaisesByTheJumpAtTheFirstBeatOfTheNextBar", 120, 10, 1, { 120, 120, 120, 120, 130, 130, 130, 130, 140 } },
        { "EveryOtherBar", 120, 5, 2, { 120, 120, 120, 120, 120, 120, 120, 120, 125 } },
        { "NeverPastThreeHundred", 295, 10, 1, { 295, 295, 295, 295, 300, 300, 300, 300, 300 } },
    };
} // namespace

TEST_P (MetronomeTrainer, StepsTheTempo)
{
    const auto& c = GetParam();
    MetronomeEngine engine (impulseSounds().table());
    engine.setBpm (c.bpm);
    engine.setTrainerJump (c.jump);
    engine.setTrainerInterval (c.interval);
    engine.setTrainerOn (true);
    engine.start();

    std::vector<int> bpmAfterTick;
    int steps = 0;
    juce::AudioBuffer<float> buffer (2, 512);
    // The loop normally ends when enough ticks are gathered, after about 350 blocks at 120 bpm.
    // The limit of 4000 blocks lets a silent engine fail the comparison instead of hanging the
    // test.
    for (int b = 0; b < 4000 && bpmAfterTick.size() < c.bpmAfterTick.size(); ++b)
    {
        buffer.clear();
        engine.process (buffer);
        // A block with any sound in it counts as one tick. This holds because impulse sounds end
        // within their block and even 300 bpm keeps the ticks 8820 samples apart.
        if (buffer.getMagnitude (0, 0, 512) > 0.0f)
            bpmAfterTick.push_back (engine.getBpm());
        // Read after every block, so that two steps cannot merge into one flag. The first case has
        // two steps and the second has one, hence the check for at least one.
        steps += engine.pollBpmChanged() ? 1 : 0;
    }
    EXPECT_EQ (bpmAfterTick, c.bpmAfterTick);
    EXPECT_GE (steps, 1);
}

INSTANTIATE_TEST_SUITE_P (Metronome,
                          MetronomeTrainer,
                          ::testing::ValuesIn (trainerCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (MetronomeEngine, TrainerStepsAtTheNextTickWhenTheIntervalDropsBelowTheBarsCounted)
{
    MetronomeEngine engine (impulseSounds().table());
    engine.setBpm (120);
    engine.setTrainerJump (10);
    engine.setTrainerInterval (4);
    engine.setTrainerOn (true);
    engine.start();

    // Two bars counted when the ninth tick (the third bar's first beat) has played.
    std::vector<int> bpmAfterTick;
    juce::AudioBuffer<float> buffer (2, 512);
    // Eleven ticks: the tenth shows the step and the eleventh that it is not repeated, as it would
    // be if the bars counted were not used up by it.
    for (int b = 0; b < 4000 && bpmAfterTick.size() < 11; ++b)
    {
        // True for every block between the ninth and the tenth tick; setting the same interval
        // again changes nothing.
        if (bpmAfterTick.size() == 9)
            engine.setTrainerInterval (1);
        buffer.clear();
        engine.process (buffer);
        if (buffer.getMagnitude (0, 0, 512) > 0.0f)
            bpmAfterTick.push_back (engine.getBpm());
    }
    // The step comes at the tenth tick, the second beat of the third bar. Waiting for the next
    // first beat would have held 120 bpm until the thirteenth.
    const std::vector<int> expected { 120, 120, 120, 120, 120, 120, 120, 120, 120, 130, 130 };
    EXPECT_EQ (bpmAfterTick, expected);
}

namespace
{
    // A series of taps and the tempo they must give. The first tap is at sample 0, so there is one
    // tap more than there are gaps, and no gaps means a single tap.
    struct TapCase
    {
        const char* name;
        std::vector<int> gaps; // samples between successive taps
        // A range, since taps are timed in whole 512-sample blocks. A gap of 22050 samples is
        // 43.07 blocks and is measured as 43 or 44 of them: 22016 samples give 120 bpm and 22528
        // give 117.
        int lowest;
        int highest; // tempo after the last tap; 0 and 0: no tempo was set
    };

    class MetronomeTapTempo : public ::testing::TestWithParam<TapCase>
    {
    };

    // The slow gap of 66150 shows how many intervals count. Among five it makes the average 154350
    // / 5 = 30870 samples, about 85 bpm; as the oldest of six it is gone. A gap of 4410 would be
    // 600 bpm and is held to 300.
    const TapCase tapCases[] = {
        { "TwoTapsHalfASecondApart", { 22050 }, 117, 120 },
        { "OneTapSetsNothing", {}, 0, 0 },
        { "SixTapsAverageTheirFiveIntervals", { 22050, 22050, 22050, 22050, 22050 }, 117, 120 },
        // The slow first interval has dropped out of the average by the seventh tap.
        { "OnlyTheLastFiveIntervalsCount", { 66150, 22050, 22050, 22050, 22050, 22050 }, 117, 120 },
        { "SixTapsWithASlowFirstIntervalStillCountIt", { 66150, 22050, 22050, 22050, 22050 }, 84, 86 },
        // A pause longer than 2 s counts as 2 s, and 30 bpm is raised to 40.
        { "APauseCountsAsTwoSecondsAndClampsToForty", { 132300 }, 40, 40 },
        { "FastTapsClampToThreeHundred", { 4410 }, 300, 300 },
    };
} // namespace

TEST_P (MetronomeTapTempo, MeasuresTheTempoInWholeBlocks)
{
    const auto& c = GetParam();
    MetronomeEngine engine (impulseSounds().table());
    // A tempo that none of the measuring cases can give, so an engine that ignored the taps would
    // fail their ranges.
    engine.setBpm (60);

    std::vector<long> tapTimes { 0 };
    for (const int gap : c.gaps)
        tapTimes.push_back (tapTimes.back() + gap);

    size_t nextTap = 0;
    int changes = 0;
    BlockLoop loop { engine, 512 };
    // Leaves room for the last tap to be taken up. With one gap of 22050 samples 46 blocks are
    // run, and the tap comes before block 44, the first to start at or after its time.
    loop.run ((int)(tapTimes.back() / 512) + 3,
              [&] (int block)
              {
                  // A tap is held back until a block starts at or after its time, as a tap made
                  // between two blocks would be. The index is tested first, since the list is used
                  // up before the loop ends.
                  while (nextTap < tapTimes.size() && tapTimes[nextTap] <= (long)block * 512)
                  {
                      engine.tap();
                      ++nextTap;
                  }
                  changes += engine.pollBpmChanged() ? 1 : 0;
              });
    // The callback runs before its block is rendered, so a change made by the last block would
    // otherwise be missed.
    changes += engine.pollBpmChanged() ? 1 : 0;

    EXPECT_TRUE (engine.isTapTempoActive());
    // Both limits are 0 for the single tap: tap tempo is then active, but with no interval to
    // measure the old tempo stays and no change is reported.
    if (c.highest == 0)
    {
        EXPECT_EQ (engine.getBpm(), 60);
        EXPECT_EQ (changes, 0);
        return;
    }
    EXPECT_GE (engine.getBpm(), c.lowest);
    EXPECT_LE (engine.getBpm(), c.highest);
    // Each tap after the first reports one change, even where the tempo comes out the same as
    // before.
    EXPECT_EQ (changes, (int)c.gaps.size());
}

INSTANTIATE_TEST_SUITE_P (Metronome,
                          MetronomeTapTempo,
                          ::testing::ValuesIn (tapCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (MetronomeEngine, ResettingTapTempoStartsANewAverage)
{
    MetronomeEngine engine (impulseSounds().table());
    BlockLoop loop { engine, 512 };
    // Three quick taps (about 300 bpm), a reset, then two taps a second apart.
    const std::map<int, int> taps { { 0, 1 }, { 17, 1 }, { 34, 1 }, { 100, 0 }, { 110, 1 }, { 196, 1 } };
    loop.run (200,
              [&] (int block)
              {
                  const auto it = taps.find (block);
                  if (it == taps.end())
                      return;
                  // A 0 in the map stands for the reset. The tap at block 110 then counts as a
                  // first one, leaving a single interval of 86 blocks, 60 bpm. Had the two
                  // 17-block intervals stayed in the average, it would be 40 blocks, about 129
                  // bpm.
                  if (it->second == 0)
                      engine.resetTapTempo();
                  else
                      engine.tap();
              });
    // 86 blocks of 512 samples: 44032 samples, the average of one interval only.
    EXPECT_EQ (engine.getBpm(), (int)(44100.0 * 60.0 / (86.0 * 512.0)));
}

TEST (MetronomeEngine, TapTempoWorksWhileStopped)
{
    MetronomeEngine engine (impulseSounds().table());
    BlockLoop loop { engine, 512 };
    loop.run (60,
              [&] (int block)
              {
                  // 43 blocks are 22016 samples, which gives 120.18 and is cut to 120 bpm. The
                  // engine is never started here, so the measurement cannot depend on ticks being
                  // played.
                  if (block == 0 || block == 43)
                      engine.tap();
              });
    EXPECT_FALSE (engine.isPlaying());
    EXPECT_EQ (engine.getBpm(), (int)(44100.0 * 60.0 / (43.0 * 512.0)));
    // The flag is raised once for the change, and reading it lowers it: the second read finds
    // nothing new.
    EXPECT_TRUE (engine.pollBpmChanged());
    EXPECT_FALSE (engine.pollBpmChanged());
}

TEST (MetronomeEngine, SetBpmClampsToFortyToThreeHundred)
{
    MetronomeEngine engine (impulseSounds().table());
    const std::pair<int, int> cases[] = {
        { 0, 40 }, { -5, 40 }, { 1000, 300 }, { 39, 40 }, { 301, 300 }, { 120, 120 }
    };
    for (const auto& [requested, expected] : cases)
    {
        engine.setBpm (requested);
        EXPECT_EQ (engine.getBpm(), expected) << requested;
    }

    // A tempo of 0 never reaches the interval: 40 bpm ticks 66150 samples apart.
    engine.setBpm (0);
    engine.start();
    BlockLoop loop { engine, 512 };
    // 131 blocks, or 67072 samples: enough for the second tick on 511 + 66150 = 66661 and far too
    // few for a third.
    loop.run (66150 / 512 + 2);
    const auto found = onsets (loop.output, 8);
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[1] - found[0], 66150);
}

TEST (MetronomeEngine, ARateOfZeroOrBelowIsIgnored)
{
    const auto sounds = impulseSounds();
    MetronomeEngine engine (sounds.table());
    engine.setSampleRate (48000.0);
    {
        // The capture ends with this scope, before the rendering below.
        testing_support::ScopedLogCapture log;
        engine.setSampleRate (0.0);
        engine.setSampleRate (-44100.0);
        int ignoredLines = 0;
        for (const auto& line : log.lines())
            ignoredLines += line.startsWith ("metronome - ") && line.contains ("ignored") ? 1 : 0;
        EXPECT_EQ (ignoredLines, 2);
    }
    // The rate set before must survive both bad values; a zero would make the tick interval zero
    // as well.
    EXPECT_EQ (engine.getSampleRate(), 48000.0);

    engine.setBpm (120);
    engine.start();
    BlockLoop loop { engine, 512 };
    // 48 blocks are 24576 samples and the second tick falls on 24511. At 44100 Hz the distance
    // would be 22050, so the spacing below shows which rate the ticks really use.
    loop.run (24000 / 512 + 2);
    const auto found = onsets (loop.output, 8);
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[1] - found[0], 24000);
}

TEST (MetronomeEngine, SoundsFollowTheHostRate)
{
    const auto click = decodeResource (BinaryData::Metronome2_click_wav, BinaryData::Metronome2_click_wavSize);
    // The last sample that is not zero, and not the file's length: trailing zeros cannot be seen
    // in the output either.
    int lastAt44k = 0;
    float peakAt44k = 0.0f;
    for (int i = 0; i < (int)click.size(); ++i)
        if (click[(size_t)i] != 0.0f)
            lastAt44k = i;
    for (const float s : click)
        peakAt44k = std::max (peakAt44k, std::abs (s));

    for (const double rate : { 22050.0, 48000.0, 96000.0, 192000.0 })
    {
        MetronomeEngine engine;
        engine.setSampleRate (rate);
        // One step from the first sound leads to the second, whose click was decoded above. The
        // rate is set before this, so the newly chosen sound is also expected to follow it.
        engine.cycleSound();
        engine.toggleAccent (0); // the first tick clicks
        engine.start();
        BlockLoop loop { engine, 512 };
        // About half a second at any of the rates: 46 blocks at 48000 Hz. The search below takes
        // the last sound in the output for the end of the first click, so a second tick must not
        // fall into the run.
        loop.run ((int)(rate / 512.0) / 2);

        int last = 0;
        float peak = 0.0f;
        for (int i = 0; i < (int)loop.output.size(); ++i)
        {
            if (loop.output[(size_t)i] != 0.0f)
                last = i;
            peak = std::max (peak, std::abs (loop.output[(size_t)i]));
        }
        // The interpolator reaches two input samples past the last non-zero one.
        EXPECT_NEAR (last - 511, lastAt44k * rate / 44100.0, 3.0 * rate / 44100.0 + 1.0) << rate;
        // Resampling puts the samples at other points of the waveform, so the peak may come out a
        // little different. A tenth leaves room for that but not for a changed volume.
        EXPECT_NEAR (peak, peakAt44k, 0.1f * peakAt44k) << rate;
        // The resampled click must still begin exactly on the tick, without a delay from the
        // interpolation.
        EXPECT_NE (loop.output[511], 0.0f) << rate;
    }
}

TEST (MetronomeEngine, CyclingTheSoundSwitchesAtTheNextBlockWithoutTheOldTail)
{
    const auto sounds = steadySounds (4000);
    MetronomeEngine engine (sounds.table());
    engine.toggleAccent (0);
    engine.setBpm (300);
    engine.start();
    BlockLoop loop { engine, 512 };
    loop.run (20,
              [&] (int block)
              {
                  if (block == 3)
                      engine.cycleSound();
              });

    // Blocks 0..2: the first click (level 0.1) and its tail.
    EXPECT_NEAR (loop.output[511], 0.1f, 1e-3f);
    // The old click is still sounding on the last sample before the switch, so the silence from
    // the next one on is the switch and not the end of the sound.
    EXPECT_NEAR (loop.output[3 * 512 - 1], 0.1f, 1e-3f);
    // From block 3 the old tail is dropped; the next tick (8820 after the first) plays sound 2.
    for (int i = 3 * 512; i < 511 + 8820; ++i)
        ASSERT_EQ (loop.output[(size_t)i], 0.0f) << i;
    // The second sound's click has level 0.2 in this table, twice the first one's, which
    // identifies it.
    EXPECT_NEAR (loop.output[511 + 8820], 0.2f, 1e-3f);
    EXPECT_EQ (engine.getSoundId(), 1);

    // Two more steps lead from 1 through 2 back to 0: there are three sounds.
    engine.cycleSound();
    engine.cycleSound();
    EXPECT_EQ (engine.getSoundId(), 0);
}

TEST (MetronomeEngine, GainRampsOverOneBlockAndMinusHundredIsSilence)
{
    // The whole test listens to one click over 13 blocks, 6656 samples. The sound must outlast
    // them, or silence from a low gain could not be told from silence after its end.
    const auto sounds = steadySounds (8000);
    MetronomeEngine engine (sounds.table());
    engine.toggleAccent (0);
    engine.start();
    BlockLoop loop { engine, 512 };
    loop.run (1);
    EXPECT_EQ (engine.getGainDecibels(), 0.0f);
    const float level = loop.output[511]; // the click at full gain

    engine.setGainDecibels (-24.0f);
    // The getter reports the gain the rendering has taken over, not the one requested.
    EXPECT_EQ (engine.getGainDecibels(), 0.0f); // not yet taken over
    loop.run (2);
    EXPECT_EQ (engine.getGainDecibels(), -24.0f);

    // -24 dB is a factor of about 0.063.
    const float g1 = std::pow (10.0f, -24.0f / 20.0f);
    // The ramp starts at the old gain on the first sample and ends one step short of the new one:
    // halfway, at sample 256, the factor is about 0.53. The next block starts on the new gain
    // itself, so there is no jump between them.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (loop.output[(size_t)(512 + i)], level * (1.0f + (float)i * (g1 - 1.0f) / 512.0f), 1e-6f) << i;
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (loop.output[(size_t)(1024 + i)], level * g1, 1e-6f) << i;

    // Exactly zero is expected, both at the limit and below it. Every pass goes back to 0 dB and
    // renders one block, so the second value also ramps down from full gain.
    for (const float silent : { -100.0f, -140.0f })
    {
        engine.setGainDecibels (silent);
        loop.run (1); // ramps down
        const auto before = loop.output.size();
        loop.run (2);
        for (size_t i = before; i < loop.output.size(); ++i)
            ASSERT_EQ (loop.output[i], 0.0f) << silent;
        engine.setGainDecibels (0.0f);
        loop.run (1);
    }

    // Just above the limit the ordinary formula still holds: about 0.000011 times the level, tiny
    // but not zero.
    engine.setGainDecibels (-99.0f);
    loop.run (2);
    EXPECT_GT (loop.output.back(), 0.0f);
}

TEST (MetronomeEngine, ABlockWithoutChannelsStillTakesTheGainOver)
{
    const auto sounds = steadySounds (8000);
    MetronomeEngine engine (sounds.table());
    engine.toggleAccent (0);
    engine.start();
    BlockLoop loop { engine, 512 };
    loop.run (1);
    const float level = loop.output[511];

    engine.setGainDecibels (-24.0f);
    // No channels but still 512 samples: there is nothing to write into, yet the block counts as
    // rendered.
    juce::AudioBuffer<float> empty (0, 512);
    engine.process (empty);
    EXPECT_EQ (engine.getGainDecibels(), -24.0f);

    // No ramp left for the next block: a plain gain.
    loop.run (1);
    const float g1 = std::pow (10.0f, -24.0f / 20.0f);
    // The empty block is not part of the loop's output, so index 512 is the first sample after it.
    // A ramp still waiting would show there as the full level; the last sample of the block is
    // checked for the same plain gain.
    EXPECT_NEAR (loop.output[512], level * g1, 1e-6f);
    EXPECT_NEAR (loop.output[1023], level * g1, 1e-6f);
}

TEST (MetronomeEngine, TicksInBlocksWithoutChannelsStillRaiseTheirFlags)
{
    MetronomeEngine engine (impulseSounds().table());
    engine.start();
    juce::AudioBuffer<float> empty (0, 512);
    // The first tick falls on the last sample of this block. Its flag and dot must not depend on
    // there being a channel to play into.
    engine.process (empty);
    EXPECT_TRUE (engine.pollAccentClick());
    EXPECT_EQ (engine.getLastDot(), 0);
}

namespace
{
    // Bytes standing in for a sound file, and the name of what is wrong with them.
    struct BrokenSoundCase
    {
        const char* name;
        // A function, so the bytes are made when the test runs and not when the table is set up.
        std::function<juce::MemoryBlock()> bytes;
    };

    class MetronomeBrokenSound : public ::testing::TestWithParam<BrokenSoundCase>
    {
    };

    // Text in place of a file, no bytes at all, and a valid file cut to 20 bytes, less than the 44
    // a plain PCM header takes. The 24 is the length of the text without its closing zero.
    const BrokenSoundCase brokenSoundCases[] = {
        { "NotAWav", [] { return juce::MemoryBlock ("this is not a sound file", 24); } },
        { "Empty", [] { return juce::MemoryBlock(); } },
        { "HeaderOnly",
          []
          {
              auto bytes = wavBytes (std::vector<float> (32, 0.5f));
              bytes.setSize (20);
              return bytes;
          } },
    };
} // namespace

TEST_P (MetronomeBrokenSound, StaysSilentWithOneLine)
{
    auto sounds = impulseSounds();
    sounds.files[1] = GetParam().bytes(); // the first sound's accent

    // Opened before the engine is built, because the constructor is where the sounds are decoded
    // and the line is written.
    testing_support::ScopedLogCapture log;
    MetronomeEngine engine (sounds.table());
    int lines = 0;
    for (const auto& line : log.lines())
        lines += line.startsWith ("metronome - ") && line.contains ("accent could not be decoded") ? 1 : 0;
    // Exactly one: the other sounds in the table still decode and add no line of their own.
    EXPECT_EQ (lines, 1);

    engine.setBpm (300);
    engine.start();
    BlockLoop loop { engine, 512 };
    // 40 blocks are 20480 samples, with ticks on 511, 9331 and 18151. The first is the broken
    // accent, so two onsets remain and they keep their places.
    loop.run (40);
    const auto found = onsets (loop.output, 8);
    // The accented first beat is silent; the clicks of beats 2 and 3 play.
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0], 511 + 8820);
    EXPECT_TRUE (engine.pollClick());
}

INSTANTIATE_TEST_SUITE_P (Metronome,
                          MetronomeBrokenSound,
                          ::testing::ValuesIn (brokenSoundCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (MetronomeEngine, MessageThreadChangesWriteOneLineEach)
{
    MetronomeEngine engine (impulseSounds().table());
    // Opened after the engine is built, so that the count below covers the calls alone.
    testing_support::ScopedLogCapture log;
    engine.start();
    engine.setBpm (100);
    engine.setBpm (100); // unchanged: no line
    engine.setNumBeats (5);
    engine.cycleNoteValue();
    engine.toggleAccent (2);
    engine.cycleSound();
    engine.setTrainerJump (5);
    engine.setTrainerInterval (3);
    engine.setTrainerOn (true);
    engine.setGainDecibels (-6.0f);
    engine.tap();
    engine.resetTapTempo();
    engine.stop();

    const auto lines = log.lines();
    // Fourteen calls and thirteen lines, since the repeated tempo writes none. A new call in the
    // list changes this number.
    EXPECT_EQ (lines.size(), 13);
    for (const auto& line : lines)
        EXPECT_TRUE (line.startsWith ("metronome - ")) << line;
}

TEST (MetronomeEngine, AudioThreadTempoChangesArePostedForTheLog)
{
    // The log is shared by the whole process. Emptying it first keeps lines posted by earlier
    // tests out of the capture.
    hv::AudioThreadLog::getInstance().drain();
    MetronomeEngine engine (impulseSounds().table());
    engine.setBpm (120);
    engine.setTrainerOn (true);
    engine.start();
    testing_support::ScopedLogCapture log;
    BlockLoop loop { engine, 512 };
    // 234 blocks are 119808 samples at 44100 Hz. The fifth tick, on 511 + 4 * 22050 = 88711, opens
    // the second bar and raises the tempo once; the third bar lies beyond the end.
    loop.run (24000 * 5 / 512);
    // The rendering only posts its message; draining is what writes it to the log, so without this
    // call there would be nothing to find.
    hv::AudioThreadLog::getInstance().drain();
    EXPECT_TRUE (log.contains ("metronome - trainer raised the tempo to 130 bpm"));
}

TEST (MetronomeEngine, RenderingAllocatesNothingAlsoRightAfterChanges)
{
    MetronomeEngine engine;
    engine.setSampleRate (48000.0);
    juce::AudioBuffer<float> buffer (2, 128);
    // Applied one after another to the same engine, so every change also meets the state left by
    // those before it. The start comes first to have the rest happen while it plays. The first two
    // taps are 400 blocks apart, 51200 samples, so the second one sets a tempo of about 56 bpm
    // during the counted blocks.
    const std::function<void()> changes[] = {
        [&] { engine.start(); },
        [&] { engine.cycleSound(); },
        [&] { engine.setBpm (300); },
        [&] { engine.cycleNoteValue(); },
        [&] { engine.cycleNoteValue(); },
        [&] { engine.setNumBeats (7); },
        [&] { engine.setTrainerOn (true); },
        [&] { engine.cycleSound(); },
        [&] { engine.tap(); },
        [&] { engine.setGainDecibels (-12.0f); },
        [&] { engine.tap(); },
        [&] { engine.resetTapTempo(); },
        [&] { engine.tap(); },
        [&] { engine.setBpm (41); },
    };

    for (const auto& change : changes)
    {
        // Outside the count: the change itself may allocate, for its log line for instance. What
        // must not allocate is the rendering that takes it over.
        change();
        // 200 blocks are 25600 samples, a little over half a second at 48000 Hz. At 300 bpm that
        // holds several ticks, so the start of a sound is covered as well as its continuation.
        for (int b = 0; b < 200; ++b)
        {
            buffer.clear();
            // Counts from here to the end of this block's pass. A new count per block makes a
            // failure point to the block that allocated.
            testing_support::ScopedAllocationCount allocations;
            if (engine.isTapTempoActive())
                engine.processTapTempo (buffer);
            if (engine.isPlaying())
                engine.process (buffer);
            ASSERT_EQ (allocations.count(), 0u);
        }
    }
}
