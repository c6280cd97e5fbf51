#pragma once

#include "kit/FloatPrecisionTextButton.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** The metronome window's pause button: two upright bars. */
    class MetronomePopupPauseButton : public FloatPrecisionTextButton
    {
    public:
        MetronomePopupPauseButton() = default;

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
    };
} // namespace hv
