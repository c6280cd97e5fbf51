/*
 * Binds the metronome's controls to metronomeManager in both directions. User actions come in
 * through callbacks wired in addMetronomePopupWindow and change the manager; where the manager may
 * settle on a different value, the handler reads it back and shows that. Beats and tempo changes
 * travel the other way, from the manager's callbacks to the dots, the icon and the fader.
 * addMetronomeComponents has to run before addMetronomePopupWindow, because the latter ends by
 * copying the engine's settings into the controls. Each popup is opened by showing it and then
 * calling its onWindowOpen, and closed through closeIfVisible, so the open and close handlers stay
 * paired.
 */
#include "editor/HalvaneEditorBase.h"

#include "kit/KeyboardFocusRequest.h"

// The metronome's icon, window and speed-trainer window; standalone only. In a host none of this is
// added or wired, and the bridge keeps no engine.
namespace hv
{
    namespace
    {
        // Bounds for the number of dots shown, whatever the beat count says: 1 beat would still
        // show 2 dots, and 14 would show 13.
        constexpr int minVisibleDots = 2;
        constexpr int maxVisibleDots = 13;

        /** Hides a popup that shows and tells its owner. */
        void closeIfVisible (HVPopupWindow& window)
        {
            // A hidden window must not report a close. Otherwise closing the trainer "just in
            // case", as several handlers do, would run onTrainerPopupClosed each time and move the
            // keyboard focus.
            if (!window.isVisible())
                return;

            window.setVisible (false);
            window.onWindowClose();
        }
    } // namespace

    void HalvaneEditorBase::addMetronomeComponents()
    {
        // Only the standalone application drives the engine; the bridge reaches it from here on.
        metronomeManager.setEngine (&processor.metronome);

        const auto& text = componentNames->metronome;
        metronomeButton.setName (text.name);
        metronomeButton.setDescription (text.description);
        metronomeButton.setHelpText (text.helpText);
        addAndMakeVisible (metronomeButton);
        metronomeButton.onClick = [this] { onMetronomeIconClicked(); };
    }

    void HalvaneEditorBase::addMetronomePopupWindow()
    {
        auto& window = metronomePopupWindow;
        // Added hidden, unlike the icon. The index -1 puts it in front of the children already
        // there; the trainer is added later the same way and so lies above this window.
        addChildComponent (window, -1);

        window.onWindowOpen = [this] { onMetronomePopupOpened(); };
        window.onWindowClose = [this] { onMetronomePopupClosed(); };
        // A right click on the icon starts or stops the metronome without opening the window.
        metronomeButton.onRightClick = [this] { onMetronomePlayPauseToggled(); };
        window.tapTempoButtonClicked = [this] { onMetronomeTapTempo(); };
        window.accentDotClicked = [this] (int dot) { onMetronomeAccentDotClicked (dot); };
        window.noteButtonClicked = [this] { onMetronomeNoteClicked(); };
        window.trainerButtonClicked = [this] { onMetronomeTrainerClicked(); };
        window.soundButtonClicked = [this] { onMetronomeSoundClicked(); };
        window.volumeButtonClicked = [this] { onMetronomeVolumeClicked(); };
        window.beatsButtonClicked = [this] (int beats) { onMetronomeBeatsChanged (beats); };
        metronomeManager.onMetronomeClick = [this] (int dot) { onMetronomeClick (dot); };
        metronomeManager.onMetronomeClickAccent = [this] (int dot) { onMetronomeClickAccent (dot); };
        metronomeManager.onBpmUpdate = [this] (int bpm) { onMetronomeBpmUpdate (bpm); };
        window.bpmSliderValueChanged = [this] (int bpm) { onMetronomeBpmSliderChanged (bpm); };
        window.volumeValueChanged = [this] (float decibels) { onMetronomeVolumeChanged (decibels); };
        window.playButtonClicked = [this] { onMetronomePlayClicked(); };
        window.pauseButtonClicked = [this] { onMetronomePauseClicked(); };
        window.backgroundClicked = [this] { onMetronomeBackgroundClicked(); };

        auto& trainer = metronomeTrainerPopupWindow;
        addChildComponent (trainer, -1);

        trainer.onWindowOpen = [this] { onTrainerPopupOpened(); };
        trainer.onWindowClose = [this] { onTrainerPopupClosed(); };
        trainer.isOnValueChanged = [this] (bool on) { onTrainerToggled (on); };
        trainer.jumpValueChanged = [this] (int bpmStep) { onTrainerJumpChanged (bpmStep); };
        trainer.intervalValueChanged = [this] (int bars) { onTrainerIntervalChanged (bars); };

        // The tempo is not taken over: the fader starts at 120 and reports it once the message loop
        // runs, so the engine plays 120 whenever an editor is built.
        syncMetronomeControlsWithEngine();
    }

