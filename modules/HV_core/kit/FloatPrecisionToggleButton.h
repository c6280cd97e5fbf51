#pragma once

#include "FloatPrecisionPositioner.h"

namespace hv
{
    /** A toggle button placed on a fractional rectangle, deaf to the mouse under the filter chord
        of ignoresMouse (Ctrl+Cmd on the Mac, Ctrl+Alt elsewhere). */
    class FloatPrecisionToggleButton : public juce::ToggleButton, public FloatPrecisionPositioner
    {
    public:
        FloatPrecisionToggleButton()
            : FloatPrecisionPositioner (this)
        {
        }
        explicit FloatPrecisionToggleButton (const juce::String& buttonName)
            : juce::ToggleButton (buttonName)
            , FloatPrecisionPositioner (this)
        {
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (!ignoresMouse (e))
                juce::ToggleButton::mouseDown (e);
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (!ignoresMouse (e))
                juce::ToggleButton::mouseDrag (e);
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            if (!ignoresMouse (e))
                juce::ToggleButton::mouseUp (e);
        }
    };
} // namespace hv
