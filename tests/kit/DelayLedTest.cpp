// The delay's tempo lamp on the delay module of a prepared product processor: its blink period and
// glow, the updates it takes from the module and from "Delay-On" on any thread, and a lamp without them.
#include "kit/DelayLed.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "processor/ProcessorTestHelpers.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace testing_support;

namespace
{
    // Stands in for a host that reports one fixed tempo and nothing else about its position. The
    // processor keeps just a pointer to it, so it must exist for as long as blocks are run with
    // it.
    struct FixedPlayHead : juce::AudioPlayHead
    {
        explicit FixedPlayHead (double bpmToReport)
            : bpm (bpmToReport)
        {
        }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }

        double bpm;
    };

    /** A prepared product processor, its delay module and "Delay-On". */
    struct Rig
    {
        Rig()
        {
            // The channel layout is set before preparing, because prepareToPlay sets the processor
            // up for the layout it finds. The 256 samples match the length of the buffer that
            // runBlock passes in.
            setLayout (processor, 2, 2);
            processor.prepareToPlay (48000.0, 256);
        }

        // A play head declared after the rig in a test is destroyed before it, so the pointer is
        // cleared here before the processor itself goes down.
        ~Rig() { processor.setPlayHead (nullptr); }

        hv::DravinDelayProcessor& delay() { return *processor.delayProcessor; }
        juce::RangedAudioParameter* delayOn() { return processor.delayOnParameter; }

        /** Sets a delay parameter from the message thread and delivers the module's announcement. */
        void set (const juce::String& id, float plain)
        {
            setParameter (processor, id, plain);
            // Delivered at once on the calling thread, so a test can check the lamp on its next
            // line without running the message loop.
            delay().dispatchPendingMessages();
        }

        // Runs one silent block on whichever thread calls it. The buffer is processed in place,
        // hence the clearing each time. Buffer and MIDI list belong to the rig and have no lock,
        // so two threads must not call this at the same time.
        void runBlock()
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        ToneDialProcessor processor;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::MidiBuffer midi;
    };

    juce::Image solid (int size, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // Paints the component into an image at scale 1, so image pixels match component pixels. No
    // window is needed.
    juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // The press position equals the current one, so the gesture counts as a click without a drag.
    juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        return testing_support::mouseEvent (c, at, mods, at);
    }

    void click (juce::Component& c)
    {
        const auto at = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (event (c, at, juce::ModifierKeys::leftButtonModifier));
        c.mouseUp (event (c, at, {}));
    }
} // namespace

