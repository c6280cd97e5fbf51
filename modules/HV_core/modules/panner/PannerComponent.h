#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

#include <memory>

namespace hv
{
    class PannerProcessor;

    /** The developer panel of the panner: a 200 x 200 panel with the centred label "Pan" over a
        rotary knob (vertical drag, 50 x 20 value box below) attached to the "pan" parameter, so it
        shows and sets the host parameter with its range and text. Without a parameter the knob is
        disabled. */
    class PannerComponent : public HalvaneProcessorModuleEditorBase
    {
    public:
        PannerComponent (PannerProcessor& processorToEdit, juce::RangedAudioParameter* panParameter);
        ~PannerComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label label;
        juce::Slider slider;
        std::unique_ptr<juce::SliderParameterAttachment> attachment;
        juce::LookAndFeel_V4 lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PannerComponent)
    };
} // namespace hv
