#pragma once

#include "kit/FloatPrecisionToggleButton.h"

namespace hv
{
    /** The tuner's mute switch: the lower frame of its picture while on, the upper one while off,
        stretched to the button. */
    class TunerMuteButton : public FloatPrecisionToggleButton
    {
    public:
        TunerMuteButton();

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Image offImage, onImage;
    };
} // namespace hv
