#pragma once

#include "kit/FloatPrecisionSlider.h"

namespace hv
{
    /** The tuner's reference-pitch control: a vertical slider without text box; vertical drags
        anywhere on it change the value. It draws nothing itself: its children show the value. */
    class FineTuneSlider : public FloatPrecisionVerticalSlider
    {
    public:
        void paint (juce::Graphics&) override {}
    };
} // namespace hv
