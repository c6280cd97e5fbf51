/*
 * Paints two upright bars whose colour follows the mouse state.
 */
#include "MetronomePopupPauseButton.h"

namespace hv
{
    void MetronomePopupPauseButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto r = floatBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const auto barWidth = 0.1f * h, barHeight = 0.4f * h, top = y + 0.3f * h;

        g.setColour (down ? colours->transportIconDown : over ? colours->transportIconOver : colours->transportIcon);
        // Bar centres scale with the width but bar sizes with the height: in a 100 by 100 box the
        // bars cover 30 to 40 and 60 to 70 across.
        for (const auto centre : { x + 0.35f * w, x + 0.65f * w })
            g.fillRect (juce::Rectangle<float> (centre - barWidth / 2.0f, top, barWidth, barHeight));
    }
} // namespace hv