    // Makes the controls match the settings the engine already has, so that a newly built editor
    // does not show its own defaults for them.
    void HalvaneEditorBase::syncMetronomeControlsWithEngine()
    {
        auto& window = metronomePopupWindow;

        // Goes through the whole list, hidden dots included, so that a dot revealed later by a
        // higher beat count already shows the right accent.
        for (int i = 0; i < (int)window.dots.dotList.size(); ++i)
        {
            auto* dot = window.dots.dotList[(size_t)i];
            dot->isAccented = metronomeManager.isAccented (i);
            dot->repaint();
        }

        if (const auto noteValue = metronomeManager.getNoteValue(); window.noteButton.noteValue != noteValue)
        {
            window.noteButton.noteValue = noteValue;
            window.noteButton.updateImage();
        }

        if (const auto soundId = metronomeManager.getSoundId(); window.soundButton.soundId != soundId)
        {
            window.soundButton.soundId = soundId;
            window.soundButton.updateImage();
        }

        window.numBeats = metronomeManager.getNumBeats();
        // The count is stored before updateVisibleDots is called, so that the update works from
        // the new number.
        window.dots.numVisibleDots = juce::jlimit (minVisibleDots, maxVisibleDots, window.numBeats);
        window.dots.updateVisibleDots();
        window.updateBeatsControls();

        // With an asynchronous notification the listeners run later from the message loop, after
        // this method has finished, and not in the middle of the sync.
        window.volumeSlider.setValue ((double)metronomeManager.getGainDecibels(), juce::sendNotificationAsync);
        metronomeTrainerPopupWindow.jumpSlider.setValue ((double)metronomeManager.getTrainerJump(),
                                                         juce::sendNotificationAsync);
        metronomeTrainerPopupWindow.intervalSlider.setValue ((double)metronomeManager.getTrainerInterval(),
                                                             juce::sendNotificationAsync);
    }

    void HalvaneEditorBase::closeMetronomeTrainerPopup()
    {
        closeIfVisible (metronomeTrainerPopupWindow);
    }

    void HalvaneEditorBase::closeMetronomePopup()
    {
        closeIfVisible (metronomePopupWindow);
    }

    void HalvaneEditorBase::showMetronomePlaying (bool playing)
    {
        metronomeButton.isPlaying = playing;
        // Stopping resets the phase, so the next run starts alike: the first click turns it true,
        // the second false, and so on.
        if (!playing)
            metronomeButton.beatPhase = false;
        metronomeButton.repaint();
    }

    //==============================================================================
    void HalvaneEditorBase::onMetronomeIconClicked()
    {
        juce::Logger::writeToLog ("metronome button clicked");
        metronomePopupWindow.setVisible (true);
        // Called after setVisible, so the window is already visible when the handler asks for
        // keyboard focus.
        metronomePopupWindow.onWindowOpen();
    }

    void HalvaneEditorBase::onMetronomePopupOpened()
    {
        setPopupFlag (metronomePopupBit, true);
        showBackgroundVeil();
        // Focus in the window, so its keys work at once.
        KeyboardFocusRequest::request (metronomePopupWindow);
    }

    void HalvaneEditorBase::onMetronomePopupClosed()
    {
        setPopupFlag (metronomePopupBit, false);
        hideBackgroundVeil();
        metronomePopupWindow.closeVolumeSlider();
        // The trainer cannot outlive the window it belongs to. Its close handler also brings back
        // the quit button, ready for the next opening.
        closeMetronomeTrainerPopup();
        // This has to come last: closing the trainer requests focus for the metronome window,
        // which is hidden by now, and the editor's request must follow that one.
        KeyboardFocusRequest::request (*this);
    }

    // Switches on the manager's state, not on which button is showing. The click comes from the
    // icon, so the window's play and pause buttons have to be swapped here by hand.
    void HalvaneEditorBase::onMetronomePlayPauseToggled()
    {
        auto& window = metronomePopupWindow;

        if (metronomeManager.isPlaying())
        {
            metronomeManager.stop();
            showMetronomePlaying (false);
            window.playButton.setVisible (true);
            window.pauseButton.setVisible (false);
            // No further click will move the highlight, so the last beat's dot would otherwise
            // stay lit.
            window.dots.clearLitDots();
            return;
        }

        metronomeManager.start();
        showMetronomePlaying (true);
        window.playButton.setVisible (false);
        window.pauseButton.setVisible (true);
    }

