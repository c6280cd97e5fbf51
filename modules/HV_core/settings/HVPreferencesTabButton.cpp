/*
 * Gives the tab a single-line label, passing 0.5 as its position.
 */
#include "HVPreferencesTabButton.h"

namespace hv
{
    void HVPreferencesTabButton::drawTabLabel (juce::Graphics& g)
    {
        drawLabelLine (g, "Settings", 0.5f);
    }
} // namespace hv
