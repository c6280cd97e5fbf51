#pragma once

#include "kit/SVGImage.h"

namespace hv
{
    /** The red lamp beside the record button. Steady while idle; while a take runs its owner starts
        the timer at 2 Hz and the lamp blinks with a one-second period, dark for the first half second.
        Clicks pass through to what lies below. */
    class RecRedCircleIndicator : public SVGImage, public juce::Timer
    {
    public:
        RecRedCircleIndicator();

        void paint (juce::Graphics& g) override;
        void timerCallback() override;

        /** Dark at once, then blinking at 2 Hz. */
        void startBlinking();
        /** Timer stopped, lamp lit. */
        void stopBlinking();

        bool dotShown = true;
    };
} // namespace hv
