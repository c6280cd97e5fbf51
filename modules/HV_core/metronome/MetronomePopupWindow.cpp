/*
 * Turns clicks, drags and keys into calls on the window's function members, and lays the widgets
 * out as fractions of its width and height. The constructor names the children, adds them and then
 * installs their handlers, so values set with asynchronous notification while adding are reported
 * after the handlers exist. Tempo changes from the keys, the plus and minus buttons and the large
 * value all go through the fader, whose handler also enables or disables plus and minus. The
 * volume slider and the trainer button's active look are temporary: the note and sound buttons
 * clear both.
 */
#include "MetronomePopupWindow.h"

#include "tuner/TunerQuitButton.h"

namespace hv
{
    namespace
    {
        // The description and help text are what JUCE's accessibility support passes to screen
        // readers.
        void setTexts (juce::Component& component, const ComponentText& text)
        {
            component.setName (text.name);
            component.setDescription (text.description);
            component.setHelpText (text.helpText);
        }

        // The circle buttons' side and the gaps between them, as fractions of the window's height and width.
        constexpr float circleButtonSide = 0.195f;
        constexpr float circleButtonGap = 0.015f;
        // The close button's side as a fraction of the width, and how far it reaches past the corner.
        constexpr float quitButtonSide = 0.039f;
        // Both are fractions of the button's own side: 0.26 of it stays inside the right edge, so
        // 0.74 sticks out, and 0.82 rises above the top.
        constexpr float quitButtonInsetX = 0.26f;
        constexpr float quitButtonRiseY = 0.82f;
    } // namespace

    MetronomePopupWindow::MetronomePopupWindow()
    {
        drawLogo = false;
        // Without this the window could not take the focus, and keyPressed would not get its
        // shortcuts.
        setWantsKeyboardFocus (true);

        setComponentTexts();
        addComponents();
        setLambdas();

        // The close button overhangs the top-right corner and must be drawn whole.
        setPaintingIsUnclipped (true);
    }

    MetronomePopupWindow::~MetronomePopupWindow() = default;

    void MetronomePopupWindow::setComponentTexts()
    {
        const auto& names = *componentNames;
        setTexts (bpmValueSlider, names.bpm);
        setTexts (bpmFader, names.bpm);
        setTexts (bpmPlusButton, names.increaseBpm);
        setTexts (bpmMinusButton, names.decreaseBpm);
        setTexts (tapTempoButton, names.tapTempo);
        setTexts (playButton, names.startMetronome);
        setTexts (pauseButton, names.stopMetronome);
        setTexts (beatsMinusButton, names.decreaseBeats);
        setTexts (beatsPlusButton, names.increaseBeats);
        setTexts (volumeSlider, names.metronomeVolume);
        setTexts (noteButton, names.noteValue);
        setTexts (trainerButton, names.speedTrainer);
        setTexts (soundButton, names.metronomeTone);
        setTexts (volumeButton, names.showVolumeSlider);
    }

    void MetronomePopupWindow::addComponents()
    {
        addAndMakeVisible (bpmTextLabel);
        addAndMakeVisible (bpmValueLabel);
        // Added after its label and laid over the same rectangle, so the slider lies in front and
        // gets the mouse first.
        addAndMakeVisible (bpmValueSlider);
        addAndMakeVisible (tapTempoButton);
        addAndMakeVisible (playButton);
        // Starts hidden: play and pause share one place, and their handlers keep one of the two
        // showing.
        addChildComponent (pauseButton);
        addAndMakeVisible (bpmFader);
        addAndMakeVisible (bpmMinusButton);
        addAndMakeVisible (bpmPlusButton);
        addAndMakeVisible (dots);
        addAndMakeVisible (beatsLabel);
        addAndMakeVisible (beatsTextLabel);
        addAndMakeVisible (beatsMinusButton);
        addAndMakeVisible (beatsPlusButton);
        addAndMakeVisible (noteButton);
        addAndMakeVisible (trainerButton);
        addAndMakeVisible (soundButton);
        addAndMakeVisible (volumeButton);
        addChildComponent (volumeSlider);

        setQuitButton (new TunerQuitButton());

        // The range comes before the value because a JUCE slider clamps a new value to the range
        // in force. The interval of 0 leaves the fader continuous, so its handlers must cut
        // fractions off themselves.
        bpmFader.setRange ((double)minBpm, (double)maxBpm, 0.0);
        bpmFader.setValue ((double)defaultBpm, juce::sendNotificationAsync);
        volumeSlider.setRange (minVolumeDb, maxVolumeDb, 0.0);
        volumeSlider.setValue (0.0, juce::sendNotificationAsync);

        bpmValueSlider.attachValueLabel (&bpmValueLabel);
    }

