#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hv
{
    class DravinDelayProcessor;

    /** Developer panel of the delay module: one rotary slider per parameter of the module's own
        "DravinDelayDevParams" tree. The product's editor never opens it. */
    class DravinDelayComponent : public juce::AudioProcessorEditor
    {
    public:
        DravinDelayComponent (DravinDelayProcessor& module, juce::AudioProcessorValueTreeState& moduleParameters);
        ~DravinDelayComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        struct Row
        {
            juce::Label label;
            juce::Slider slider;
            std::unique_ptr<juce::SliderParameterAttachment> attachment;
        };

        /** The rows in the order "Cutoff", "Static Filter", "High Pass", "Width", "Ping Pong Offset",
            "Ping Pong Right Offset". */
        Row& getRow (int index) noexcept { return rows[(size_t)index]; }

    private:
        std::array<Row, 6> rows;
        juce::LookAndFeel_V4 lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravinDelayComponent)
    };
} // namespace hv
