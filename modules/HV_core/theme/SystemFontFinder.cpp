/*
 * Answers which installed font can draw a character, using fontconfig to rank the fonts and JUCE
 * to load them. typefacesFor() takes the lock, passes the characters not yet known to lookUp(),
 * then reads its answers from byCharacter. lookUp() walks the ranked list for each character and
 * gets typefaces from load(), which reads a font file at most once. Failures are remembered as
 * null in both maps, so a font installed later is not noticed for characters already asked.
 */
#include "SystemFontFinder.h"

#include "EmbeddedFonts.h"
#include "FallbackTypeface.h"
#include "platform/BoundedFileReader.h"

#include <fontconfig/fontconfig.h>

namespace hv
{
    namespace
    {
        /** fontconfig's sorted list for a sans-serif font covering the characters; null on failure. */
        FcFontSet* sortedCandidates (const juce::Array<juce::juce_wchar>& characters)
        {
            if (FcInit() != FcTrue)
                return nullptr;

            // The pattern keeps its own reference to the character set, so both objects are
            // released here once the sort is done.
            auto* pattern = FcPatternCreate();
            auto* wanted = FcCharSetCreate();
            for (auto c : characters)
                FcCharSetAddChar (wanted, (FcChar32)c);

            FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
            FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
            FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
            // Both substitutions must come before the sort: they apply the user's configuration
            // and fill in the properties left unset.
            FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute (pattern);

            FcResult result = FcResultNoMatch;
            // The first FcFalse turns trimming off. Trimming would drop fonts that add no
            // characters to those ranked before them, and these are needed when usableFile() turns
            // an earlier one down.
            auto* sorted = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result);

            FcCharSetDestroy (wanted);
            FcPatternDestroy (pattern);
            return sorted;
        }

        /** The file of a candidate JUCE can draw from, or an empty string: an outline font without
            colour glyphs, first face of its file (JUCE loads no other face from memory). */
        juce::String usableFile (FcPattern* font)
        {
            FcBool outline = FcFalse, colour = FcFalse;
            int index = 0;
            FcChar8* file = nullptr;

            // A missing outline property rejects the font, while a missing colour or index
            // property below does not.
            if (FcPatternGetBool (font, FC_OUTLINE, 0, &outline) != FcResultMatch || outline != FcTrue)
                return {};
            if (FcPatternGetBool (font, FC_COLOR, 0, &colour) == FcResultMatch && colour == FcTrue)
                return {};
            // In a collection file the second face has index 1 and is passed over.
            if (FcPatternGetInteger (font, FC_INDEX, 0, &index) == FcResultMatch && index != 0)
                return {};
            if (FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
                return {};

            // Copies the path, because the string fontconfig returned belongs to the pattern and
            // goes with it.
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (file));
        }
    } // namespace

    JUCE_IMPLEMENT_SINGLETON (SystemFontFinder)

    SystemFontFinder::SystemFontFinder() = default;

    SystemFontFinder::~SystemFontFinder()
    {
        clearSingletonInstance();
    }

    std::vector<juce::Typeface::Ptr> SystemFontFinder::typefacesFor (const juce::Array<juce::juce_wchar>& characters)
    {
        // Held through the query and the file reads too; lookUp() and load() use the maps without
        // locking and rely on it.
        const juce::ScopedLock sl (lock);

        // For A, B, A with A already known, only B is looked up, yet the result still has three
        // entries.
        juce::Array<juce::juce_wchar> unknown;
        for (auto c : characters)
            if (byCharacter.find (c) == byCharacter.end())
                unknown.addIfNotAlreadyThere (c);

        if (!unknown.isEmpty())
            lookUp (unknown);

        std::vector<juce::Typeface::Ptr> found;
        found.reserve ((size_t)characters.size());
        for (auto c : characters)
            found.push_back (byCharacter[c]);
        return found;
    }

    void SystemFontFinder::lookUp (const juce::Array<juce::juce_wchar>& characters)
    {
        // One list ranked for all the new characters together, so the font picked for one can
        // depend on which others were asked with it.
        auto* candidates = sortedCandidates (characters);

        for (auto c : characters)
        {
            juce::Typeface::Ptr chosen;

            for (int i = 0; candidates != nullptr && i < candidates->nfont && chosen == nullptr; ++i)
            {
                auto* font = candidates->fonts[i];
                FcCharSet* covered = nullptr;
                // The set still belongs to the font's pattern and must not be destroyed here.
                if (FcPatternGetCharSet (font, FC_CHARSET, 0, &covered) != FcResultMatch
                    || FcCharSetHasChar (covered, (FcChar32)c) != FcTrue)
                    continue;

                const auto path = usableFile (font);
                if (path.isEmpty())
                    continue;

                // fontconfig's coverage is checked against what the loaded typeface really draws.
                if (auto typeface = load (path); typeface != nullptr && FallbackTypeface::hasGlyph (*typeface, c))
                    chosen = typeface;
            }

            // Logged once per character, since the null answer is kept. The code is padded to four
            // digits: 3B1 becomes 03B1, while 1F600 stays as it is.
            if (chosen == nullptr)
                juce::Logger::writeToLog ("No installed font has the character U+"
                                          + juce::String::toHexString ((int)c).toUpperCase().paddedLeft ('0', 4)
                                          + "; it is drawn as a box");

            byCharacter[c] = chosen;
        }

        if (candidates != nullptr)
            FcFontSetDestroy (candidates);
    }

    juce::Typeface::Ptr SystemFontFinder::load (const juce::String& path)
    {
        // Tests for the entry and not for a typeface, so a file that failed before returns null
        // without being read again.
        if (const auto known = byFile.find (path); known != byFile.end())
            return known->second;

        // The largest fonts installed (collections of CJK faces) hold some tens of MB.
        constexpr size_t maxFontFileBytes = 256 * 1024 * 1024;

        juce::Typeface::Ptr typeface;
        const auto read = BoundedFileReader::read (juce::File (path), maxFontFileBytes);
        if (read.outcome == BoundedFileReader::Outcome::read)
            typeface = EmbeddedFonts::typefaceFromData (read.bytes.getData(), read.bytes.getSize());
        else if (read.reason.isNotEmpty())
            juce::Logger::writeToLog ("The font " + path + " was not read: " + read.reason);

        byFile[path] = typeface;
        return typeface;
    }
} // namespace hv