    void MetronomePopupWindow::setLambdas()
    {
        tapTempoButton.onClick = [this] { tapTempoButtonClicked(); };

        playButton.onClick = [this]
        {
            // The buttons swap before the call, so a handler that sets their visibility itself has
            // the last word.
            playButton.setVisible (false);
            pauseButton.setVisible (true);
            playButtonClicked();
        };

        pauseButton.onClick = [this]
        {
            playButton.setVisible (true);
            pauseButton.setVisible (false);
            dots.clearLitDots();
            pauseButtonClicked();
        };

        beatsPlusButton.onClick = [this]
        {
            // This asks for a count and does not change numBeats. The handler must store the
            // accepted count before it returns, because updateBeatsControls shows what numBeats
            // then holds: from 4 the handler gets 5, and if it leaves numBeats alone the label
            // still reads 4.
            beatsButtonClicked (numBeats + 1);
            updateBeatsControls();
        };

        beatsMinusButton.onClick = [this]
        {
            beatsButtonClicked (numBeats - 1);
            updateBeatsControls();
        };

        dots.accentDotClicked = [this] (int index) { accentDotClicked (index); };

        noteButton.onClick = [this]
        {
            closeVolumeSlider();
            deactivateTrainerButton();
            noteButtonClicked();
        };

        trainerButton.onClick = [this]
        {
            closeVolumeSlider();
            // The flag changes before updateImage, which picks the icon from it. A second click
            // clears it again, and the handler can read the new state from isActive.
            trainerButton.isActive = !trainerButton.isActive;
            trainerButton.updateImage();
            trainerButton.repaint();
            trainerButtonClicked();
        };

        soundButton.onClick = [this]
        {
            closeVolumeSlider();
            deactivateTrainerButton();
            soundButtonClicked();
        };

        volumeButton.onClick = [this]
        {
            // The slider's visibility is the state being toggled; the button's look follows it.
            // The handler runs last, when both are already up to date.
            const auto show = !volumeSlider.isVisible();
            volumeButton.isActive = show;
            volumeButton.updateImage();
            volumeButton.repaint();
            volumeSlider.setVisible (show);
            deactivateTrainerButton();
            volumeButtonClicked();
        };

        // The fader and the large value mirror each other; a slider reports only real changes, so the
        // two settle on the same whole number after at most one more asynchronous round.
        bpmFader.onValueChange = [this]
        {
            // The cast drops the fraction. Dragged from 90 to 97.6, the fader reports 97 and sets
            // the large value to 97; that value's handler puts the fader on 97, which reports once
            // more, and the large value, already at 97, stays silent. bpmSliderValueChanged can
            // therefore get the same tempo several times in a row.
            const auto bpm = (int)bpmFader.getValue();
            bpmValueSlider.setValue ((double)bpm, juce::sendNotificationAsync);
            bpmSliderValueChanged (bpm);
            // At 40 minus is disabled and at 300 plus is. The large value's handler leaves these
            // two alone, since moving the fader brings control here.
            bpmMinusButton.setEnabled (bpm > minBpm);
            bpmPlusButton.setEnabled (bpm < maxBpm);
        };

        bpmValueSlider.onValueChangeExtra = [this]
        {
            const auto bpm = (int)bpmValueSlider.getValue();
            bpmFader.setValue ((double)bpm, juce::sendNotificationAsync);
            bpmSliderValueChanged (bpm);
        };

        volumeSlider.onValueChange = [this] { volumeValueChanged ((float)volumeSlider.getValue()); };

        // No limit check is needed here, because the slider clamps to its range; a click that
        // changes nothing is not reported.
        bpmMinusButton.onClick = [this] { bpmFader.setValue (bpmFader.getValue() - 1.0, juce::sendNotificationAsync); };
        bpmPlusButton.onClick = [this] { bpmFader.setValue (bpmFader.getValue() + 1.0, juce::sendNotificationAsync); };
    }

    // Clears isActive only. While isTrainerOn is set, updateImage still picks the lit icon, so a
    // running trainer stays visible on the button.
    void MetronomePopupWindow::deactivateTrainerButton()
    {
        trainerButton.isActive = false;
        trainerButton.updateImage();
        trainerButton.repaint();
    }

