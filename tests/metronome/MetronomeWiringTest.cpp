// The metronome on a real editor base over the product processor: the standalone wiring with the
// engine driven by block processing, and the plug-in editor in which none of it exists.
#include "editor/EditorBaseFixture.h"

#include "support/MouseEvents.h"

#include <vector>

using namespace testing_support;

namespace
{
    // One block lasts 512 / 48000 s, about 10.7 ms. The tests turn times into block counts with
    // this, so musical time advances only with the rendered blocks and not with the clock.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** A standalone editor base whose processor renders silence through its chain. */
    struct MetronomeWiring : EditorFixture
    {
        // The base fixture comes first because it supplies the processor, then the editor is built
        // over it, and the processor is prepared last. The second argument of makeEditor selects
        // the standalone wiring; the plug-in test passes false.
        void SetUp() override
        {
            EditorFixture::SetUp();
            makeEditor (1200, true);
            prepare();
        }

        void prepare()
        {
            processor->prepareToPlay (sampleRate, blockSize);
            // The block is processed in place, so the buffer needs the larger of the two channel
            // counts to hold both the input and the output.
            const auto channels =
                juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
            buffer.setSize (channels, blockSize);
        }

        /** One block of silence in; the block as it leaves the processor. */
        const juce::AudioBuffer<float>& renderBlock()
        {
            // The buffer still holds the previous output. Without the clear, that output would be
            // fed back in as input and the clicks would pile up.
            buffer.clear();
            processor->processBlock (buffer, midi);
            return buffer;
        }

        /** One period of the bridge's timer, called directly so that the sequence is exact. */
        void bridgeTick() { static_cast<juce::Timer&> (editor->metronomeManager).timerCallback(); }

        /** Renders blocks, each followed by a bridge period, until the condition holds. */
        bool renderUntil (const std::function<bool()>& condition, int maxBlocks = 2000)
        {
            // The condition is tested only after a block and a bridge period, so at least one of
            // each always runs. The default limit of 2000 blocks is about 21 s of audio, after
            // which the result is false instead of an endless loop.
            for (int i = 0; i < maxBlocks; ++i)
            {
                renderBlock();
                bridgeTick();
                if (condition())
                    return true;
            }
            return false;
        }

        // The windows are looked up through the editor on each call, because a test may build a
        // second editor. The engine belongs to the processor and outlives that change.
        hv::MetronomePopupWindow& window() { return editor->metronomePopupWindow; }
        hv::MetronomeTrainerPopupWindow& trainer() { return editor->metronomeTrainerPopupWindow; }
        MetronomeEngine& engine() { return processor->metronome; }

        void openWindow()
        {
            // Calling the handler directly runs it at once, without the message queue that a
            // triggered click would go through.
            editor->metronomeButton.onClick();
            // A failed assertion here leaves only this helper, not the test that called it.
            ASSERT_TRUE (window().isVisible());
        }

        void openTrainer()
        {
            // The trainer's button sits in the metronome window, so openWindow is called before
            // this helper.
            window().trainerButton.onClick();
            ASSERT_TRUE (trainer().isVisible());
        }

        void rightClickIcon()
        {
            auto& icon = editor->metronomeButton;
            const juce::Point<float> centre { icon.getWidth() / 2.0f, icon.getHeight() / 2.0f };
            const auto right = juce::ModifierKeys::rightButtonModifier;
            // Press and release are both sent at the icon's centre, which is the whole gesture the
            // icon needs to report a right click.
            icon.mouseDown (mouseEvent (icon, centre, right, centre));
            icon.mouseUp (mouseEvent (icon, centre, right, centre));
        }

        /** Renders until the icon swings for the next beat. */
        bool nextBeat()
        {
            // The phase flips on each beat, so any change from the value noted here marks the next
            // one. This works even when two beats in a row light the same dot.
            const auto phase = editor->metronomeButton.beatPhase;
            return renderUntil ([&] { return editor->metronomeButton.beatPhase != phase; });
        }

