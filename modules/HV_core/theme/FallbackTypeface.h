#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace hv
{
    /** A typeface that draws each character from its primary typeface when that has it, and otherwise
        from an installed system font that has it.

        JUCE on Linux has no font fallback: a character missing from a typeface comes out as the font's
        missing-glyph box, and the product's fonts cover Latin only, so a take, preset, file or folder
        named in CJK or Greek would show as boxes. A font on this typeface keeps the primary's name,
        style and metrics; text the primary covers is laid out and drawn exactly as by the primary
        (same outlines, advances and kerning), and each run of characters it lacks is laid out and drawn
        with the font SystemFontFinder picks for it.

        Glyph numbers are the characters, with fallbackGlyphFlag added for those drawn from a system
        font: the renderer's glyph cache tells fonts apart by name and style only, and must not hand out
        the primary's box for them.
    */
    class FallbackTypeface : public juce::CustomTypeface
    {
    public:
        explicit FallbackTypeface (juce::Typeface::Ptr primaryTypeface);

        /** The typeface wrapped in a FallbackTypeface; one that already is one, or null, as it is. */
        static juce::Typeface::Ptr withFallback (juce::Typeface::Ptr typeface);

        /** Whether the typeface draws c with a glyph of its own rather than its missing-glyph shape.
            Spaces and control characters count as present. */
        static bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar c);

        /** The typeface that draws c: the primary when it has it, else the system font found for it,
            else the primary (its box) when no installed font has it. */
        juce::Typeface::Ptr typefaceFor (juce::juce_wchar c);

        juce::Typeface::Ptr getPrimary() const noexcept { return primary; }

        float getStringWidth (const juce::String& text) override;
        void getGlyphPositions (const juce::String& text,
                                juce::Array<int>& glyphNumbers,
                                juce::Array<float>& xOffsets) override;

        static constexpr int fallbackGlyphFlag = 0x40000000;

    protected:
        bool loadGlyphIfPossible (juce::juce_wchar glyph) override;

    private:
        /** Looks up, in one go, where the characters of the text not met before come from. */
        void resolve (const juce::String& text);
        bool primaryDrawsAll (const juce::String& text);
        /** Calls use (run, typeface) for each stretch of the text drawn by one typeface. */
        template <typename Function>
        void forEachRun (const juce::String& text, Function&& use);

        juce::Typeface::Ptr primary;
        juce::CriticalSection lock;
        std::map<juce::juce_wchar, juce::Typeface::Ptr> drawnBy;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
    };
} // namespace hv
