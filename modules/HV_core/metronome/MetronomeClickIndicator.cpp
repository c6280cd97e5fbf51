#include "MetronomeClickIndicator.h"

namespace hv
{
    namespace
    {
        /** The accent sign: ">" where the music font has it, else its accent articulation. */
        juce::String accentSign (const juce::Font& musicFont)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            musicFont.getGlyphPositions (">", glyphs, offsets);
            if (!glyphs.isEmpty() && glyphs.getFirst() > 0)
                return ">";
            return juce::String::charToString ((juce::juce_wchar)0x1D17B);
        }
    } // namespace

    void MetronomeClickIndicator::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto r = floatBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        const auto mark = down ? colours->accentMarkDown : over ? colours->accentMarkOver : colours->accentMark;
        g.setColour (mark);

        if (isAccented)
        {
            static const auto sign = accentSign (fonts->musicFont);
            g.setFont (fonts->musicFont.withHeight (0.8f * h));
            g.drawText (sign,
                        juce::Rectangle<int> ((int)x, (int)(y - 0.27f * h), (int)w, (int)(0.8f * h)),
                        juce::Justification::centred,
                        true);
        }

        // The circle sits on the dot's bottom edge.
        const auto t = 0.04f * w;
        const auto d = w - t - 0.1f * w;
        const auto centre = juce::Point<float> (x + (w - d) / 2.0f + d / 2.0f, y + h - d - t / 2.0f + d / 2.0f);
        auto circle = [centre] (float diameter)
        { return juce::Rectangle<float> (diameter, diameter).withCentre (centre); };

        if (isAccented)
            g.drawEllipse (circle (d), t);

        if (isLit)
        {
            g.setColour (colours->activeFill);
            g.fillEllipse (circle (d - 4.0f * t));
        }
        else
        {
            if (isAccented)
                g.setColour (colours->dotRing);
            else
                g.setColour (down ? colours->dotRingDown : over ? colours->dotRingOver : colours->dotRing);
            g.drawEllipse (circle (d - 8.0f * t), t);
        }
    }
} // namespace hv