// Each row starts from the same running state, builds a lamp, then changes the settings under it.
// What is checked is therefore the lamp's reaction to changes, not what its constructor reads.
TEST (DelayLed, BlinkPeriodAndGlowFollowTheDelaySettings)
{
    struct Case
    {
        const char* name;
        bool on;
        bool sync;
        int note;
        float timeMs;
        bool running;
        // The interval the juce timer really runs at, compared just while it runs. It parts from
        // the computed half period below 16 ms.
        int intervalMs;
        double halfPeriodMs;
        // Expected opacity between flashes: 1 - half/80 + 0.4, held between 0.4 and 1. A half
        // period of 200 gives -1.1 and so 0.4; 50 gives 0.775; 15 gives 1.21 and so 1.
        float glow;
        // Null means that no timer line at all may be logged.
        const char* logLine;
    };
    const Case cases[] = {
        { "400 ms", true, false, 4, 400.0f, true, 200, 200.0, 0.4f, "Timer interval: 200" },
        { "100 ms", true, false, 4, 100.0f, true, 50, 50.0, 0.775f, "Timer interval: 50" }, // 1 - 50/80 + 0.4
        { "1/4 at 120 BPM", true, true, 6, 400.0f, true, 250, 250.0, 0.4f, "Timer interval: 250" },
        // The floor of the range: the timer is held at 16 ms, the log gives the computed half period.
        { "30 ms", true, false, 4, 30.0f, true, 16, 15.0, 1.0f, "Timer interval: 15" },
        { "off", false, false, 4, 400.0f, false, 0, 200.0, 0.4f, nullptr },
    };

    Rig rig;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this reset a row would inherit the settings of the row before. 330 ms is used by
        // no row, so setting the row's own time is a real change.
        rig.set ("Delay-On", 1.0f);
        rig.set ("Delay-Sync", 0.0f);
        rig.set ("Delay-Time", 330.0f);

        // Declared after the rig, so the lamp is destroyed while the module and parameter it
        // points to still exist.
        hv::DelayLed lamp (&rig.delay(), rig.delayOn());
        int notifications = 0;
        // The toggle state follows the parameter. The count shows that following it is not
        // reported as a click, which a listener could take for a user's action.
        lamp.onClick = [&notifications] { ++notifications; };
        ASSERT_TRUE (lamp.isTimerRunning());
        ASSERT_TRUE (lamp.getToggleState());

        ScopedLogCapture log;
        rig.set ("Delay-Note", (float)c.note);
        rig.set ("Delay-Time", c.timeMs);
        rig.set ("Delay-Sync", c.sync ? 1.0f : 0.0f);
        // Cleared just before the last change, so lines logged by the three settings above cannot
        // satisfy or spoil the log check.
        log.clear();
        rig.set ("Delay-On", c.on ? 1.0f : 0.0f);

        EXPECT_EQ (lamp.isTimerRunning(), c.running);
        if (c.running)
        {
            EXPECT_EQ (lamp.getTimerInterval(), c.intervalMs);
        }
        EXPECT_EQ (lamp.getToggleState(), c.on);
        EXPECT_EQ (lamp.lit.load(), c.on); // a (re)start begins lit; stopping leaves it dark
        // Checked in the "off" row too: the half period comes from the settings, whether or not
        // the timer runs.
        EXPECT_NEAR (lamp.getHalfPeriodMilliseconds(), c.halfPeriodMs, 1.0e-9);
        EXPECT_NEAR (lamp.getGlowAlpha (lamp.getHalfPeriodMilliseconds()), c.glow, 1.0e-6f);
        EXPECT_EQ (notifications, 0);
        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (log.contains (c.logLine)) << log.lines().joinIntoString (" | ");
        }
        else
        {
            EXPECT_EQ (log.lines().joinIntoString ("").indexOf ("Timer interval"), -1);
        }
    }
}

// The callback is called by hand. No message loop runs in between, so the real timer cannot add a
// flip of its own.
TEST (DelayLed, TimerCallbackBlinks)
{
    Rig rig;
    rig.set ("Delay-On", 1.0f);
    hv::DelayLed lamp (&rig.delay(), rig.delayOn());
    ASSERT_TRUE (lamp.lit.load());
    lamp.timerCallback();
    EXPECT_FALSE (lamp.lit.load());
    lamp.timerCallback();
    EXPECT_TRUE (lamp.lit.load());
}

TEST (DelayLed, ATempoThatIsNoTempoCountsAs120Bpm)
{
    Rig rig;
    rig.set ("Delay-On", 1.0f);
    rig.set ("Delay-Note", 6.0f);
    rig.set ("Delay-Sync", 1.0f);
    hv::DelayLed lamp (&rig.delay(), rig.delayOn());

    const double tempos[] = { 0.0,
                              -5.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() };
    for (auto bpm : tempos)
    {
        SCOPED_TRACE (bpm);
        // Written straight into the module, past block processing. Nothing announces such a
        // change, so updateTimer is called by hand to make the lamp read it.
        rig.delay().currentBpm.store (bpm);
        lamp.updateTimer();
        EXPECT_EQ (lamp.getTimerInterval(), 250);
        EXPECT_DOUBLE_EQ (lamp.getHalfPeriodMilliseconds(), 250.0);
        EXPECT_FLOAT_EQ (lamp.getGlowAlpha (lamp.getHalfPeriodMilliseconds()), 0.4f);
        // The same rule in the static calculation. The 400 ms argument would give 200, so 250 also
        // shows that sync ignores it.
        EXPECT_DOUBLE_EQ (hv::DelayLed::halfPeriodMilliseconds (true, 6, bpm, 400.0), 250.0);
    }

    // A note outside the table is a zero period: the shortest blink, full glow.
    EXPECT_EQ (hv::DelayLed::halfPeriodMilliseconds (true, 13, 120.0, 400.0), 0.0);
    EXPECT_EQ (hv::DelayLed::halfPeriodMilliseconds (true, -1, 120.0, 400.0), 0.0);
    // Out of sync the tempo plays no part.
    EXPECT_EQ (hv::DelayLed::halfPeriodMilliseconds (false, 6, 0.0, 400.0), 200.0);
}

