/*
 * Draws a plus sign from two crossed bars scaled to the button's height. A disabled button ignores
 * the mouse states; otherwise pressed wins over hovered.
 */
#include "MetronomePopupPlusButton.h"

namespace hv
{
    void MetronomePopupPlusButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto r = floatBounds;
        const auto h = r.getHeight();

        if (!isEnabled())
            g.setColour (colours->plusMinusDisabled);
        else
            g.setColour (down ? colours->plusMinusDown : over ? colours->plusMinusOver : colours->plusMinus);

        g.fillRect (juce::Rectangle<float> (0.4f * h, 0.06f * h).withCentre (r.getCentre()));
        g.fillRect (juce::Rectangle<float> (0.06f * h, 0.4f * h).withCentre (r.getCentre()));
    }
} // namespace hv
