#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

#include <memory>

namespace hv
{
    /** A 200 × 200 panel for a pitch-shifter module: rotary "Pitch" and "Max Delay (ms)" knobs and a
        "Window Function" combo box, each attached to the parameter it is given (a null parameter
        leaves its control unattached). The combo box lists the choice parameter's choices, ids
        from 1, and opens on its current choice. Component IDs: "pitch", "maxDelay", "window". */
    class PitcherComponent : public HalvaneProcessorModuleEditorBase
    {
    public:
        PitcherComponent (HalvaneProcessorModuleBase& moduleToShow,
                          juce::RangedAudioParameter* pitch,
                          juce::RangedAudioParameter* maxDelay,
                          juce::AudioParameterChoice* windowFunction);
        ~PitcherComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label pitchLabel;
        juce::Slider pitchSlider;
        juce::Label maxDelayLabel;
        juce::Slider maxDelaySlider;
        juce::Label windowLabel;
        juce::ComboBox windowBox;
        std::unique_ptr<juce::SliderParameterAttachment> pitchAttachment, maxDelayAttachment;
        std::unique_ptr<juce::ComboBoxParameterAttachment> windowAttachment;
        juce::LookAndFeel_V4 lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitcherComponent)
    };
} // namespace hv
