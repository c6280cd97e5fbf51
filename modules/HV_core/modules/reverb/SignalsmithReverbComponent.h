#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

#include <memory>

namespace hv
{
    /** A 200 × 400 panel for a reverb module: rotary "Wet" and "Max Wet" knobs, one above the
        other, each attached to the parameter it is given (a null parameter leaves its knob
        unattached). Component IDs: "wet", "maxWet". */
    class SignalsmithReverbComponent : public HalvaneProcessorModuleEditorBase
    {
    public:
        SignalsmithReverbComponent (HalvaneProcessorModuleBase& moduleToShow,
                                    juce::RangedAudioParameter* wet,
                                    juce::RangedAudioParameter* maxWet);
        ~SignalsmithReverbComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label wetLabel;
        juce::Slider wetSlider;
        juce::Label maxWetLabel;
        juce::Slider maxWetSlider;
        std::unique_ptr<juce::SliderParameterAttachment> wetAttachment, maxWetAttachment;
        juce::LookAndFeel_V4 lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalsmithReverbComponent)
    };
} // namespace hv
