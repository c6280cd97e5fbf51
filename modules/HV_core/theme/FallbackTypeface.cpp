/*
 * Lays out and draws text from one primary typeface plus whatever system fonts are needed for the
 * characters it lacks. Each character is resolved once into a map, guarded by the lock, and the
 * layout methods then either pass the whole text to the primary or split it into runs by typeface.
 * Layout emits glyph numbers that carry the character and a flag for its source; glyph loading
 * later reads both back to fetch the right outline.
 */
#include "FallbackTypeface.h"

#include "SystemFontFinder.h"

namespace hv
{
    namespace
    {
        // A noncharacter: no font maps it, so it always gives the typeface's missing-glyph shape.
        constexpr juce::juce_wchar absentCharacter = 0x10FFFF;

        bool isBlank (juce::juce_wchar c)
        {
            return c < 0x20 || c == 0x7F || juce::CharacterFunctions::isWhitespace (c);
        }

        struct Shape
        {
            juce::Path outline;
            float advance = 0.0f;
            int glyph = -1;
        };

        // Lays out a single character, so the offsets hold its start and its end, and the second
        // one is the advance. When the typeface gives no glyph, the shape keeps glyph -1, which
        // callers test for.
        Shape shapeOf (juce::Typeface& typeface, juce::juce_wchar c)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

            Shape shape;
            if (glyphs.isEmpty() || offsets.size() < 2)
                return shape;

            shape.glyph = glyphs.getFirst();
            shape.advance = offsets[1];
            typeface.getOutlineForGlyph (shape.glyph, shape.outline);
            return shape;
        }
    } // namespace

    FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryTypeface)
        : primary (std::move (primaryTypeface))
    {
        // The primary must not be null, since the next line reads it; withFallback returns a null
        // typeface before it gets here.
        jassert (primary != nullptr);
        setCharacteristics (primary->getName(), primary->getStyle(), primary->getAscent(), ' ');
    }

    juce::Typeface::Ptr FallbackTypeface::withFallback (juce::Typeface::Ptr typeface)
    {
        if (typeface == nullptr || dynamic_cast<FallbackTypeface*> (typeface.get()) != nullptr)
            return typeface;
        return new FallbackTypeface (std::move (typeface));
    }

    bool FallbackTypeface::hasGlyph (juce::Typeface& typeface, juce::juce_wchar c)
    {
        if (isBlank (c))
            return true;

        const auto shape = shapeOf (typeface, c);
        const auto missing = shapeOf (typeface, absentCharacter);
        // Both outline and advance must match the missing-glyph shape for a character to count as
        // lacking. A box with the same outline but an advance of 0.5 instead of 0.6 is taken as
        // the font's own glyph.
        return shape.glyph >= 0 && !(shape.outline == missing.outline && shape.advance == missing.advance);
    }

    juce::Typeface::Ptr FallbackTypeface::typefaceFor (juce::juce_wchar c)
    {
        if (isBlank (c))
            return primary;

        // The lock is held across resolve, which takes it again; that works because
        // juce::CriticalSection is re-entrant.
        const juce::ScopedLock sl (lock);
        if (const auto known = drawnBy.find (c); known != drawnBy.end())
            return known->second;

        resolve (juce::String::charToString (c));
        return drawnBy[c];
    }

    void FallbackTypeface::resolve (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);

        // With X missing from the primary, "aXbX" maps a and b to the primary and puts X here
        // once, so the finder gets one request without duplicates.
        juce::Array<juce::juce_wchar> lacking;
        for (auto p = text.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (isBlank (c) || drawnBy.find (c) != drawnBy.end() || lacking.contains (c))
                continue;

            if (hasGlyph (*primary, c))
                drawnBy[c] = primary;
            else
                lacking.add (c);
        }

        if (lacking.isEmpty())
            return;

        const auto found = SystemFontFinder::getInstance()->typefacesFor (lacking);
        // Results are matched to characters by index. A character no font has is stored with the
        // primary, so it is not searched for again during this object's life.
        for (int i = 0; i < lacking.size(); ++i)
            drawnBy[lacking[i]] = found[(size_t)i] != nullptr ? found[(size_t)i] : primary;
    }

    bool FallbackTypeface::primaryDrawsAll (const juce::String& text)
    {
        resolve (text);

        // The lock was released after resolve, but entries are never removed from the map, so each
        // non-blank character is still found here.
        const juce::ScopedLock sl (lock);
        for (auto p = text.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (!isBlank (c) && drawnBy[c] != primary)
                return false;
        }
        return true;
    }

    template <typename Function>
    void FallbackTypeface::forEachRun (const juce::String& text, Function&& use)
    {
        juce::String run;
        juce::Typeface::Ptr runTypeface;

        for (auto p = text.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            auto typeface = typefaceFor (c);

            if (typeface != runTypeface && run.isNotEmpty())
            {
                use (run, runTypeface);
                run.clear();
            }

            runTypeface = typeface;
            run += c;
        }

        // The loop hands over a run only when the typeface changes, so the last one is still
        // pending here; empty text makes no call.
        if (run.isNotEmpty())
            use (run, runTypeface);
    }

    float FallbackTypeface::getStringWidth (const juce::String& text)
    {
        if (primaryDrawsAll (text))
            return primary->getStringWidth (text);

        float width = 0.0f;
        forEachRun (text,
                    [&width] (const juce::String& run, const juce::Typeface::Ptr& typeface)
                    { width += typeface->getStringWidth (run); });
        return width;
    }

    void FallbackTypeface::getGlyphPositions (const juce::String& text,
                                              juce::Array<int>& glyphNumbers,
                                              juce::Array<float>& xOffsets)
    {
        if (primaryDrawsAll (text))
        {
            primary->getGlyphPositions (text, glyphNumbers, xOffsets);
            return;
        }

        // There is one more offset than there are glyphs. Run offsets 0, 5, 11 followed by 0, 8
        // come out as 0, 5, 11, 19, because x is 11 when the second run starts.
        xOffsets.add (0.0f);
        float x = 0.0f;

        forEachRun (text,
                    [&] (const juce::String& run, const juce::Typeface::Ptr& typeface)
                    {
                        juce::Array<int> runGlyphs;
                        juce::Array<float> runOffsets;
                        typeface->getGlyphPositions (run, runGlyphs, runOffsets);

                        // One glyph per character, as every typeface on this platform lays out.
                        const auto flag = typeface != primary ? fallbackGlyphFlag : 0;
                        auto character = run.getCharPointer();
                        for (int i = 0; i < runGlyphs.size() && !character.isEmpty(); ++i)
                        {
                            // Characters end at 0x10FFFF, so the flag bit is free: 0x3042 from a
                            // system font becomes 0x40003042.
                            glyphNumbers.add ((int)character.getAndAdvance() | flag);
                            xOffsets.add (x + runOffsets[i + 1]);
                        }

                        x += runOffsets.getLast();
                    });
    }

    bool FallbackTypeface::loadGlyphIfPossible (juce::juce_wchar glyph)
    {
        const auto character = glyph & ~(juce::juce_wchar)fallbackGlyphFlag;
        // Without the flag the primary is used even if a system font has the character, so the two
        // numbers for one character keep separate outlines.
        const auto source = (glyph & (juce::juce_wchar)fallbackGlyphFlag) != 0 ? typefaceFor (character) : primary;

        const auto shape = shapeOf (*source, character);
        if (shape.glyph < 0)
            return false;

        // The shape is stored under the number as it came in, flag included, because that is the
        // number layout handed out.
        addGlyph (glyph, shape.outline, shape.advance);
        return true;
    }
} // namespace hv
