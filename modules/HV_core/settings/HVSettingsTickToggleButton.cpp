/*
 * Paints the tick as a filled rounded square or as an outline with the same outer size, so its
 * edge does not move when it toggles.
 */
#include "HVSettingsTickToggleButton.h"

namespace hv
{
    HVSettingsTickToggleButton::HVSettingsTickToggleButton() = default;

    void HVSettingsTickToggleButton::paintButton (juce::Graphics& g, bool /*highlighted*/, bool /*down*/)
    {
        const auto x = floatLocalBounds.getX(), y = floatLocalBounds.getY();
        const auto w = floatLocalBounds.getWidth(), h = floatLocalBounds.getHeight();
        const auto corner = 0.05f * h;

        g.setColour (colours->text);

        if (getToggleState())
        {
            g.fillRoundedRectangle (x, y, w, h, corner);
            return;
        }

        // The stroke stays inside the square the filled form covers.
        const auto k = 0.07f * h;
        // A stroke lies half on each side of its path: at h = 20 it is 1.4 thick, so the path is
        // inset by 0.7.
        g.drawRoundedRectangle (x + k / 2.0f, y + k / 2.0f, w - k, h - k, corner, k);
    }
} // namespace hv