        /** The beat dots that show as sounding. */
        std::vector<int> litDots()
        {
            std::vector<int> lit;
            // All thirteen dots are examined, hidden ones included, so a hidden dot left lit would
            // show up in the result.
            for (int i = 0; i < 13; ++i)
                if (window().dots.dotList[(size_t)i]->isLit)
                    lit.push_back (i);
            return lit;
        }

        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    using MetronomeInAHost = EditorFixture;
} // namespace

//==============================================================================
TEST_F (MetronomeWiring, PlacesTheIconAndBothWindows)
{
    const auto W = (float)editor->getWidth();
    const auto H = (float)editor->getHeight();

    auto& icon = editor->metronomeButton;
    // floatBounds is relative to the component's integer position, and the sum gives the exact
    // sub-pixel place in the editor.
    const auto iconArea = icon.floatBounds + icon.getPosition().toFloat();
    EXPECT_NEAR (iconArea.getHeight(), 0.04763f * H, 0.01f);
    EXPECT_NEAR (iconArea.getWidth(), 0.93f * 0.04763f * H, 0.01f);
    EXPECT_NEAR (iconArea.getCentreX(), 0.809f * W, 0.01f);
    EXPECT_NEAR (iconArea.getCentreY(), editor->getToolButtonsCentreY(), 0.01f);
    EXPECT_TRUE (icon.isVisible());
    EXPECT_EQ (icon.getParentComponent(), editor.get());

    const auto windowArea = window().floatBounds + window().getPosition().toFloat();
    // At an editor width of 1200 the window is 1122 wide and 0.272 * 1122, about 305.2, high. Its
    // height follows the editor's width and not the editor's height.
    EXPECT_NEAR (windowArea.getWidth(), 0.935f * W, 0.01f);
    EXPECT_NEAR (windowArea.getHeight(), 0.272f * 0.935f * W, 0.01f);
    EXPECT_NEAR (windowArea.getCentreX(), W / 2.0f, 0.01f);
    EXPECT_NEAR (windowArea.getCentreY(), H / 2.0f, 0.01f);

    const auto trainerArea = trainer().floatBounds + trainer().getPosition().toFloat();
    // The trainer takes its size from the metronome window but its centre from the editor: about
    // 881 by 159 here, slightly above the middle at 0.457 H.
    EXPECT_NEAR (trainerArea.getWidth(), 0.785f * windowArea.getWidth(), 0.01f);
    EXPECT_NEAR (trainerArea.getHeight(), 0.52f * windowArea.getHeight(), 0.01f);
    EXPECT_NEAR (trainerArea.getCentreX(), W / 2.0f, 0.01f);
    EXPECT_NEAR (trainerArea.getCentreY(), 0.457f * H, 0.01f);

    // Both windows start hidden, the trainer above the metronome window.
    EXPECT_FALSE (window().isVisible());
    EXPECT_FALSE (trainer().isVisible());
    // A higher child index is painted later and so lies in front, which puts the trainer over the
    // window when both are open.
    EXPECT_GT (editor->getIndexOfChildComponent (&trainer()), editor->getIndexOfChildComponent (&window()));
}

// The picture is taken with the trainer switched on, so the saved image shows its controls in
// their enabled look.
TEST_F (MetronomeWiring, PictureWithBothWindowsOpen)
{
    openWindow();
    openTrainer();
    trainer().isOnValueChanged (true);
    // Pumping for a moment lets updates that were posted to the message loop take effect before
    // the snapshot.
    pumpMessages (100);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (saveArtefact (image, "metronome-in-editor.png"));

    // The icon stays in the tool row below the veil; the trainer covers the window's middle.
    EXPECT_TRUE (editor->metronomeButton.isVisible());
    EXPECT_TRUE (window().getBounds().contains (trainer().getBounds().getCentre()));
}

// veilChanges records each reported change of the veil. A report is expected only when the veil
// really appears or goes, so several popups can share one veil.
TEST_F (MetronomeWiring, OpeningSetsTheBitAndShowsTheVeilOnce)
{
    openWindow();
    EXPECT_TRUE (editor->isPopupFlagSet (hv::HalvaneEditorBase::metronomePopupBit));
    EXPECT_TRUE (editor->backgroundVeil.isVisible());
    EXPECT_EQ (editor->veilChanges, std::vector<bool> { true });

    // Opened again, or over another popup's veil: no second report.
    editor->metronomeButton.onClick();
    EXPECT_EQ (editor->veilChanges, std::vector<bool> { true });

    window().getQuitButton()->onClick();
    EXPECT_FALSE (window().isVisible());
    EXPECT_FALSE (editor->isPopupFlagSet (hv::HalvaneEditorBase::metronomePopupBit));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ (editor->veilChanges, (std::vector<bool> { true, false }));

    // The about window raises the veil first. The record is then cleared, so that anything
    // reported by opening the metronome window would stand out.
    editor->burgerMenu.aboutButton.onClick();
    editor->veilChanges.clear();
    openWindow();
    EXPECT_TRUE (editor->veilChanges.empty());
    window().getQuitButton()->onClick();
    EXPECT_TRUE (editor->backgroundVeil.isVisible()) << "the about window still needs the veil";
}

TEST_F (MetronomeWiring, OpeningGivesTheWindowTheKeyboardFocus)
{
    // Keyboard focus needs a native window, so the editor is put on the desktop for this test; the
    // other tests work without one.
    ignoreXErrors();
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (100);

    openWindow();
    // Focus arrives through the window system after some delay, hence the wait of up to two
    // seconds. The argument true also accepts focus held by a child of the window.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window().hasKeyboardFocus (true); }, 2000));

    window().getQuitButton()->onClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !window().hasKeyboardFocus (true); }, 2000));

    // The native window is taken down again before the fixture ends, so that later tests start
    // without it.
    editor->removeFromDesktop();
}

