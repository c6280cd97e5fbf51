#pragma once

#include "kit/FloatPrecisionSlider.h"

namespace hv
{
    /** The metronome's volume slider: a thin white track and a white triangle pointing down as the
        thumb. Its window sets the range (decibels) and the value. */
    class MetronomePopupSlider : public FloatPrecisionHorizontalSlider
    {
    public:
        MetronomePopupSlider();

        void paint (juce::Graphics& g) override;

        /** Rebuilt at every paint; its room is reserved once. */
        juce::Path thumbPath;
    };
} // namespace hv
