#pragma once

#include "kit/FloatPrecisionToggleButton.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** The speed trainer's on/off switch: a rounded square outline with a check mark while on. */
    class MetronomeTrainerTickToggleButton : public FloatPrecisionToggleButton
    {
    public:
        MetronomeTrainerTickToggleButton();

        void resized() override;
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** The check mark, rebuilt when the button is laid out. */
        juce::Path tickPath;
        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
    };
} // namespace hv
