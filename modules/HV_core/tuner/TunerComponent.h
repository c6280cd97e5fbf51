#pragma once

#include "FineTuneSliderExtended.h"
#include "TunerAssets.h"
#include "TunerComponentNames.h"
#include "TunerLookAndFeel.h"
#include "TunerMuteButton.h"
#include "kit/FloatPrecisionComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace hv
{
    /** The tuner's panel: the detected note as a picture, its deviation on an arc of 21 LEDs (one per
        5 cents, +-50 cents), a red arrow when the note is in tune, the mute switch and the reference
        pitch control (400 ... 480 Hz).

        It turns frequencies into what it shows (updatePitch) and knows nothing of the processor: the
        owner feeds it frequencies and forwards the mute and reference changes through the two
        callbacks.
    */
    class TunerComponent : public FloatPrecisionComponent
    {
    public:
        explicit TunerComponent (juce::AudioProcessorValueTreeState& parameters);
        ~TunerComponent() override;

        /** Shows a detected frequency in Hz; a value <= 0 (or not finite) counts towards clearing the
            display, which happens on the 15th call in a row without pitch. */
        void updatePitch (float frequency);

        void resized() override;
        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;

        /** How brightly LED i (0 ... 20) is lit: 0 dark ... 1 fully lit. */
        float getLedLevel (int led) const noexcept;
        /** Whether the in-tune arrow is shown. */
        bool isArrowShown() const noexcept;

        const juce::String& getNoteName() const noexcept { return noteName; }
        int getLedIndex() const noexcept { return ledIndex; }
        float getDeviation() const noexcept { return deviation; }
        bool hasNoPitch() const noexcept { return noPitch; }
        juce::Rectangle<float> getLedRect (int led) const { return ledRects[(size_t)led]; }

        /** Called with the mute switch's new state. */
        std::function<void (bool)> muteButtonClicked = [] (bool) {};
        /** Called with the new reference pitch in Hz. */
        std::function<void (float)> onFineTuneValueChange = [] (float) {};

        TunerMuteButton muteButton;
        FineTuneSliderExtended fineTuneSlider;
        /** Hz of A. */
        float referencePitch = 440.0f;

        /** Calls in a row without pitch after which the display clears. */
        static constexpr int noPitchCallsToClear = 15;

    private:
        void drawLeds (juce::Graphics& g) const;
        void drawLed (juce::Graphics& g, int led) const;
        void drawLitLed (juce::Graphics& g, int led, float level) const;
        void drawLedFrame (juce::Graphics& g, int led, int frame, float opacity) const;

        juce::Image backgroundImage, arrowImage;
        juce::Rectangle<float> ledArea { 0.0f, 0.0f, 1.0f, 1.0f };
        juce::Rectangle<float> displayArea { 0.0f, 0.0f, 1.0f, 1.0f };
        TunerLookAndFeel lookAndFeel;
        std::shared_ptr<TunerComponentNames> names = TunerComponentNames::getInstance();

        juce::String noteName { "-" };
        /** Lit LED relative to the centre, -10 ... 10. */
        int ledIndex = 0;
        /** Semitones from the nearest note, -0.5 ... 0.5. */
        float deviation = 0.0f;
        bool noPitch = true;
        int noPitchCount = 0;

        std::array<juce::Rectangle<float>, numTunerLeds> ledRects;
        const std::array<juce::String, numTunerNotes> noteNames {
            "E", "F", "Fsharp", "G", "Gsharp", "A", "Asharp", "B", "C", "Csharp", "D", "Dsharp"
        };
        juce::Image currentNoteImage;
        std::array<juce::Image, numTunerNotes> noteImages;
    };
} // namespace hv