    void HalvaneEditorBase::onMetronomeTapTempo()
    {
        // The fader is not touched here; a tempo from the manager reaches it through
        // onMetronomeBpmUpdate.
        metronomeManager.tapTempo();
    }

    void HalvaneEditorBase::onMetronomeAccentDotClicked (int dot)
    {
        auto& dotList = metronomePopupWindow.dots.dotList;
        // Checked before the manager is changed, so an index without a dot alters neither side.
        // With 13 dots, 12 passes while -1 and 13 return; an empty list rejects every index.
        if (!juce::isPositiveAndBelow (dot, (int)dotList.size()))
            return;

        metronomeManager.toggleAccent (dot);
        // Read back instead of flipped locally, so the dot cannot drift from the manager's accent.
        dotList[(size_t)dot]->isAccented = metronomeManager.isAccented (dot);
        dotList[(size_t)dot]->repaint();
    }

    void HalvaneEditorBase::onMetronomeNoteClicked()
    {
        closeMetronomeTrainerPopup();
        metronomeManager.cycleNoteValue();

        auto& button = metronomePopupWindow.noteButton;
        // The image is rebuilt only if the cycle really led to another value.
        if (const auto noteValue = metronomeManager.getNoteValue(); button.noteValue != noteValue)
        {
            button.noteValue = noteValue;
            button.updateImage();
            button.repaint();
        }
    }

    void HalvaneEditorBase::onMetronomeTrainerClicked()
    {
        auto& trainer = metronomeTrainerPopupWindow;
        if (trainer.isVisible())
        {
            closeMetronomeTrainerPopup();
            return;
        }

        trainer.setVisible (true);
        trainer.onWindowOpen();
    }

    void HalvaneEditorBase::onMetronomeSoundClicked()
    {
        closeMetronomeTrainerPopup();
        metronomeManager.cycleSound();

        auto& button = metronomePopupWindow.soundButton;
        if (const auto soundId = metronomeManager.getSoundId(); button.soundId != soundId)
        {
            button.soundId = soundId;
            button.updateImage();
            button.repaint();
        }
    }

    void HalvaneEditorBase::onMetronomeVolumeClicked()
    {
        // Only the trainer is handled here; the gain changes through onMetronomeVolumeChanged.
        closeMetronomeTrainerPopup();
    }

    void HalvaneEditorBase::onMetronomeBeatsChanged (int beats)
    {
        auto& window = metronomePopupWindow;

        // The engine clamps the count to 2..13.
        metronomeManager.setNumBeats (beats);
        // Shows the count the engine accepted, not the one asked for: a request for 14 comes back
        // as 13.
        window.numBeats = metronomeManager.getNumBeats();
        window.dots.numVisibleDots = juce::jlimit (minVisibleDots, maxVisibleDots, window.numBeats);
        window.dots.updateVisibleDots();
        window.updateBeatsControls();
    }

    void HalvaneEditorBase::onMetronomeClick (int dot)
    {
        // highlightDot lights dot 0 when the beat lies beyond the visible dots (beats just lowered).
        auto& dots = metronomePopupWindow.dots;
        // Set first, because highlightDot works from the stored index.
        dots.litDot = dot;
        dots.highlightDot();

        // Flipping on each click makes the icon alternate between two states in time with the
        // beat.
        metronomeButton.beatPhase = !metronomeButton.beatPhase;
        metronomeButton.repaint();
    }

    void HalvaneEditorBase::onMetronomeClickAccent (int dot)
    {
        // An accented beat moves the highlight like any other; the accent itself is shown by the
        // dot's isAccented.
        onMetronomeClick (dot);
    }

    void HalvaneEditorBase::onMetronomeBpmUpdate (int bpm)
    {
        // The fader reports back through bpmSliderValueChanged, which finds the engine's tempo unchanged.
        metronomePopupWindow.bpmFader.setValue ((double)bpm, juce::sendNotificationAsync);
    }

    void HalvaneEditorBase::onMetronomeBpmSliderChanged (int bpm)
    {
        // Reached both when the user moves the fader and when the fader echoes a tempo set by
        // onMetronomeBpmUpdate.
        metronomeManager.setBpm (bpm);
    }

