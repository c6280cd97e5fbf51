#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace hv
{
    class DoublerProcessor;

    /** The developer panel of the Doubler module.

        A slider per numeric property, a toggle per switch and a combo box for the window
        ("Hann", "Welch", "Sine"), each bound to the module's tree: a control writes its property
        only when the user changes it, and shows the tree's values as they change. Two more sliders
        are attached to the host parameters "amount" and "depth" when they are given. Every control's
        component ID is its property or parameter name.
    */
    class DoublerComponent : public juce::AudioProcessorEditor,
                             private juce::ValueTree::Listener,
                             private juce::AsyncUpdater
    {
    public:
        /** amount and depth may be null; then their sliders stay unattached. */
        DoublerComponent (DoublerProcessor& module,
                          juce::RangedAudioParameter* amount,
                          juce::RangedAudioParameter* depth);
        ~DoublerComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Shows the tree's current values in every control. */
        void refreshFromTree();

        static constexpr int rowHeight = 24;
        static constexpr int labelWidth = 150;

    private:
        struct Row
        {
            std::unique_ptr<juce::Label> label;
            juce::Component* control = nullptr;
        };

        void addRow (const juce::String& name, juce::Component& control);
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void handleAsyncUpdate() override;

        juce::ValueTree state;
        juce::OwnedArray<juce::Slider> propertySliders;
        juce::OwnedArray<juce::ToggleButton> toggles;
        juce::ComboBox windowBox;
        juce::Slider amountSlider, depthSlider;
        std::vector<Row> rows;
        std::unique_ptr<juce::SliderParameterAttachment> amountAttachment, depthAttachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoublerComponent)
    };
} // namespace hv
