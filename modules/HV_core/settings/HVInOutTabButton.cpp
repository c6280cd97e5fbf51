/*
 * Splits the tab's label into two lines, evenly spaced around 0.5.
 */
#include "HVInOutTabButton.h"

namespace hv
{
    void HVInOutTabButton::drawTabLabel (juce::Graphics& g)
    {
        drawLabelLine (g, "Input", 0.35f);
        drawLabelLine (g, "Output", 0.65f);
    }
} // namespace hv
