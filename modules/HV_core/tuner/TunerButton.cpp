/*
 * Names the off and on drawings for the toggle button and runs the press hook before the base
 * class.
 */
#include "TunerButton.h"

namespace hv
{
    TunerButton::TunerButton()
        : SVGToggleButton ("TunerButton", "tuner_button_off_svg", "tuner_button_on_svg")
    {
    }

    void TunerButton::mouseDown (const juce::MouseEvent& e)
    {
        if (additionalOnMouseDown)
            additionalOnMouseDown();
        SVGToggleButton::mouseDown (e);
    }
} // namespace hv