    void HalvaneEditorBase::onMetronomeVolumeChanged (float decibels)
    {
        metronomeManager.setGainDecibels (decibels);
    }

    void HalvaneEditorBase::onMetronomePlayClicked()
    {
        metronomeManager.start();
        showMetronomePlaying (true);
    }

    void HalvaneEditorBase::onMetronomePauseClicked()
    {
        metronomeManager.stop();
        showMetronomePlaying (false);
    }

    void HalvaneEditorBase::onMetronomeBackgroundClicked()
    {
        closeMetronomeTrainerPopup();
    }

    void HalvaneEditorBase::onTrainerPopupOpened()
    {
        // Hidden while the trainer is open; onTrainerPopupClosed shows it again.
        metronomePopupWindow.setQuitButtonVisible (false);
    }

    void HalvaneEditorBase::onTrainerPopupClosed()
    {
        auto& button = metronomePopupWindow.trainerButton;
        // Only the open state is cleared. isTrainerOn stays as it is, since closing the window
        // does not switch the trainer off.
        button.isActive = false;
        button.updateImage();
        button.repaint();

        metronomePopupWindow.setQuitButtonVisible (true);
        KeyboardFocusRequest::request (metronomePopupWindow);
    }

    void HalvaneEditorBase::onTrainerToggled (bool on)
    {
        metronomeManager.setTrainerOn (on);

        const auto isOn = metronomeManager.isTrainerOn();
        // Sent without notification, so that setting the button does not call back into this
        // handler.
        metronomeTrainerPopupWindow.onOffButton.setToggleState (isOn, juce::dontSendNotification);
        metronomeTrainerPopupWindow.updateControlsEnabled();

        auto& button = metronomePopupWindow.trainerButton;
        button.isTrainerOn = isOn;
        button.updateImage();
        button.repaint();
    }

    void HalvaneEditorBase::onTrainerJumpChanged (int bpmStep)
    {
        metronomeManager.setTrainerJump (bpmStep);
        // If the manager settled on another step, the slider moves to it. Setting a JUCE slider to
        // the value it already has sends no notification, so the exchange ends there.
        metronomeTrainerPopupWindow.jumpSlider.setValue ((double)metronomeManager.getTrainerJump(),
                                                         juce::sendNotificationAsync);
    }

    void HalvaneEditorBase::onTrainerIntervalChanged (int bars)
    {
        metronomeManager.setTrainerInterval (bars);
        metronomeTrainerPopupWindow.intervalSlider.setValue ((double)metronomeManager.getTrainerInterval(),
                                                             juce::sendNotificationAsync);
    }

    //==============================================================================
    void HalvaneEditorBase::layoutMetronomeComponents()
    {
        // Everything scales with the editor, and the icon is placed by its centre. At 1000 by
        // 1000, h is 47.63, w about 44.3 and the left edge about 786.9.
        const auto H = (float)getHeight();
        const auto h = 0.04763f * H;
        const auto w = 0.93f * h;
        const auto centreX = 0.809f * (float)getWidth();
        const auto centreY = getToolButtonsCentreY();
        metronomeButton.setFloatBounds ({ centreX - 0.5f * w, centreY - 0.5f * h, w, h });
    }

    void HalvaneEditorBase::layoutMetronomePopupWindows()
    {
        const auto W = (float)getWidth();
        const auto H = (float)getHeight();

        // The height follows from the width, which keeps the window's proportions in any editor
        // shape. At 1000 by 600 it is 935 by 254.3, centred at x 32.5 and y 172.8.
        const auto windowWidth = 0.935f * W;
        const auto windowHeight = 0.272f * windowWidth;
        metronomePopupWindow.setFloatBounds (
            { 0.5f * (W - windowWidth), 0.5f * (H - windowHeight), windowWidth, windowHeight });

        // Sized from the metronome window but placed in editor coordinates, slightly above the
        // middle. At 1000 by 600 it is about 734 by 132.2 and spans y 208.1 to 340.3, inside the
        // window's 172.8 to 427.2.
        const auto trainerWidth = 0.785f * windowWidth;
        const auto trainerHeight = 0.52f * windowHeight;
        metronomeTrainerPopupWindow.setFloatBounds (
            { 0.5f * (W - trainerWidth), 0.457f * H - 0.5f * trainerHeight, trainerWidth, trainerHeight });
    }
} // namespace hv
