// The metronome under concurrent use: the message thread starts, stops, switches the trainer and taps
// at random while a render thread processes blocks. Meant for the thread sanitizer as much as for
// its own checks.
#include "MetronomeTestSupport.h"
#include "practice/MetronomeManager.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (MetronomeStress, MessageThreadChangesWhileTheAudioThreadRenders)
{
    testing_support::ScopedLogCapture quiet; // every change writes a line
    MetronomeEngine engine;
    engine.setSampleRate (48000.0);
    MetronomeManager manager;
    // With the timer off, timerCallback() runs only where the loop below calls it.
    manager.stopTimer();
    manager.setEngine (&engine);
    // Plain ints are enough, because the callbacks fire inside timerCallback() on this thread.
    // What the render thread writes is atomic.
    int reports = 0, badReports = 0;
    const auto dotReport = [&] (int dot)
    {
        ++reports;
        // Dots run from 0 to 12, as a bar has at most 13 beats.
        badReports += dot >= 0 && dot < 13 ? 0 : 1;
    };
    manager.onMetronomeClick = dotReport;
    manager.onMetronomeClickAccent = dotReport;
    manager.onBpmUpdate = [&] (int bpm)
    {
        ++reports;
        badReports += bpm >= 40 && bpm <= 300 ? 0 : 1;
    };

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> bad { false };
    std::thread render (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            // Nothing paces this loop, so blocks follow one another as fast as the thread can
            // render them.
            while (running.load())
            {
                buffer.clear();
                if (engine.isTapTempoActive())
                    engine.processTapTempo (buffer);
                if (engine.isPlaying())
                    engine.process (buffer);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 64; ++i)
                    {
                        const float s = buffer.getSample (ch, i);
                        // The finite check is needed as well: any comparison with NaN is false, so
                        // NaN would slip through the range test.
                        if (!std::isfinite (s) || std::abs (s) > 1.0f)
                            bad.store (true);
                    }
                blocks.fetch_add (1);
                if (engine.getBpm() < 40 || engine.getBpm() > 300)
                    bad.store (true);
            }
        });

    // A fixed seed repeats the same sequence of draws, but how the two threads interleave, and how
    // many draws fit into the time, still varies.
    juce::Random random (20261217);
    const auto deadline = juce::Time::getMillisecondCounter() + 1500;
    int operations = 0;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        switch (random.nextInt (12))
        {
            case 0:
                manager.start();
                break;
            case 1:
                manager.stop();
                break;
            case 2:
                manager.setTrainerOn (random.nextBool());
                break;
            // Two of the twelve draws tap, which makes several taps within one sequence likelier.
            case 3:
            case 4:
                manager.tapTempo();
                break;
            case 5:
                // Goes straight to the engine, ending a tap sequence at a random moment instead of
                // after the idle count.
                engine.resetTapTempo();
                break;
            case 6:
                // The upper end is exclusive, so requests run from 20 to 399 and overshoot both
                // ends of the 40 to 300 checked above.
                manager.setBpm (random.nextInt ({ 20, 400 }));
                break;
            case 7:
                manager.cycleNoteValue();
                break;
            case 8:
                manager.setNumBeats (random.nextInt ({ 1, 15 }));
                break;
            case 9:
                manager.cycleSound();
                break;
            case 10:
                manager.setGainDecibels (-random.nextFloat() * 40.0f);
                break;
            default:
                manager.toggleAccent (random.nextInt (13));
                break;
        }
        // The shortest interval gives the trainer the most chances to step while other changes
        // arrive.
        manager.setTrainerInterval (1);
        manager.setTrainerJump (random.nextInt ({ 1, 30 }));
        manager.timerCallback();
        ++operations;
        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (300)));
    }

    running.store (false);
    // The render thread uses the engine and the locals by reference, so it must have ended before
    // they go out of scope.
    render.join();
    EXPECT_FALSE (bad.load());
    // These minimums show that both threads really worked; without them a run that did nothing
    // would pass.
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (operations, 100);
    EXPECT_GT (reports, 0);
    EXPECT_EQ (badReports, 0);
}