// Closing has to reset everything the window had opened: the trainer and its button's mark, the
// hidden close button, the volume slider, the popup bit and the veil. A leftover would show the
// next time the window opens.
TEST_F (MetronomeWiring, ClosingWithTheTrainerOpenClosesBoth)
{
    openWindow();
    // The volume slider is opened before the trainer, so that there is some state of the window's
    // own for the close to reset.
    window().volumeButton.onClick();
    ASSERT_TRUE (window().volumeSlider.isVisible());
    openTrainer();
    EXPECT_TRUE (window().trainerButton.isActive);
    EXPECT_FALSE (window().getQuitButton()->isVisible()) << "the trainer lies over the close button";

    // The close button is hidden under the trainer; the editor closes the window as the veil does.
    window().setVisible (false);
    // Hiding the window does not by itself run the clean-up; the close callback does, so both
    // steps are made here in this order.
    window().onWindowClose();

    EXPECT_FALSE (trainer().isVisible());
    EXPECT_FALSE (window().trainerButton.isActive);
    EXPECT_TRUE (window().getQuitButton()->isVisible());
    EXPECT_FALSE (window().volumeSlider.isVisible());
    EXPECT_FALSE (window().volumeButton.isActive);
    EXPECT_FALSE (editor->isPopupFlagSet (hv::HalvaneEditorBase::metronomePopupBit));
    EXPECT_FALSE (editor->backgroundVeil.isVisible());
}

TEST_F (MetronomeWiring, VeilClickClosesTheTrainerFirst)
{
    openWindow();
    openTrainer();

    std::vector<juce::String> closed;
    // The editor's own handlers are copied before they are replaced, so that each wrapper can note
    // its name and still do the real closing.
    const auto trainerClose = trainer().onWindowClose;
    const auto windowClose = window().onWindowClose;
    trainer().onWindowClose = [&]
    {
        closed.push_back ("trainer");
        trainerClose();
    };
    window().onWindowClose = [&]
    {
        closed.push_back ("window");
        windowClose();
    };

    editor->backgroundVeil.callbackOnMouseDown();

    // One click on the veil closes both windows, the front one first. The order is recorded
    // because the final visibility alone would not reveal it.
    EXPECT_EQ (closed, (std::vector<juce::String> { "trainer", "window" }));
    EXPECT_FALSE (trainer().isVisible());
    EXPECT_FALSE (window().isVisible());
    EXPECT_FALSE (editor->backgroundVeil.isVisible());
}

