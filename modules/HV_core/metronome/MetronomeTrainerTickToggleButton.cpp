#include "MetronomeTrainerTickToggleButton.h"

namespace hv
{
    MetronomeTrainerTickToggleButton::MetronomeTrainerTickToggleButton()
    {
        tickPath.preallocateSpace (12);
    }

    void MetronomeTrainerTickToggleButton::resized()
    {
        const auto r = floatBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const auto e = 0.23f * h;

        tickPath.clear();
        tickPath.startNewSubPath (x + e, y + 0.5f * h);
        tickPath.lineTo (x + 0.45f * w, y + 0.93f * h - e);
        tickPath.lineTo (x + w - e, y + 0.07f * h + e);
    }

    void MetronomeTrainerTickToggleButton::paintButton (juce::Graphics& g, bool, bool)
    {
        const auto r = floatBounds;
        const auto h = r.getHeight();
        const auto t = 0.07f * h;

        g.setColour (colours->activeFill);
        g.drawRoundedRectangle (r.reduced (t / 2.0f), 0.05f * h, t);

        if (getToggleState())
            g.strokePath (tickPath,
                          juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace hv
