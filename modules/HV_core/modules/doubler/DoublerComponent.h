#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

#include <array>
#include <memory>

namespace hv
{
    class DoublerProcessor;

    /** The developer panel of the Doubler module, 700 × 810.

        A rotary slider per numeric property, a toggle per switch and a combo box for the window
        ("Hann", "Welch", "Sine"), each bound to the module's tree: a control writes its property
        only when the user changes it, and shows the tree's values as they change, so opening the
        panel never rewrites the module. Six sliders only show their property and take no mouse input.
        "Amount" and "Depth" are attached to the host parameters of the same names when they are
        given. Every control's component ID is its property or parameter name.
    */
    class DoublerComponent : public HalvaneProcessorModuleEditorBase,
                             private juce::ValueTree::Listener,
                             private juce::AsyncUpdater
    {
    public:
        /** amount and depth may be null; then their sliders stay unattached. */
        DoublerComponent (DoublerProcessor& moduleToShow,
                          juce::RangedAudioParameter* amount,
                          juce::RangedAudioParameter* depth);
        ~DoublerComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Shows the tree's current values in every control. */
        void refreshFromTree();

        static constexpr int numPropertySliders = 17;
        static constexpr int numToggles = 8;

    private:
        struct SliderRow
        {
            juce::Label label;
            juce::Slider slider;
        };

        struct ToggleRow
        {
            juce::Label label;
            juce::ToggleButton toggle;
        };

        void setUpSlider (juce::Label& label, juce::Slider& slider, const juce::String& text);
        juce::Slider& slider (const juce::Identifier& property);
        juce::ToggleButton& toggle (const juce::Identifier& property);
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void handleAsyncUpdate() override;

        std::array<SliderRow, numPropertySliders> sliderRows;
        std::array<ToggleRow, numToggles> toggleRows;
        juce::Label amountLabel, depthLabel;
        juce::Slider amountSlider, depthSlider;
        std::unique_ptr<juce::SliderParameterAttachment> amountAttachment, depthAttachment;
        juce::Label windowLabel;
        juce::ComboBox windowBox;
        juce::LookAndFeel_V4 lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoublerComponent)
    };
} // namespace hv