TEST_F (MetronomeWiring, NoteSoundVolumeAndBackgroundCloseTheTrainer)
{
    struct Case
    {
        const char* what;
        std::function<void (hv::MetronomePopupWindow&)> act;
    };

    // Each action belongs to the metronome window and must close the trainer without closing the
    // window itself. The loop relies on that, since it opens the window only once.
    const Case cases[] = {
        { "note", [] (hv::MetronomePopupWindow& w) { w.noteButton.onClick(); } },
        { "sound", [] (hv::MetronomePopupWindow& w) { w.soundButton.onClick(); } },
        { "volume", [] (hv::MetronomePopupWindow& w) { w.volumeButton.onClick(); } },
        { "background",
          [] (hv::MetronomePopupWindow& w)
          {
              // The point is 5 pixels in from the left and bottom edges, in a corner of the
              // window, so that the window's own mouse handler gets a background click.
              const juce::Point<float> p { 5.0f, w.getHeight() - 5.0f };
              w.mouseUp (mouseEvent (w, p, {}, p));
          } },
    };

    openWindow();
    for (const auto& c : cases)
    {
        openTrainer();
        c.act (window());
        EXPECT_FALSE (trainer().isVisible()) << c.what;
        EXPECT_FALSE (window().trainerButton.isActive) << c.what;
        EXPECT_TRUE (window().getQuitButton()->isVisible()) << c.what;
        EXPECT_TRUE (window().isVisible()) << c.what;
    }
}

TEST_F (MetronomeWiring, NoteAndSoundButtonsStepTheEngineAndShowItsValue)
{
    openWindow();
    // The note value starts at 0 and wraps after 3, so four clicks return to the start. The sound
    // below wraps after 2, giving three steps.
    for (int expected : { 1, 2, 3, 0 })
    {
        window().noteButton.onClick();
        EXPECT_EQ (engine().getNoteValue(), expected);
        // The engine and the button are checked separately: a button that counted for itself could
        // drift from the engine and still look right in one of the two.
        EXPECT_EQ (window().noteButton.noteValue, expected);
    }
    for (int expected : { 1, 2, 0 })
    {
        window().soundButton.onClick();
        EXPECT_EQ (engine().getSoundId(), expected);
        EXPECT_EQ (window().soundButton.soundId, expected);
    }
}

TEST_F (MetronomeWiring, ControlsStartFromTheEnginesState)
{
    // A state the engine already holds when the next editor is built over it.
    engine().toggleAccent (0);
    // Accent 0 is on from the start, so toggling it above turns it off, and toggling 3 turns that
    // on. Dot 3 is then the only accent the new editor may show.
    engine().toggleAccent (3);
    engine().cycleNoteValue();
    engine().cycleSound();
    engine().cycleSound();
    engine().setNumBeats (6);
    // A second editor is built over the same processor, so it has to read its state from the
    // engine instead of starting from its own defaults.
    makeEditor (1200, true);
    pumpMessages (100);

    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (window().dots.dotList[(size_t)i]->isAccented, i == 3) << i;
    EXPECT_EQ (window().noteButton.noteValue, 1);
    EXPECT_EQ (window().soundButton.soundId, 2);
    EXPECT_EQ (window().numBeats, 6);
    EXPECT_EQ (window().dots.numVisibleDots, 6);
    EXPECT_TRUE (window().dots.dotList[5]->isVisible());
    EXPECT_FALSE (window().dots.dotList[6]->isVisible());
    EXPECT_EQ (window().beatsLabel.getText(), "6");
    EXPECT_DOUBLE_EQ (window().volumeSlider.getValue(), 0.0);
    // The engine's own trainer values, not the bridge's defaults without an engine.
    EXPECT_DOUBLE_EQ (trainer().jumpSlider.getValue(), (double)engine().getTrainerJump());
    // The expected values are read from the engine and not written as numbers, so the check holds
    // for any starting value the engine may have.
    EXPECT_DOUBLE_EQ (trainer().intervalSlider.getValue(), (double)engine().getTrainerInterval());
}

TEST_F (MetronomeWiring, AccentDotShowsTheEnginesAccent)
{
    openWindow();
    auto& dot = *window().dots.dotList[4];
    ASSERT_FALSE (dot.isAccented);

    // The callback is called directly with the index, as the row does when a dot is clicked. The
    // dot does not change its own look; the accent comes back from the engine.
    window().dots.accentDotClicked (4);
    EXPECT_TRUE (engine().isAccented (4));
    EXPECT_TRUE (dot.isAccented);

    // The second call toggles the accent back, so both directions pass through the engine and
    // reach the dot.
    window().dots.accentDotClicked (4);
    EXPECT_FALSE (engine().isAccented (4));
    EXPECT_FALSE (dot.isAccented);
}

