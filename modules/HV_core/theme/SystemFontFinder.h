#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace hv
{
    /** Finds, among the fonts installed on the system, one that has a given character, and loads it as
        a typeface. FallbackTypeface asks it for the characters the product's fonts lack.

        The candidates come from fontconfig, sorted as it would for a sans-serif font covering the
        characters asked for; the first outline font (first face of its file, no colour glyphs) that
        really draws the character wins. Answers, missing ones included, and the loaded typefaces are
        kept for the life of the process. Thread-safe.
    */
    class SystemFontFinder : private juce::DeletedAtShutdown
    {
    public:
        SystemFontFinder();
        ~SystemFontFinder() override;

        JUCE_DECLARE_SINGLETON (SystemFontFinder, false)

        /** One typeface per character, in order: an installed font that has it, or null when none has.
            All characters not asked before are looked up with a single fontconfig query. */
        std::vector<juce::Typeface::Ptr> typefacesFor (const juce::Array<juce::juce_wchar>& characters);

    private:
        void lookUp (const juce::Array<juce::juce_wchar>& characters);
        /** The typeface of a font file's first face; null when it cannot be read. */
        juce::Typeface::Ptr load (const juce::String& path);

        juce::CriticalSection lock;
        std::map<juce::juce_wchar, juce::Typeface::Ptr> byCharacter;
        std::map<juce::String, juce::Typeface::Ptr> byFile;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemFontFinder)
    };
} // namespace hv
