/*
 * Paints the bpm fader from the slider's current value: first the groove in two layers, then the
 * thumb picture. Both thumb pictures are fetched once, at construction.
 */
#include "MetronomeBpmHorizontalSlider.h"

#include "MetronomeImages.h"

namespace hv
{
    MetronomeBpmHorizontalSlider::MetronomeBpmHorizontalSlider()
        : handleImage (getMetronomeImage ("FaderHandle"))
        , handleHoverImage (getMetronomeImage ("FaderHoverHandle"))
    {
    }

    void MetronomeBpmHorizontalSlider::paint (juce::Graphics& g)
    {
        const auto r = floatBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        const auto c = 0.065f * h;
        const auto top = y + 0.35f * h - c / 2.0f;
        const auto e = 0.35f * c;

        // The edge colour peeks out below the groove drawn over it.
        g.setColour (colours->faderTrackEdge);
        g.fillRoundedRectangle ({ x, top + e, w, c }, c / 2.0f);
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle ({ x + e / 2.0f, top, w - e, c }, c / 2.0f);

        const auto p = (float)valueToProportionOfLength (getValue());
        const auto& thumb = isMouseOverOrDragging() ? handleHoverImage : handleImage;
        // The thumb is a square of side h, so it travels w - h and stays inside at both ends: with
        // w 300, h 100 and p 0.5 it covers 100 to 200.
        g.drawImage (thumb, { x + (w - h) * p, y, h, h }, juce::RectanglePlacement::stretchToFit);
    }
} // namespace hv