TEST_F (MetronomeWiring, BeatsAreClampedByTheEngine)
{
    struct Case
    {
        int requested;
        int shown;
        bool minusEnabled;
        bool plusEnabled;
    };

    // The engine keeps the count between 2 and 13: a request for 1 becomes 2 and one for 20
    // becomes 13. At either limit the button that would go further is disabled.
    const Case cases[] = { { 1, 2, false, true }, { 5, 5, true, true }, { 20, 13, true, false } };

    openWindow();
    for (const auto& c : cases)
    {
        // The argument is the wanted count and not a step. The expectations below use the engine's
        // answer, so the controls must show the clamped value and not the request.
        window().beatsButtonClicked (c.requested);

        EXPECT_EQ (engine().getNumBeats(), c.shown) << c.requested;
        EXPECT_EQ (window().numBeats, c.shown) << c.requested;
        EXPECT_EQ (window().dots.numVisibleDots, c.shown) << c.requested;
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ (window().dots.dotList[(size_t)i]->isVisible(), i < c.shown) << c.requested << " dot " << i;
        EXPECT_EQ (window().beatsLabel.getText(), juce::String (c.shown));
        EXPECT_EQ (window().beatsMinusButton.isEnabled(), c.minusEnabled) << c.requested;
        EXPECT_EQ (window().beatsPlusButton.isEnabled(), c.plusEnabled) << c.requested;
    }
}

// Changes enter through the trainer window's callbacks, reach the engine and come back to the
// controls. The switch also decides whether the jump slider is enabled.
TEST_F (MetronomeWiring, TrainerSwitchAndValuesGoToTheEngineAndBack)
{
    openWindow();
    openTrainer();

    trainer().isOnValueChanged (true);
    EXPECT_TRUE (engine().isTrainerOn());
    EXPECT_TRUE (trainer().onOffButton.getToggleState());
    EXPECT_TRUE (window().trainerButton.isTrainerOn);
    EXPECT_TRUE (trainer().jumpSlider.isEnabled());

    trainer().jumpValueChanged (25);
    trainer().intervalValueChanged (4);
    EXPECT_EQ (engine().getTrainerJump(), 25);
    EXPECT_EQ (engine().getTrainerInterval(), 4);
    // The callbacks were called without moving the sliders, so the sliders can hold these values
    // only if the accepted ones were sent back.
    EXPECT_DOUBLE_EQ (trainer().jumpSlider.getValue(), 25.0);
    EXPECT_DOUBLE_EQ (trainer().intervalSlider.getValue(), 4.0);

    trainer().isOnValueChanged (false);
    EXPECT_FALSE (engine().isTrainerOn());
    EXPECT_FALSE (window().trainerButton.isTrainerOn);
    EXPECT_FALSE (trainer().jumpSlider.isEnabled());
}

//==============================================================================
TEST_F (MetronomeWiring, EngineRunsAtOneHundredTwentyOnceTheEditorIsBuilt)
{
    // The fader reports its starting value on a later turn of the message loop.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine().getBpm() == 120; }));
    // The host tempo is updated while a block is processed, so one block must be rendered before
    // it is read.
    renderBlock();
    EXPECT_DOUBLE_EQ (processor->hostBpm.load(), 120.0);
}

TEST_F (MetronomeWiring, HostTempoFollowsTheEngine)
{
    // The fader's late starting report is awaited first; if it arrived during the loop it could
    // overwrite a tempo under test.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine().getBpm() == 120; }));

    for (int bpm : { 150, 40, 300, 97 })
    {
        // Synchronous notification runs the fader's listeners before the call returns, so the
        // engine can be read on the next line without pumping messages.
        window().bpmFader.setValue ((double)bpm, juce::sendNotificationSync);
        EXPECT_EQ (engine().getBpm(), bpm);
        renderBlock();
        EXPECT_DOUBLE_EQ (processor->hostBpm.load(), (double)bpm);
    }
}

