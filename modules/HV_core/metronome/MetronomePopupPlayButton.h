#pragma once

#include "kit/FloatPrecisionTextButton.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** The metronome window's play button: a triangle pointing right, centred. */
    class MetronomePopupPlayButton : public FloatPrecisionTextButton
    {
    public:
        MetronomePopupPlayButton() = default;

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
    };
} // namespace hv
