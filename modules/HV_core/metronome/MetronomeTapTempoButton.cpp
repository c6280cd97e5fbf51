/*
 * Paints the button with corner radius and text size tied to its height, so it scales as a whole.
 * Pressed wins over hovered, and text too wide ends in an ellipsis.
 */
#include "MetronomeTapTempoButton.h"

namespace hv
{
    void MetronomeTapTempoButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto r = floatBounds;
        const auto h = r.getHeight();

        g.setColour (down ? colours->tapTempoFillDown : over ? colours->tapTempoFillOver : colours->tapTempoFill);
        g.fillRoundedRectangle (r, 0.06f * h);

        g.setColour (colours->tapTempoText);
        g.setFont (fonts->textFont.withHeight (0.59f * h));
        g.drawText ("TAP TEMPO", r, juce::Justification::centred, true);
    }
} // namespace hv