    // Does not call volumeButtonClicked, so closing the slider this way is not reported as a
    // click. The early return saves reloading the icon when there is nothing to hide.
    void MetronomePopupWindow::closeVolumeSlider()
    {
        if (!volumeSlider.isVisible())
            return;

        volumeButton.isActive = false;
        volumeButton.updateImage();
        volumeButton.repaint();
        volumeSlider.setVisible (false);
    }

    // Works from numBeats alone, so set that first. Stepping from 12 to 13 disables plus; stepping
    // back to 12 enables both buttons.
    void MetronomePopupWindow::updateBeatsControls()
    {
        if (numBeats <= minBeats)
        {
            beatsMinusButton.setEnabled (false);
        }
        else if (numBeats >= maxBeats)
        {
            beatsPlusButton.setEnabled (false);
        }
        else
        {
            beatsMinusButton.setEnabled (true);
            beatsPlusButton.setEnabled (true);
        }

        beatsLabel.setText (juce::String (numBeats), juce::dontSendNotification);
    }

    void MetronomePopupWindow::setQuitButtonVisible (bool shouldBeVisible)
    {
        if (quitButton != nullptr)
            quitButton->setVisible (shouldBeVisible);
    }

    //==============================================================================
    void MetronomePopupWindow::mouseUp (const juce::MouseEvent&)
    {
        // JUCE sends a click to the child under the mouse, so this answers clicks on the window's
        // bare background. The callback runs while the volume slider may still be showing.
        backgroundClicked();
        closeVolumeSlider();
    }

