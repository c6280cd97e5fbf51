// The metronome bridge: forwarding to the engine, the defaults without one, and the timer's reports
// (called directly, so that every sequence is deterministic).
#include "practice/MetronomeManager.h"
#include "MetronomeTestSupport.h"

#include <gtest/gtest.h>

using namespace metronome_testing;

namespace
{
    /** Records what the manager's three callbacks report. */
    struct Reports
    {
        // A beat lands in clicks or in accents with its dot number, and tempos holds whole bpm
        // values, each in the order reported.
        std::vector<int> clicks, accents, tempos;

        // The lambdas capture `this`, so the object has to stay where it was built: a copy or a
        // move would leave the manager writing to the old address.
        explicit Reports (MetronomeManager& manager)
        {
            manager.onMetronomeClick = [this] (int dot) { clicks.push_back (dot); };
            manager.onMetronomeClickAccent = [this] (int dot) { accents.push_back (dot); };
            manager.onBpmUpdate = [this] (int bpm) { tempos.push_back (bpm); };
        }

        bool empty() const { return clicks.empty() && accents.empty() && tempos.empty(); }
    };

    // Member order matters here. The engine's table points into the bytes held by `sounds`, and
    // `reports` and `loop` refer to the manager and the engine, so each is built after what it
    // uses and destroyed before it.
    struct WithEngine : ::testing::Test
    {
        SoundSet sounds = impulseSounds();
        MetronomeEngine engine { sounds.table() };
        MetronomeManager manager;
        Reports reports { manager };
        BlockLoop loop { engine, 512 };

        WithEngine()
        {
            manager.stopTimer(); // the test calls the timer itself
            manager.setEngine (&engine);
        }
    };
} // namespace

TEST (MetronomeManager, PollsAtSixtyHertz)
{
    MetronomeManager manager;
    EXPECT_TRUE (manager.isTimerRunning());
    // The interval is in whole milliseconds: 1000 / 60 is cut to 16.
    EXPECT_EQ (manager.getTimerInterval(), 16);
}

TEST (MetronomeManager, WithoutAnEngineAnswersDefaultsAndReportsNothing)
{
    MetronomeManager manager;
    Reports reports (manager);

    // Forwards do nothing.
    manager.start();
    manager.setBpm (200);
    manager.setNumBeats (7);
    manager.cycleNoteValue();
    manager.toggleAccent (3);
    manager.cycleSound();
    manager.setTrainerJump (9);
    manager.setTrainerInterval (9);
    manager.setTrainerOn (true);
    manager.setGainDecibels (-12.0f);
    manager.tapTempo();
    // 200 calls go past the 120 idle calls that end a tap sequence, so that path runs without an
    // engine too.
    for (int i = 0; i < 200; ++i)
        manager.timerCallback();

    EXPECT_FALSE (manager.isPlaying());
    EXPECT_EQ (manager.getBpm(), 120);
    EXPECT_EQ (manager.getNumBeats(), 4);
    EXPECT_EQ (manager.getNoteValue(), 0);
    // With an engine the first beat starts out accented; without one the answer is a plain false.
    EXPECT_FALSE (manager.isAccented (0));
    EXPECT_EQ (manager.getSoundId(), 0);
    EXPECT_EQ (manager.getGainDecibels(), 0.0f);
    EXPECT_EQ (manager.getTrainerJump(), 2);
    EXPECT_EQ (manager.getTrainerInterval(), 2);
    EXPECT_FALSE (manager.isTrainerOn());
    EXPECT_TRUE (reports.empty());
}

TEST_F (WithEngine, ForwardsEveryRequestToTheEngine)
{
    manager.setBpm (150);
    // Above the limit on purpose: 20 is read back as 13 below.
    manager.setNumBeats (20);
    manager.cycleNoteValue();
    manager.toggleAccent (3);
    // Dot 0 starts accented and dot 3 does not, so the two toggles cover both directions.
    manager.toggleAccent (0);
    manager.cycleSound();
    manager.setTrainerJump (7);
    manager.setTrainerInterval (5);
    manager.setTrainerOn (true);
    manager.setGainDecibels (-12.0f);
    manager.start();
    loop.run (1); // the gain is reported once the audio thread took it over

    EXPECT_TRUE (manager.isPlaying());
    EXPECT_EQ (engine.getBpm(), 150);
    EXPECT_EQ (manager.getBpm(), 150);
    EXPECT_EQ (manager.getNumBeats(), 13);
    EXPECT_EQ (manager.getNoteValue(), 1);
    EXPECT_TRUE (manager.isAccented (3));
    EXPECT_FALSE (manager.isAccented (0));
    EXPECT_EQ (manager.getSoundId(), 1);
    EXPECT_EQ (manager.getTrainerJump(), 7);
    EXPECT_EQ (manager.getTrainerInterval(), 5);
    EXPECT_TRUE (manager.isTrainerOn());
    EXPECT_EQ (manager.getGainDecibels(), -12.0f);

    manager.stop();
    EXPECT_FALSE (engine.isPlaying());
}