TEST (DelayLed, ATempoSeenInBlockProcessingReachesTheLamp)
{
    Rig rig;
    rig.set ("Delay-On", 1.0f);
    rig.set ("Delay-Note", 6.0f);
    rig.set ("Delay-Sync", 1.0f);
    hv::DelayLed lamp (&rig.delay(), rig.delayOn());
    // The period before any block has run, the same as at 120 BPM. The 333 awaited below can then
    // come just from the tempo the block picks up.
    ASSERT_EQ (lamp.getTimerInterval(), 250);

    FixedPlayHead head (90.0);
    rig.processor.setPlayHead (&head);
    // The block runs on this thread, but its tempo change reaches the lamp through the message
    // loop, which is why the check pumps messages instead of looking at once.
    rig.runBlock();

    // 60 / 90 x 1000 / 2 = 333.3 ms
    EXPECT_TRUE (pumpMessagesUntil ([&lamp] { return lamp.getTimerInterval() == 333; })) << lamp.getTimerInterval();
}

TEST (DelayLed, DelayOnFromAnotherThreadOnlyPosts)
{
    Rig rig;
    rig.set ("Delay-On", 1.0f);
    hv::DelayLed lamp (&rig.delay(), rig.delayOn());
    ASSERT_TRUE (lamp.isTimerRunning());

    std::thread automation ([&rig] { rig.delayOn()->setValueNotifyingHost (0.0f); });
    // After the join the parameter is already 0, yet this thread has not returned to its message
    // loop. The three checks that follow would fail if the lamp were changed directly from the
    // other thread.
    automation.join();

    EXPECT_TRUE (lamp.isTimerRunning());
    EXPECT_TRUE (lamp.getToggleState());
    EXPECT_TRUE (lamp.lit.load());

    EXPECT_TRUE (pumpMessagesUntil ([&lamp] { return !lamp.isTimerRunning(); }));
    EXPECT_FALSE (lamp.getToggleState());
    EXPECT_FALSE (lamp.lit.load());
}

TEST (DelayLed, DestroyedWithAPostedUpdatePending)
{
    Rig rig;
    // Starting switched off keeps the timer still, so a timer line in the log later could come
    // just from the posted update.
    rig.set ("Delay-On", 0.0f);
    auto lamp = std::make_unique<hv::DelayLed> (&rig.delay(), rig.delayOn());
    ASSERT_FALSE (lamp->isTimerRunning());

    ScopedLogCapture log;
    std::thread automation ([&rig] { rig.delayOn()->setValueNotifyingHost (1.0f); });
    automation.join();
    // Destroyed after the update was posted and before any message is delivered; pumping first
    // would miss the case.
    lamp.reset();

    // The module's own announcement arrives too; neither may reach the lamp.
    pumpMessages (200);
    EXPECT_EQ (log.lines().joinIntoString ("").indexOf ("Timer interval"), -1);
}

TEST (DelayLed, ReadsTheTempoWhileBlockProcessingWritesIt)
{
    // Tempo changes every block, so the module keeps rewriting its tempo and announcing it.
    struct AlternatingPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            // Even calls report 90 BPM and odd ones 150.
            info.setBpm (calls.fetch_add (1) % 2 == 0 ? 90.0 : 150.0);
            return info;
        }
        // Atomic because the block thread counts while the test thread reads, and mutable because
        // getPosition is const.
        mutable std::atomic<int> calls { 0 };
    };

    Rig rig;
    rig.set ("Delay-On", 1.0f);
    rig.set ("Delay-Note", 6.0f);
    rig.set ("Delay-Sync", 1.0f);
    hv::DelayLed lamp (&rig.delay(), rig.delayOn());
    lamp.setFloatBounds ({ 0.0f, 0.0f, 40.0f, 40.0f });

    AlternatingPlayHead head;
    rig.processor.setPlayHead (&head);

    std::atomic<bool> stop { false };
    // Nothing between here and the join may leave the test early, such as a failing ASSERT:
    // destroying a thread that is still joinable ends the whole program.
    std::thread audio (
        [&rig, &stop]
        {
            while (!stop.load())
                rig.runBlock();
        });

    // At least 300 ms side by side, and on until the blocks have changed the tempo many times: a busy
    // machine may give the block thread few turns in that time.
    const auto start = juce::Time::getMillisecondCounter();
    // Unsigned subtraction, so the result stays right even if the millisecond counter wraps round.
    const auto elapsed = [start] { return juce::Time::getMillisecondCounter() - start; };
    // With 100 calls after 50 ms the loop still goes on to 300 ms; with 40 calls at 300 ms it goes
    // on until the hundredth, or gives up at 20 seconds.
    while (elapsed() < 300 || (head.calls.load() < 100 && elapsed() < 20000))
    {
        pumpMessages (5);
        // The tempo is wanted on this side for the timer interval and again in painting, whose
        // glow depends on the blink period.
        lamp.updateTimer();
        snapshot (lamp);
    }
    stop.store (true);
    // The thread uses the rig and the play head, so it must have ended before the play head is
    // taken away and both are destroyed.
    audio.join();
    rig.processor.setPlayHead (nullptr);

    // Delivers what the last blocks announced, so the interval has settled. Which of the two
    // tempos came last is left to chance.
    pumpMessages (100);
    const auto interval = lamp.getTimerInterval();
    EXPECT_TRUE (interval == 333 || interval == 200) << interval; // 1/4 at 90 or at 150 BPM
    EXPECT_GE (head.calls.load(), 100);
}

