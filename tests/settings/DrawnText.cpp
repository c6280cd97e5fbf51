/*
 * Reads back the text a component paints by rendering it into a throwaway image and noting each
 * glyph's character and position. While the component paints, a stack of transforms follows the
 * renderer's saves, moves and restores, so positions come out in the root component's pixels. Once
 * painting is over, the notes are grouped by rounded baseline and sorted by x into strings.
 */
#include "DrawnText.h"

#include <map>
#include <vector>

namespace testing_support
{
    namespace
    {
        struct DrawnGlyph
        {
            juce::juce_wchar character;
            float x, y;
        };

        /** Renders as usual and notes every glyph on the way. */
        class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
        {
        public:
            using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

            void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
            {
                // The glyph's origin is the translation part of t, and the current transform moves
                // it from the child's pixels to the root's: (5, 12) in a child placed at (20, 30)
                // is noted at (25, 42). It is noted even if clipping or later painting hides it.
                const auto at = juce::Point<float> (t.mat02, t.mat12).transformedBy (transforms.back());
                glyphs.push_back ({ characterOf (glyphNumber), at.x, at.y });
                juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
            }

            // The renderer's own transform is out of reach: follow it, so that glyphs of different
            // children land in one coordinate system.
            void setOrigin (juce::Point<int> o) override
            {
                // The new offset applies first and the older transform after it, because o is
                // given in the current coordinates. Swapped, an offset inside a scaled child would
                // not be scaled.
                transforms.back() = juce::AffineTransform::translation (o).followedBy (transforms.back());
                juce::LowLevelGraphicsSoftwareRenderer::setOrigin (o);
            }

            void addTransform (const juce::AffineTransform& t) override
            {
                transforms.back() = t.followedBy (transforms.back());
                juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
            }

            void saveState() override
            {
                transforms.push_back (transforms.back());
                juce::LowLevelGraphicsSoftwareRenderer::saveState();
            }

            void restoreState() override
            {
                // The first entry has no matching save and must stay, since back() is read for
                // each glyph and move.
                if (transforms.size() > 1)
                    transforms.pop_back();
                juce::LowLevelGraphicsSoftwareRenderer::restoreState();
            }

            void beginTransparencyLayer (float opacity) override
            {
                transforms.push_back (transforms.back());
                juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
            }

            void endTransparencyLayer() override
            {
                if (transforms.size() > 1)
                    transforms.pop_back();
                juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
            }

            std::vector<DrawnGlyph> glyphs;

        private:
            juce::juce_wchar characterOf (int glyphNumber)
            {
                auto typeface = getFont().getTypefacePtr();
                if (typeface == nullptr)
                    return '?';

                auto& table = tables[typeface.get()];
                // Filled on the first glyph of each typeface with printable ASCII, less the space,
                // and the ellipsis. A glyph outside that set reads as '?'.
                if (table.empty())
                {
                    juce::String characters;
                    for (juce::juce_wchar c = 33; c < 127; ++c)
                        characters << juce::String::charToString (c);
                    characters << juce::String::charToString (0x2026);

                    juce::Array<int> numbers;
                    juce::Array<float> offsets;
                    typeface->getGlyphPositions (characters, numbers, offsets);
                    auto p = characters.getCharPointer();
                    // Relies on one glyph number per character, in order. If characters share a
                    // glyph, emplace keeps the first.
                    for (auto n : numbers)
                        table.emplace (n, p.getAndAdvance());
                }

                const auto found = table.find (glyphNumber);
                return found != table.end() ? found->second : '?';
            }

            std::vector<juce::AffineTransform> transforms { juce::AffineTransform() };
            std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> tables;
        };
    } // namespace

    std::vector<DrawnLine> drawnLines (juce::Component& component)
    {
        juce::Image image (
            juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            component.paintEntireComponent (g, true);
        }

        // Group by baseline, then read each line left to right.
        std::map<int, std::vector<DrawnGlyph>> lines;
        // Rounding puts baselines of 19.6 and 20.4 on one line, 20, and the map's ascending keys
        // give the lines from top to bottom.
        for (const auto& glyph : recorder.glyphs)
            lines[juce::roundToInt (glyph.y)].push_back (glyph);

        std::vector<DrawnLine> result;
        for (auto& [baseline, glyphs] : lines)
        {
            std::stable_sort (glyphs.begin(), glyphs.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
            juce::String line;
            for (const auto& glyph : glyphs)
                line << juce::String::charToString (glyph.character);
            // A group is created by its first glyph, so front() and back() always exist here.
            result.push_back ({ line, (float)baseline, glyphs.front().x, glyphs.back().x });
        }
        return result;
    }

    juce::StringArray drawnTextLines (juce::Component& component)
    {
        juce::StringArray result;
        for (const auto& line : drawnLines (component))
            result.add (line.text);
        return result;
    }

    juce::String withoutSpaces (const juce::String& text)
    {
        return text.removeCharacters (" \t\r\n");
    }
} // namespace testing_support
