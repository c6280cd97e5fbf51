/*
 * Paints the slider from its value and float bounds: a track across the full width and a triangle
 * whose centre stops half its own width short of either end.
 */
#include "MetronomePopupSlider.h"

namespace hv
{
    MetronomePopupSlider::MetronomePopupSlider()
    {
        thumbPath.preallocateSpace (12);
    }

    void MetronomePopupSlider::paint (juce::Graphics& g)
    {
        const auto r = floatBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        const auto p = (float)valueToProportionOfLength (getValue());
        // With w = 100 and h = 20 the thumb is 11 wide, so its centre runs from x + 5.5 to x +
        // 94.5.
        const auto s = 0.55f * h;
        const auto cx = x + (w - s) * p + s / 2.0f, cy = y + h / 2.0f;
        const auto q = 0.85f * s / 2.0f;

        thumbPath.clear();
        thumbPath.startNewSubPath (cx - s / 2.0f, cy - q);
        thumbPath.lineTo (cx + s / 2.0f, cy - q);
        thumbPath.lineTo (cx, cy + q);
        thumbPath.closeSubPath();

        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (x, y + 0.45f * h, w, 0.1f * h));
        g.fillPath (thumbPath);
    }
} // namespace hv
