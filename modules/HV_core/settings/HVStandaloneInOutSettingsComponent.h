#pragma once

#include "HVMuteToggleButton.h"
#include "HVSettingsLookAndFeel.h"
#include "kit/FloatPrecisionComponent.h"
#include "kit/NimbraCentredLabel.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"
#include "theme/HVFonts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace hv
{
    /** The standalone application's input/output page: the "Feedback protection:" switch on top and,
        once addDeviceSelector has run, the audio device selector below it, its labels and controls in
        the switch row's columns. Installs the settings look on itself and everything inside. */
    class HVStandaloneInOutSettingsComponent : public FloatPrecisionComponent
    {
    public:
        HVStandaloneInOutSettingsComponent();
        ~HVStandaloneInOutSettingsComponent() override;

        /** Puts a device selector for the device manager on the page (1 channel at least each way, or 0
            where the maximum is 0, up to the given maxima), replacing any earlier one, and binds the mute
            switch to the value: the switch then shows and writes it (true = muted), and a change made
            elsewhere redraws it. */
        void addDeviceSelector (juce::AudioDeviceManager& deviceManager,
                                int maxInputChannels,
                                int maxOutputChannels,
                                juce::Value& mute);

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The columns and rows a device selector follows so that it lines up with the switch row,
            worked out at each layout. */
        struct SelectorLayout
        {
            float controlX = 0.0f;
            float rowHeight = 0.0f;
            float textHeight = 0.0f;
            float rowGap = 0.0f;
            float labelWidth = 0.0f;
            float labelX = 0.0f;
        };

        HVSettingsLookAndFeel lookAndFeel;
        HVMuteToggleButton muteButton;
        /** Empty until addDeviceSelector gives the page a selector. */
        std::unique_ptr<juce::Component> deviceSelector;
        NimbraCentredLabel feedbackLabel { "Feedback protection:" };
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();

        SelectorLayout selectorLayout;

    protected:
        /** Builds the device selector that addDeviceSelector puts on the page: 1 channel at least each
            way where there can be any; MIDI, stereo pairs and the advanced-options button all off. Null
            leaves the page without one. */
        virtual std::unique_ptr<juce::Component>
        createDeviceSelector (juce::AudioDeviceManager& deviceManager, int maxInputChannels, int maxOutputChannels);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVStandaloneInOutSettingsComponent)
    };
} // namespace hv