TEST (DelayLed, WithoutModuleOrParameterStaysDark)
{
    struct Case
    {
        const char* name;
        bool module;
        bool parameter;
    };
    const Case cases[] = { { "no module", false, true }, { "no parameter", true, false }, { "neither", false, false } };

    Rig rig;
    // With the delay on, a lamp that had both its module and its parameter would be blinking, so
    // darkness here is due to the missing one.
    rig.set ("Delay-On", 1.0f);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedLogCapture log;
        {
            hv::DelayLed lamp (c.module ? &rig.delay() : nullptr, c.parameter ? rig.delayOn() : nullptr);
            EXPECT_FALSE (lamp.isTimerRunning());
            EXPECT_FALSE (lamp.getToggleState());
            EXPECT_FALSE (lamp.lit.load());
            ASSERT_TRUE (lamp.sourceImages[1]->isValid());

            // Zero comes between two usable sizes to show that the lamp recovers from empty
            // bounds; 12.5 tries a fractional size.
            for (auto size : { 30.0f, 0.0f, 12.5f, 64.0f })
            {
                lamp.setFloatBounds ({ 0.0f, 0.0f, size, size });
                // An empty lamp has no pixels to compare, and an image of zero width must not be
                // created.
                if (lamp.getWidth() == 0)
                    continue;

                click (lamp);
                lamp.updateTimer();
                EXPECT_FALSE (lamp.isTimerRunning());

                // Only the dark picture, whatever the toggle state after the click.
                juce::Image expected (juce::Image::ARGB, lamp.getWidth(), lamp.getHeight(), true);
                {
                    // The inner scope ends the Graphics object, and with it the drawing, before
                    // the pixels are read.
                    juce::Graphics g (expected);
                    lamp.drawWithRect (g, *lamp.sourceImages[1], lamp.floatLocalBounds);
                }
                const auto drawn = snapshot (lamp);
                for (int y = 0; y < drawn.getHeight(); ++y)
                    for (int x = 0; x < drawn.getWidth(); ++x)
                        ASSERT_EQ (drawn.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB())
                            << x << ", " << y << " at " << size;
            }

            // A lamp that has a module but no parameter may still hear this change, and must not
            // start its timer because of it.
            rig.set ("Delay-Time", 400.0f);
            pumpMessages (50);
            EXPECT_FALSE (lamp.isTimerRunning());
        }

        // Gone: a change now must find no listener of it left behind.
        rig.set ("Delay-On", 0.0f);
        rig.set ("Delay-On", 1.0f);
        pumpMessages (50);
        // The capture spans the whole row, so this covers the lamp's lifetime as well as the
        // changes made after it.
        EXPECT_EQ (log.lines().joinIntoString ("").indexOf ("Timer interval"), -1);
    }
}

