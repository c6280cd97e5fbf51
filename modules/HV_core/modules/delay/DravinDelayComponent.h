#pragma once

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

#include <array>
#include <memory>

namespace hv
{
    class DravinDelayProcessor;

    /** Developer panel of the delay module: one rotary slider per parameter of the module's own
        "DravinDelayDevParams" tree, each with its label above it. 450 x 450, not resizable. The
        product's editor never opens it. */
    class DravinDelayComponent : public HalvaneProcessorModuleEditorBase
    {
    public:
        /** Both trees belong to the module, which outlives the panel; the host tree is kept but
            not used. */
        DravinDelayComponent (DravinDelayProcessor& moduleToShow,
                              juce::AudioProcessorValueTreeState* hostParameters,
                              juce::AudioProcessorValueTreeState* moduleParameters);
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
        juce::AudioProcessorValueTreeState* hostParameters;
        juce::AudioProcessorValueTreeState* moduleParameters;
        std::array<Row, 6> rows;
        juce::LookAndFeel_V4 lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravinDelayComponent)
    };
} // namespace hv