// The icon's right click works as a play switch, and the engine, the icon and the window's play
// and pause buttons must agree after each click.
TEST_F (MetronomeWiring, RightClickTwiceStartsAndStops)
{
    openWindow();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine().getBpm() == 120; }));

    rightClickIcon();
    EXPECT_TRUE (engine().isPlaying());
    EXPECT_TRUE (editor->metronomeButton.isPlaying);
    EXPECT_FALSE (window().playButton.isVisible());
    EXPECT_TRUE (window().pauseButton.isVisible());

    // Beats light their dot and swing the icon.
    const auto phase = editor->metronomeButton.beatPhase;
    // A lit dot shows that a beat travelled from the audio block through the bridge to the window.
    // The phase noted above must have flipped by then.
    ASSERT_TRUE (renderUntil ([&] { return !litDots().empty(); }));
    EXPECT_NE (editor->metronomeButton.beatPhase, phase);

    rightClickIcon();
    EXPECT_FALSE (engine().isPlaying());
    EXPECT_FALSE (editor->metronomeButton.isPlaying);
    // Stopping also resets the phase, so the icon does not stay in its swung position.
    EXPECT_FALSE (editor->metronomeButton.beatPhase);
    EXPECT_TRUE (window().playButton.isVisible());
    EXPECT_FALSE (window().pauseButton.isVisible());
    EXPECT_TRUE (litDots().empty());

    // Nothing lights up again while stopped.
    for (int i = 0; i < 100; ++i)
    {
        // A hundred blocks are about 1.07 s. At 120 bpm a beat comes every 0.5 s, so a metronome
        // still running would light a dot in this time.
        renderBlock();
        bridgeTick();
    }
    EXPECT_TRUE (litDots().empty());
}

TEST_F (MetronomeWiring, PlayAndPauseButtonsDriveTheEngineAndTheIcon)
{
    openWindow();
    window().playButton.onClick();
    EXPECT_TRUE (engine().isPlaying());
    EXPECT_TRUE (editor->metronomeButton.isPlaying);
    EXPECT_TRUE (window().pauseButton.isVisible());

    // Waiting for a lit dot first gives the pause something to clear; otherwise the last check
    // would hold even if nothing were cleared.
    ASSERT_TRUE (renderUntil ([&] { return !litDots().empty(); }));

    window().pauseButton.onClick();
    EXPECT_FALSE (engine().isPlaying());
    EXPECT_FALSE (editor->metronomeButton.isPlaying);
    EXPECT_TRUE (window().playButton.isVisible());
    EXPECT_TRUE (litDots().empty());
}

TEST_F (MetronomeWiring, LoweringBeatsJustBeforeTheLastBeatLightsDotZero)
{
    openWindow();
    // At 300 bpm a beat lasts 0.2 s, or 9600 samples, which is 18.75 blocks. With a bridge period
    // after every block, no beat can slip by unseen between two periods.
    window().bpmFader.setValue (300.0, juce::sendNotificationSync);
    window().playButton.onClick();

    // Four beats: wait for the third (dot 2), then drop to three beats before the fourth sounds.
    ASSERT_TRUE (renderUntil ([&] { return litDots() == std::vector<int> { 2 }; }));
    // The click comes right after the third beat is seen, long before the next one is due, so the
    // bar in progress still has its fourth beat to play.
    window().beatsMinusButton.onClick();
    ASSERT_EQ (engine().getNumBeats(), 3);

    // The engine still plays the old fourth beat (dot 3); no such dot shows, so dot 0 lights. Then the
    // bar starts again from dot 0.
    for (const auto& expected : { std::vector<int> { 0 }, std::vector<int> { 0 }, std::vector<int> { 1 } })
    {
        // Two beats in a row are expected on dot 0, so waiting for a different dot would miss one.
        // nextBeat follows the icon's phase, which changes on both.
        ASSERT_TRUE (nextBeat());
        EXPECT_EQ (litDots(), expected);
    }
    EXPECT_FALSE (window().dots.dotList[3]->isVisible());
}

TEST_F (MetronomeWiring, TapTempoMovesTheFaderWithinOneBridgePeriod)
{
    openWindow();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine().getBpm() == 120; }));

    // Taps 0.4 s apart: about 150 bpm, measured in whole blocks.
    const int blocksPerTap = (int)(0.4 * sampleRate / blockSize);
    // A gap is (int) 37.5 = 37 blocks, or 18944 samples, about 0.395 s, which makes 152 bpm. Four
    // taps give three such gaps.
    for (int tap = 0; tap < 4; ++tap)
    {
        window().tapTempoButtonClicked();
        for (int i = 0; i < blocksPerTap; ++i)
            renderBlock();
    }

    const auto tapped = engine().getBpm();
    // The range leaves room for the rounding to whole blocks; the exact result is then taken from
    // the engine for the comparisons below.
    ASSERT_GE (tapped, 145);
    ASSERT_LE (tapped, 155);

    // No bridge period has run during the taps, so this single one has to carry the new tempo to
    // the fader.
    bridgeTick();
    EXPECT_EQ ((int)window().bpmFader.getValue(), tapped);

    // The label and the fader's own report are given time on the message loop, so that a report
    // which changed the engine's tempo would be noticed.
    pumpMessages (100);
    EXPECT_EQ (window().bpmValueLabel.getText(), juce::String (tapped));
    EXPECT_EQ (engine().getBpm(), tapped) << "the fader's report back leaves the tempo as it is";
}