TEST (DelayLed, GlowDrawing)
{
    // Plain pictures make the layers measurable: the lit lamp red, the dark one blue, both opaque.
    // Red over blue at opacity a leaves red = 255 a.
    struct Case
    {
        const char* name;
        bool on;
        float timeMs;
        bool lit;
        // Expected red out of 255: 0.4 x 255 = 102 and 0.775 x 255 = 197.6, so 198. In the "off"
        // row lit is true and red still 0, since off wins over the blink state.
        int red;
    };
    const Case cases[] = {
        { "between flashes", true, 400.0f, false, 102 },       // 0.4
        { "flash", true, 400.0f, true, 255 },                  // glow, then full
        { "fast, between flashes", true, 100.0f, false, 198 }, // 0.775
        { "off", false, 400.0f, true, 0 },
    };

    Rig rig;
    rig.set ("Delay-Sync", 0.0f);
    hv::DelayLed lamp (&rig.delay(), rig.delayOn());
    lamp.setFloatBounds ({ 0.0f, 0.0f, 20.0f, 20.0f });

    for (bool resampled : { false, true })
    {
        lamp.sourceImages.clear();
        lamp.resampledImages.clear();
        // Whichever set the path must not use is green, so a wrong path shows.
        const auto green = juce::Colours::lime;
        // Order matters: index 0 is the lit picture, index 1 the dark one. The source pictures are
        // half the lamp's size and get stretched, which a plain colour survives unchanged.
        lamp.sourceImages.add (new juce::Image (solid (10, resampled ? green : juce::Colours::red)));
        lamp.sourceImages.add (new juce::Image (solid (10, resampled ? green : juce::Colours::blue)));
        lamp.resampledImages.add (new juce::Image (solid (20, resampled ? juce::Colours::red : green)));
        lamp.resampledImages.add (new juce::Image (solid (20, resampled ? juce::Colours::blue : green)));
        lamp.setUseSourceImages (!resampled);
        lamp.setResampledImagesReady (resampled);

        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (resampled ? ", resampled" : ", source"));
            rig.set ("Delay-Time", c.timeMs);
            rig.set ("Delay-On", c.on ? 1.0f : 0.0f);
            // Stored after the parameter changes, because starting or stopping the lamp sets this
            // flag itself.
            lamp.lit.store (c.lit);

            const auto drawn = snapshot (lamp);
            // The outer points lie one pixel inside the edges, where stretching could blend a
            // picture with its surroundings.
            for (auto at : { juce::Point<int> (1, 1), juce::Point<int> (10, 10), juce::Point<int> (18, 18) })
            {
                const auto pixel = drawn.getPixelAt (at.x, at.y);
                EXPECT_NEAR (pixel.getRed(), c.red, 2) << at.toString();
                EXPECT_NEAR (pixel.getBlue(), 255 - c.red, 2) << at.toString();
                EXPECT_EQ (pixel.getGreen(), 0) << at.toString();
            }

            // The faded layers are copies: the lamp's own pictures keep their full opacity.
            EXPECT_EQ ((resampled ? lamp.resampledImages : lamp.sourceImages)[0]->getPixelAt (3, 3).getAlpha(), 255);
        }
    }
}

TEST (DelayLed, DrawsItsOwnPictures)
{
    Rig rig;
    rig.set ("Delay-On", 1.0f);
    // Slow enough for the glow to sit at 0.4. At 30 ms it would be 1, and flash and glow would
    // look the same.
    rig.set ("Delay-Time", 400.0f);
    hv::DelayLed lamp (&rig.delay(), rig.delayOn());
    ASSERT_EQ (lamp.sourceImages.size(), 2);
    ASSERT_TRUE (lamp.sourceImages[0]->isValid());
    ASSERT_TRUE (lamp.sourceImages[1]->isValid());

    // Each lamp decodes its own pictures.
    hv::DelayLed other (&rig.delay(), rig.delayOn());
    // Copies of one juce::Image share their pixel data, so different data means separately held
    // pictures.
    EXPECT_NE (lamp.sourceImages[0]->getPixelData(), other.sourceImages[0]->getPixelData());

    lamp.setFloatBounds ({ 0.0f, 0.0f, 60.0f, 60.0f });
    // Set by hand for each snapshot. No messages are pumped in between, so the timer cannot flip
    // it before the painting.
    lamp.lit.store (true);
    const auto flash = snapshot (lamp);
    lamp.lit.store (false);
    const auto glow = snapshot (lamp);
    rig.set ("Delay-On", 0.0f);
    const auto dark = snapshot (lamp);

    // Adds up the colour channels weighted by opacity: an opaque white pixel counts 765, a fully
    // transparent one nothing, whatever its colour.
    const auto brightness = [] (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                sum += (p.getRed() + p.getGreen() + p.getBlue()) * p.getFloatAlpha();
            }
        return sum;
    };
    EXPECT_GT (brightness (flash), brightness (glow));
    EXPECT_GT (brightness (glow), brightness (dark));
}
