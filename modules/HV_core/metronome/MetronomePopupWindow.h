#pragma once

#include "kit/HVPopupWindow.h"
#include "kit/NimbraCentredLabel.h"
#include "metronome/MetronomeBpmHorizontalSlider.h"
#include "metronome/MetronomeFonts.h"
#include "metronome/MetronomeNoteButton.h"
#include "metronome/MetronomePopupDotsComponent.h"
#include "metronome/MetronomePopupMinusButton.h"
#include "metronome/MetronomePopupPauseButton.h"
#include "metronome/MetronomePopupPlayButton.h"
#include "metronome/MetronomePopupPlusButton.h"
#include "metronome/MetronomePopupSlider.h"
#include "metronome/MetronomeSoundButton.h"
#include "metronome/MetronomeTapTempoButton.h"
#include "metronome/MetronomeTrainerButton.h"
#include "metronome/MetronomeVerticalTextSlider.h"
#include "metronome/MetronomeVolumeButton.h"
#include "theme/MetronomeColors.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The metronome's popup in the standalone application: the tempo shown large with typed entry, tap
        tempo, play and pause, the tempo fader with its minus and plus buttons, the accent dots, the
        number of beats, and the note, speed-trainer, sound and volume buttons.

        The window keeps no metronome state beyond its widgets and numBeats. Every user action leaves
        through one of the function members below; the editor connects them to the metronome bridge and
        pushes the engine's state back into the widgets. The close button overhangs the top-right
        corner, so the window paints unclipped.

        Keys while it has the focus: "t" taps the tempo (with any modifiers), "-" and "=" (the number
        pad's minus too) step the fader by 10, or by 1 with the command key held.
    */
    class MetronomePopupWindow : public HVPopupWindow
    {
    public:
        MetronomePopupWindow();
        ~MetronomePopupWindow() override;

        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void addComponents() override;
        void resizeContent() override;
        void positionQuitButton() override;

        /** Enables the beats buttons for the count in numBeats (2..13) and shows the count. */
        void updateBeatsControls();

        /** Shows or hides the close button; hidden while the speed-trainer window lies over it. */
        void setQuitButtonVisible (bool shouldBeVisible);
        /** The close button, for the editor and for tests; null only if none was set. */
        juce::Button* getQuitButton() const noexcept { return quitButton.get(); }

        /** Hides the volume slider if it shows, and gives the volume button its plain look. */
        void closeVolumeSlider();

        std::function<void()> backgroundClicked = [] {};
        std::function<void()> tapTempoButtonClicked = [] {};
        std::function<void()> noteButtonClicked = [] {};
        std::function<void()> trainerButtonClicked = [] {};
        std::function<void()> soundButtonClicked = [] {};
        std::function<void()> volumeButtonClicked = [] {};
        std::function<void()> playButtonClicked = [] {};
        std::function<void()> pauseButtonClicked = [] {};
        std::function<void (int)> bpmSliderValueChanged = [] (int) {};
        std::function<void (int)> beatsButtonClicked = [] (int) {};
        std::function<void (int)> accentDotClicked = [] (int) {};
        std::function<void (float)> volumeValueChanged = [] (float) {};

        std::shared_ptr<MetronomeFonts> fonts = MetronomeFonts::getInstance();
        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();

        int numBeats = 4;

        NimbraCentredLabel bpmTextLabel { "bpmTextLabel", "BPM" };
        MetronomeVerticalTextSlider bpmValueSlider { minBpm, maxBpm, defaultBpm, 3 };
        NimbraCentredLabel bpmValueLabel { "bpmValueLabel", "---" };
        MetronomeTapTempoButton tapTempoButton;
        MetronomePopupPlayButton playButton;
        MetronomePopupPauseButton pauseButton;
        MetronomeBpmHorizontalSlider bpmFader;
        MetronomePopupMinusButton bpmMinusButton;
        MetronomePopupPlusButton bpmPlusButton;
        MetronomePopupDotsComponent dots;
        NimbraCentredLabel beatsLabel { "beatsLabel", "_" };
        NimbraCentredLabel beatsTextLabel { "beatsTxtLabel", "BEATS" };
        MetronomePopupMinusButton beatsMinusButton;
        MetronomePopupPlusButton beatsPlusButton;
        MetronomeNoteButton noteButton;
        MetronomeTrainerButton trainerButton;
        MetronomeSoundButton soundButton;
        MetronomeVolumeButton volumeButton;
        MetronomePopupSlider volumeSlider;

        static constexpr int minBpm = 40;
        static constexpr int maxBpm = 300;
        static constexpr int defaultBpm = 120;
        static constexpr int minBeats = 2;
        static constexpr int maxBeats = 13;
        static constexpr double minVolumeDb = -24.0;
        static constexpr double maxVolumeDb = 12.0;

    private:
        void setComponentTexts();
        void setLambdas();
        /** Moves the fader by delta, kept inside its range, and lets it report. */
        void stepFader (int delta);
        /** Clears the speed-trainer button's active look. */
        void deactivateTrainerButton();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomePopupWindow)
    };
} // namespace hv
