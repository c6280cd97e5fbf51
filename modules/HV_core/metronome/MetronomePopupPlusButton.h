#pragma once

#include "kit/FloatPrecisionTextButton.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** A plus button of the metronome window (bpm and beats): a cross, grey while disabled. */
    class MetronomePopupPlusButton : public FloatPrecisionTextButton
    {
    public:
        MetronomePopupPlusButton() = default;

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
    };
} // namespace hv
