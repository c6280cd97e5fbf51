#pragma once

#include "kit/FloatPrecisionTextButton.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** A minus button of the metronome window (bpm and beats): a bar, grey while disabled. */
    class MetronomePopupMinusButton : public FloatPrecisionTextButton
    {
    public:
        MetronomePopupMinusButton() = default;

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
    };
} // namespace hv