TEST_F (MetronomeWiring, OutputCarriesClicksWhilePlaying)
{
    // The peak is the largest magnitude over all channels and blocks. The reference to the
    // rendered block is used up before the next call overwrites the buffer.
    const auto peakOver = [this] (int blocks)
    {
        auto peak = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            const auto& out = renderBlock();
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                peak = juce::jmax (peak, out.getMagnitude (ch, 0, out.getNumSamples()));
        }
        return peak;
    };

    // 48000 / 512 is 93.75, cut to 93, and the extra block makes 94, so the measured span is never
    // shorter than a second.
    const int oneSecond = (int)(sampleRate / blockSize) + 1;
    const auto silentPeak = peakOver (oneSecond);

    openWindow();
    window().playButton.onClick();
    const auto playingPeak = peakOver (oneSecond);

    window().pauseButton.onClick();
    // Two blocks are rendered and ignored after the pause, so the end of a click still sounding
    // does not count as output of the stopped metronome.
    peakOver (2);
    const auto stoppedPeak = peakOver (oneSecond);

    EXPECT_GT (playingPeak, 0.05f);
    // The processor's own output for silence is the yardstick. The floor of 0.0001 keeps the
    // comparison meaningful when that output is exactly zero.
    EXPECT_GT (playingPeak, 20.0f * juce::jmax (silentPeak, 1.0e-4f));
    EXPECT_LE (stoppedPeak, juce::jmax (2.0f * silentPeak, 1.0e-4f));
}

//==============================================================================
TEST_F (MetronomeInAHost, PlugInEditorAddsNothingAndNeverDrivesTheEngine)
{
    auto& e = makeEditor (1200, false);
    processor->prepareToPlay (sampleRate, blockSize);
    // The tempo is noted before anything is touched, so the later check asks for no change and not
    // for a certain number.
    const auto bpmBefore = processor->metronome.getBpm();

    EXPECT_EQ (e.metronomeButton.getParentComponent(), nullptr);
    EXPECT_EQ (e.metronomePopupWindow.getParentComponent(), nullptr);
    EXPECT_EQ (e.metronomeTrainerPopupWindow.getParentComponent(), nullptr);
    EXPECT_FALSE (e.metronomeButton.isVisible());

    // The members are there, unwired: their actions reach nothing.
    e.metronomePopupWindow.playButton.onClick();
    e.metronomePopupWindow.tapTempoButtonClicked();
    e.metronomePopupWindow.beatsButtonClicked (7);
    // These calls would start, tap and set beats in the standalone editor. Here they must be
    // harmless to call and leave the engine as it was.
    e.metronomeButton.onRightClick();
    // In the standalone editor the fader's starting value reaches the engine on a later message.
    // Pumping here gives such a report the chance to arrive, so its absence is really tested.
    pumpMessages (200);

    juce::AudioBuffer<float> block (
        juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
    {
        block.clear();
        processor->processBlock (block, midi);
    }
    // The bridge's timer callback is run once by hand, to show that it copes without an engine and
    // does not start anything.
    static_cast<juce::Timer&> (e.metronomeManager).timerCallback();

    EXPECT_FALSE (processor->metronome.isPlaying());
    EXPECT_EQ (processor->metronome.getBpm(), bpmBefore);
    // Seven was the count asked for above, so any other number shows that the request did not get
    // through.
    EXPECT_NE (processor->metronome.getNumBeats(), 7);
    EXPECT_FALSE (processor->metronome.isTapTempoActive());
    EXPECT_FALSE (e.isPopupFlagSet (hv::HalvaneEditorBase::metronomePopupBit));

    // The bridge has no engine and answers with its defaults.
    EXPECT_EQ (e.metronomeManager.getBpm(), 120);
    EXPECT_EQ (e.metronomeManager.getTrainerJump(), 2);
}
