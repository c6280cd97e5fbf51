#pragma once

#include "FloatPrecisionToggleButton.h"

namespace hv
{
    /** The common layer of the kit's own toggle buttons: a toggle on a fractional rectangle, named by
        its text, deaf to the mouse under the filter chord of ignoresMouse, with the framework's hover handling. */
    class HVTooltipConnectedToggleButton : public FloatPrecisionToggleButton
    {
    public:
        explicit HVTooltipConnectedToggleButton (const juce::String& buttonName)
            : FloatPrecisionToggleButton (buttonName)
        {
        }

        void mouseEnter (const juce::MouseEvent& e) override { juce::Button::mouseEnter (e); }
        void mouseExit (const juce::MouseEvent& e) override { juce::Button::mouseExit (e); }
    };
} // namespace hv
