#include "MetronomeClickIndicator.h"

namespace hv
{
    namespace
    {
        juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
        {
            juce::Path p;
            face.getOutlineForGlyph ((int)c, p);
            return p;
        }

        /** The font that draws the accent sign ">": the music font where it has a glyph of its own
            for it, else the text font. A character a font lacks comes back as its empty-box glyph. */
        const juce::Font& accentFont (const MetronomeFonts& fonts)
        {
            if (auto* face = fonts.musicFont.getTypefacePtr().get())
            {
                const auto sign = outlineOf (*face, '>');
                if (!sign.isEmpty() && sign != outlineOf (*face, 0xE000))
                    return fonts.musicFont;
            }
            return fonts.textFont;
        }
    } // namespace

    void MetronomeClickIndicator::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto r = floatBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // The circle sits on the dot's bottom edge.
        const auto t = 0.04f * w;
        const auto d = w - t - 0.1f * w;
        const auto centre = juce::Point<float> (x + w / 2.0f, y + h - t / 2.0f - d / 2.0f);
        auto circle = [centre] (float diameter)
        { return juce::Rectangle<float> (diameter, diameter).withCentre (centre); };

        const auto mark = down ? colours->accentMarkDown : over ? colours->accentMarkOver : colours->accentMark;
        g.setColour (mark);

        if (isAccented)
        {
            // The sign at 0.8 h, centred in the band between the dot's top and the outer ring, made
            // smaller only where a font's sign would not fit there.
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (accentFont (*fonts).withHeight (0.8f * h), ">", 0.0f, 0.0f);
            juce::Path sign;
            glyphs.createPath (sign);

            const auto ringTop = centre.y - d / 2.0f - t / 2.0f;
            const juce::Rectangle<float> band (x, y + t / 2.0f, w, juce::jmax (1.0f, ringTop - t - y));
            g.fillPath (sign,
                        juce::RectanglePlacement (juce::RectanglePlacement::centred
                                                  | juce::RectanglePlacement::onlyReduceInSize)
                            .getTransformToFit (sign.getBounds(), band));

            g.drawEllipse (circle (d), t);
        }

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