TEST_F (WithEngine, SeveralBeatsBetweenCallsGiveOneCallbackWithTheLastDot)
{
    // One beat is 44100 × 60 / 300 samples.
    manager.setBpm (300); // 8820 samples
    manager.start();
    loop.run (3 * 8820 / 512 + 1); // the accented first beat, then dots 1 and 2
    manager.timerCallback();
    // The poll keeps no queue: the accent on dot 0 and the click on dot 1 are dropped in favour of
    // the latest beat.
    EXPECT_EQ (reports.clicks, std::vector<int> { 2 });
    EXPECT_TRUE (reports.accents.empty());

    // Nothing new: nothing reported.
    manager.timerCallback();
    EXPECT_EQ (reports.clicks.size(), 1u);

    // The next bar's first beat reports as an accent.
    loop.run (8820 / 512 + 1);
    manager.timerCallback();
    EXPECT_EQ (reports.accents, std::vector<int> { 0 });
    EXPECT_EQ (reports.clicks.size(), 1u);
}

TEST_F (WithEngine, BeatsOfAStoppedEngineAreNotReported)
{
    manager.start();
    loop.run (1);
    // Stopping before the poll is the point: a beat still waiting to be reported must not reach
    // either callback.
    manager.stop();
    manager.timerCallback();
    EXPECT_TRUE (reports.accents.empty());
    EXPECT_TRUE (reports.clicks.empty());
}

TEST_F (WithEngine, ATapSequenceWhileStoppedUpdatesTheTempoOnly)
{
    manager.tapTempo();
    // 43 × 512 = 22016 samples lie between the taps, 0.499 s at 44.1 kHz, or 120.2 bpm, reported
    // as 120.
    loop.run (43);
    manager.timerCallback();
    EXPECT_TRUE (reports.tempos.empty()); // one tap sets nothing

    manager.tapTempo();
    // The loop runs processTapTempo() even while stopped, so the second tap is handled in this
    // block, ahead of the poll.
    loop.run (1);
    manager.timerCallback();
    EXPECT_EQ (reports.tempos, std::vector<int> { 120 }); // 43 blocks of 512 samples
    EXPECT_TRUE (reports.clicks.empty());
    EXPECT_TRUE (reports.accents.empty());
    EXPECT_FALSE (manager.isPlaying());
}

TEST_F (WithEngine, TheTapSequenceEndsOnTheHundredAndTwentiethIdleCall)
{
    manager.tapTempo();
    loop.run (1);
    // One call short of the limit. At 16 ms a call, the full 120 last about 1.9 seconds.
    for (int i = 0; i < 119; ++i)
        manager.timerCallback();
    EXPECT_TRUE (engine.isTapTempoActive());

    // A tap restarts the idle count.
    manager.tapTempo();
    loop.run (1);
    for (int i = 0; i < 119; ++i)
        manager.timerCallback();
    EXPECT_TRUE (engine.isTapTempoActive());
    manager.timerCallback();
    EXPECT_FALSE (engine.isTapTempoActive());

    // The next tap starts a new average: alone it sets no tempo.
    reports.tempos.clear();
    manager.tapTempo();
    loop.run (10);
    manager.timerCallback();
    EXPECT_TRUE (engine.isTapTempoActive());
    EXPECT_TRUE (reports.tempos.empty());
}

TEST_F (WithEngine, ATrainerStepIsReportedWithinOneCall)
{
    manager.setTrainerJump (10);
    manager.setTrainerInterval (1);
    manager.setBpm (200);
    manager.setTrainerOn (true);
    manager.start();

    // 200 bpm: 13230 samples a beat; the fifth beat opens bar 2 and steps the tempo.
    for (int b = 0; b < 4 * 13230 / 512 + 1; ++b)
    {
        // Polling after every block pins the report to a single call: nothing in the first 104
        // blocks, then 200 + 10 after the next.
        loop.run (1);
        manager.timerCallback();
    }
    EXPECT_TRUE (reports.tempos.empty());
    loop.run (1);
    manager.timerCallback();
    EXPECT_EQ (reports.tempos, std::vector<int> { 210 });
    EXPECT_EQ (manager.getBpm(), 210);
}

TEST_F (WithEngine, AUserTempoChangeIsNotEchoed)
{
    manager.setBpm (90);
    manager.start();
    loop.run (20);
    // onBpmUpdate is for tempo changes that arise in the engine, from taps or the trainer. A value
    // set through the manager must not come back to the caller.
    manager.timerCallback();
    EXPECT_TRUE (reports.tempos.empty());
}
