#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

#include <array>

namespace hv
{
    class SimpleEQProcessor;

    /** The developer panel of the equaliser, 1000 × 550: a column per band from low cut to high
        cut with rotary sliders for its frequency, gain (the five middle bands) and Q and an "On"
        switch, each bound to the module tree property of the same name (which is also the
        control's component ID).

        Controls follow the tree, and write it only when the user changes them: opening the panel
        never rewrites a saved value, even one outside a slider's range.
    */
    class SimpleEQComponent : public HalvaneProcessorModuleEditorBase, private juce::ValueTree::Listener
    {
    public:
        explicit SimpleEQComponent (SimpleEQProcessor& processorToEdit);
        ~SimpleEQComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        static constexpr int numSliders = 19;
        static constexpr int numBands = 7;

    private:
        struct SliderRow
        {
            juce::Label label;
            juce::Slider slider;
        };

        struct SwitchRow
        {
            juce::Label label;
            juce::ToggleButton toggle;
        };

        juce::Slider& slider (const juce::Identifier& property);
        void refreshControls (const juce::Identifier& property);
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

        std::array<SliderRow, numSliders> sliderRows;
        std::array<SwitchRow, numBands> switchRows;
        juce::LookAndFeel_V4 lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleEQComponent)
    };
} // namespace hv
