#pragma once

#include "GlacineTextButton.h"

#include <functional>

namespace hv
{
    /** A stroked chevron stepping backwards or forwards through a list. isActive tells whether the
        list it steps through is the chosen one: the chevron is brighter at rest when it is, and
        brighter under the pointer when it is not. */
    template <typename Colors>
    class GlacinePrevNextButton : public GlacineTextButton<Colors>
    {
    public:
        explicit GlacinePrevNextButton (bool pointsForward)
            : isNext (pointsForward)
        {
        }

        std::function<bool()> isActive = [] { return false; };
        const bool isNext;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            g.setColour (arrowColour (highlighted, down));

            const auto area = this->floatBounds;
            const auto h = area.getHeight();
            const auto t = 0.4f * h; // arrow height
            const auto u = 0.7f * t; // arrow width
            const auto x0 = isNext ? area.getWidth() - u - 0.1f * h : area.getX() + 0.1f * h;
            const auto y0 = (h - t) / 2.0f;

            juce::Path arrow;
            if (isNext)
            {
                arrow.startNewSubPath (x0, y0);
                arrow.lineTo (x0 + u, y0 + t / 2.0f);
                arrow.lineTo (x0, y0 + t);
            }
            else
            {
                arrow.startNewSubPath (x0 + u, y0);
                arrow.lineTo (x0, y0 + t / 2.0f);
                arrow.lineTo (x0 + u, y0 + t);
            }
            g.strokePath (
                arrow, juce::PathStrokeType (0.08f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        juce::Colour arrowColour (bool highlighted, bool down) const
        {
            const juce::Colour dim (0xFFB4B4B4);
            if (!this->isEnabled())
                return juce::Colour (0xFF696969);
            if (down)
                return juce::Colours::white.withAlpha (0.85f);
            const auto active = isActive();
            if (highlighted)
                return active ? dim : juce::Colours::white;
            return active ? juce::Colours::white : dim;
        }
    };
} // namespace hv
