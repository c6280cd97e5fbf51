/*
 * Paints a right-pointing triangle, centred in the button, whose colour follows the mouse state.
 */
#include "MetronomePopupPlayButton.h"

namespace hv
{
    void MetronomePopupPlayButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto r = floatBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // An equilateral triangle 0.4 h high: its width is sin 60° = 0.866 of its height.
        const auto s = 0.4f * h;
        // In a 100 by 100 box s is 40 and the width 34.64, so the triangle runs from 32.68 to
        // 67.32 across.
        const auto left = x + (w - 0.866f * s) / 2.0f;
        const auto top = y + (h - s) / 2.0f;

        juce::Path triangle;
        triangle.addTriangle (left, top, x + (w + 0.866f * s) / 2.0f, y + h / 2.0f, left, top + s);

        g.setColour (down ? colours->transportIconDown : over ? colours->transportIconOver : colours->transportIcon);
        g.fillPath (triangle);
    }
} // namespace hv
