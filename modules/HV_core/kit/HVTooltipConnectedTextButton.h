#pragma once

#include "FloatPrecisionTextButton.h"

namespace hv
{
    /** The common layer of the kit's own text buttons: a text button on a fractional rectangle whose
        hover handling stays the framework's, so tooltips and highlight follow the pointer. */
    class HVTooltipConnectedTextButton : public FloatPrecisionTextButton
    {
    public:
        HVTooltipConnectedTextButton() = default;

        void mouseEnter (const juce::MouseEvent& e) override { juce::Button::mouseEnter (e); }
        void mouseExit (const juce::MouseEvent& e) override { juce::Button::mouseExit (e); }
    };
} // namespace hv
