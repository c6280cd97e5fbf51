/*
 * Paints a disc whose colour follows the mouse state, then a cross on top of it.
 */
#include "PopupQuitButton.h"

namespace hv
{
    void
    PopupQuitButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // Pressed is tested first, since a pressed button is normally hovered too and would
        // otherwise keep the hover colour.
        if (shouldDrawButtonAsDown)
            g.setColour (colors->quitButtonDown);
        else if (shouldDrawButtonAsHighlighted)
            g.setColour (colors->quitButtonHighlight);
        else
            g.setColour (colors->quitButton);
        g.fillEllipse (r);

        // The cross spans the middle 38 % of the disc in both directions.
        const auto lo = 0.31f, hi = 0.69f;
        g.setColour (juce::Colours::white);
        // On a disc 20 wide at x = 0 the strokes run from 6.2 to 13.8; their thickness stays 1 at
        // every size.
        g.drawLine (x + lo * w, y + lo * h, x + hi * w, y + hi * h, 1.0f);
        g.drawLine (x + lo * w, y + hi * h, x + hi * w, y + lo * h, 1.0f);
    }
} // namespace hv
