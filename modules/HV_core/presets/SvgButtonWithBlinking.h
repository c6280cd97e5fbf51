#pragma once

#include "SvgButton.h"

namespace hv
{
    /** An SVG button that can blink: the owner sets blinkCounter and starts the timer; each tick
        takes one step, showing the on drawing on even counts and the off drawing on odd ones, and
        the last step stops the timer on the off drawing. A count of 4 shows on, off, on, off.
    */
    class SvgButtonWithBlinking : public SvgButton, public juce::Timer
    {
    public:
        SvgButtonWithBlinking (const juce::String& buttonName, const std::string& drawingName);

        void timerCallback() override;

        /** Blink steps left. */
        int blinkCounter = 0;
    };
} // namespace hv
