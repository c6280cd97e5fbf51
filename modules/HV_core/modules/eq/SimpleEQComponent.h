#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace hv
{
    class SimpleEQProcessor;

    /** The developer panel of the equaliser: a column per band with rotary sliders for its
        frequency, gain and Q and a toggle for its switch, each bound to the module tree property of
        the same name (which is also the control's component ID).

        Controls follow the tree, and write it only when the user moves them: opening the panel never
        rewrites a saved value that lies outside a slider's range.
    */
    class SimpleEQComponent : public juce::AudioProcessorEditor, private juce::ValueTree::Listener
    {
    public:
        explicit SimpleEQComponent (SimpleEQProcessor& processorToEdit);
        ~SimpleEQComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        static constexpr int columnWidth = 100;
        static constexpr int rowHeight = 90;
        static constexpr int headerHeight = 30;
        static constexpr int toggleHeight = 30;

    private:
        struct SliderBinding
        {
            juce::Identifier property;
            int row;
            std::unique_ptr<juce::Label> label;
            std::unique_ptr<juce::Slider> slider;
        };

        struct Column
        {
            std::unique_ptr<juce::Label> title;
            std::vector<SliderBinding> sliders;
            juce::Identifier onProperty;
            std::unique_ptr<juce::ToggleButton> onButton;
        };

        void addSlider (Column& column,
                        int row,
                        const juce::Identifier& property,
                        const juce::String& name,
                        juce::NormalisableRange<double> range,
                        const juce::String& suffix);
        void refreshControls (const juce::Identifier& property);
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

        juce::ValueTree state;
        std::vector<Column> columns;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleEQComponent)
    };
} // namespace hv