    bool MetronomePopupWindow::keyPressed (const juce::KeyPress& key)
    {
        // Matched by key code, not by the key's description: "cursor left" ends in a "t" too.
        const auto code = key.getKeyCode();

        // Codes from 0x10000 up are not treated as characters. Folding to lower case accepts the
        // letter whichever case the platform reports.
        if (code < 0x10000 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)code) == 't')
        {
            // Goes through the button rather than calling tapTempoButtonClicked directly, so the
            // key also flashes the button. JUCE delivers this click later, through the message
            // queue.
            tapTempoButton.triggerClick();
            return true;
        }

        // The command modifier is Cmd on macOS and Ctrl on other desktop systems.
        const auto step = key.getModifiers().isCommandDown() ? 1 : 10;

        if (code == '-' || code == juce::KeyPress::numberPadSubtract)
        {
            stepFader (-step);
            return true;
        }

        if (code == '=')
        {
            stepFader (step);
            return true;
        }

        // False lets JUCE offer the key to the parent components.
        return false;
    }

    void MetronomePopupWindow::stepFader (int delta)
    {
        // Drops the fraction after adding, then clamps: 120.6 with +10 gives 130, and 295 with +10
        // gives 300. At a limit the value stays the same and nothing is reported.
        const auto bpm = juce::jlimit (minBpm, maxBpm, (int)(bpmFader.getValue() + (double)delta));
        bpmFader.setValue ((double)bpm, juce::sendNotificationAsync);
    }

    //==============================================================================
    void MetronomePopupWindow::paint (juce::Graphics& g)
    {
        HVPopupWindow::paint (g);

        // One percent of the height, but at most 1: a height of 60 gives 0.6, and from 100 up it
        // is 1.
        const auto thickness = juce::jmin (0.01f * floatLocalBounds.getHeight(), 1.0f);
        const auto half = 0.5f * thickness;
        // A stroke lies half on each side of its path, so the rectangle is inset by half the
        // thickness to keep the whole line inside the panel. The lower limit of 0 stops a tiny
        // panel from giving a negative size.
        const auto outline = juce::Rectangle<float> (panelBounds.getX() + half,
                                                     panelBounds.getY() + half,
                                                     juce::jmax (0.0f, panelBounds.getWidth() - thickness),
                                                     juce::jmax (0.0f, panelBounds.getHeight() - thickness));

        g.setColour (colours->popupOutline);
        g.drawRoundedRectangle (outline, panelCornerSize, thickness);
    }

    void MetronomePopupWindow::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x0 = r.getX();
        const auto y0 = r.getY();
        const auto W = r.getWidth();
        const auto H = r.getHeight();
        const auto& font = fonts->textFont;

        // Tempo row, centred at 0.2 H: the value (twice as wide as high), its "BPM", play or pause, tap tempo.
        const juce::Rectangle<float> value { x0 + 0.135f * W, y0 + 0.11f * H, 0.36f * H, 0.18f * H };
        bpmValueSlider.setFloatBounds (value);
        bpmValueLabel.placeCentred (font, value.getCentreX(), value.getCentreY(), value.getWidth(), value.getHeight());
        // The left edge works out at 0.123 W + 0.36 H, which is 0.012 W inside the right edge of
        // the value's box. The centre lies 0.0295 H below the row's.
        bpmTextLabel.placeCentred (font, x0 + 0.123f * W + 0.46625f * H, y0 + 0.2295f * H, 0.2125f * H, 0.085f * H);
        // The right edge, 0.855 W, lines up with the right end of the fader below.
        tapTempoButton.setFloatBounds ({ x0 + 0.855f * W - 0.51f * H, y0 + 0.125f * H, 0.51f * H, 0.15f * H });

        const juce::Rectangle<float> transport { x0 + 0.505f * W - 0.145f * H, y0 + 0.055f * H, 0.29f * H, 0.29f * H };
        playButton.setFloatBounds (transport);
        pauseButton.setFloatBounds (transport);

        // Fader row, centred at 0.4 H: the middle 0.71 of the width, minus and plus 0.009 W outside its ends.
        bpmFader.setFloatBounds ({ x0 + 0.145f * W, y0 + 0.348f * H, 0.71f * W, 0.13f * H });
        bpmMinusButton.setFloatBounds ({ x0 + 0.136f * W - 0.12f * H, y0 + 0.34f * H, 0.12f * H, 0.12f * H });
        bpmPlusButton.setFloatBounds ({ x0 + 0.864f * W, y0 + 0.34f * H, 0.12f * H, 0.12f * H });

        // Dots at 0.55 H: 1.01 times the fader's width, centred.
        dots.setFloatBounds ({ x0 + 0.14145f * W, y0 + 0.47f * H, 0.7171f * W, 0.16f * H });

        // Beats group at 0.82 H, from 0.135 W: "BEATS", a gap of 0.01 W, minus, the count, plus.
        const auto beatsSide = 0.09f * H;
        // The label is 0.306 H wide and centred at half of that, so it starts exactly at 0.135 W.
        // After the gap, minus, count and plus touch: measured from 0.145 W they begin at 0.306 H,
        // 0.396 H and 0.522 H.
        beatsTextLabel.placeCentred (font, x0 + 0.135f * W + 0.153f * H, y0 + 0.82f * H, 3.4f * beatsSide, beatsSide);
        beatsMinusButton.setFloatBounds ({ x0 + 0.145f * W + 0.306f * H, y0 + 0.775f * H, beatsSide, beatsSide });
        beatsLabel.placeCentred (font, x0 + 0.145f * W + 0.459f * H, y0 + 0.82f * H, 1.4f * beatsSide, beatsSide);
        beatsPlusButton.setFloatBounds ({ x0 + 0.145f * W + 0.522f * H, y0 + 0.775f * H, beatsSide, beatsSide });

        // Four circle buttons centred on the middle with gaps g; the volume slider a quarter button
        // right of the volume button, on the same row.
        const auto s = circleButtonSide * H;
        // With W = 1000, H = 400 and the origin at 0, s is 78 and g is 15. The buttons then start
        // at 321.5, 414.5, 507.5 and 600.5, and the slider at 698, which is 19.5 past the volume
        // button's right edge.
        const auto g = circleButtonGap * W;
        const auto middle = x0 + 0.5f * W;
        const auto top = y0 + 0.82f * H - 0.5f * s;
        noteButton.setFloatBounds ({ middle - 1.5f * g - 2.0f * s, top, s, s });
        trainerButton.setFloatBounds ({ middle - 0.5f * g - s, top, s, s });
        soundButton.setFloatBounds ({ middle + 0.5f * g, top, s, s });
        volumeButton.setFloatBounds ({ middle + 1.5f * g + s, top, s, s });
        volumeSlider.setFloatBounds (
            { middle + 1.5f * g + 2.25f * s, y0 + 0.82f * H - 0.175f * s, 2.1f * s, 0.35f * s });

        bpmValueLabel.setColour (juce::Label::textColourId, colours->valueText);
        for (auto* label : { &bpmTextLabel, &beatsTextLabel, &beatsLabel })
            label->setColour (juce::Label::textColourId, colours->labelText);
    }

    void MetronomePopupWindow::positionQuitButton()
    {
        if (quitButton == nullptr)
            return;

        // With a width of 1000 the side is 39; the button starts about 10 inside the right edge
        // and about 32 above the top.
        const auto r = floatLocalBounds;
        const auto q = quitButtonSide * r.getWidth();
        quitButton->setFloatBounds (
            { r.getX() + r.getWidth() - quitButtonInsetX * q, r.getY() - quitButtonRiseY * q, q, q });
    }
} // namespace hv
