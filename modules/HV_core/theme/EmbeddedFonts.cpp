/*
 * Turns the font files compiled into the program into fonts. Bytes are first opened on a private
 * FreeType library, then handed to JUCE, and a failure at either step ends in a logged default
 * font rather than a null typeface. The Montserrat fonts are finally wrapped for fallback, the
 * default font included when it stands in for one of them.
 */
#include "EmbeddedFonts.h"

#include "FallbackTypeface.h"
#include "resources/BinaryData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace hv
{
    namespace
    {
        /** JUCE's Linux typeface reads through a null face when FreeType cannot open the bytes, so
            they are tried here first, on a library of our own. */
        bool freeTypeCanOpen (const void* data, size_t numBytes)
        {
            FT_Library library = nullptr;

            if (FT_Init_FreeType (&library) != 0)
                return false;

            FT_Face face = nullptr;
            const auto opened =
                FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long)numBytes, 0, &face) == 0;

            // The face belongs to the library, so it has to be released first; closing the library
            // destroys its faces and would leave this pointer dangling.
            if (face != nullptr)
                FT_Done_Face (face);

            FT_Done_FreeType (library);
            return opened;
        }

        /** The same font on a typeface that draws what Montserrat lacks from the system's fonts. */
        juce::Font withFallback (const juce::Font& font)
        {
            return juce::Font (FallbackTypeface::withFallback (font.getTypefacePtr()));
        }
    } // namespace

    juce::Typeface::Ptr EmbeddedFonts::typefaceFromData (const void* data, size_t numBytes)
    {
        // The conditions run in this order on purpose: JUCE sees the bytes only after FreeType has
        // opened them. A typeface that comes back without a name counts as unreadable too.
        if (data != nullptr && numBytes > 0 && freeTypeCanOpen (data, numBytes))
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes);
                typeface != nullptr && typeface->getName().isNotEmpty())
                return typeface;

        return {};
    }

    juce::Font EmbeddedFonts::fromData (const void* data, int numBytes, const char* resourceName)
    {
        // The sign is checked before the cast to size_t, where a size of -1 would turn into a huge
        // positive length.
        if (numBytes > 0)
            if (auto typeface = typefaceFromData (data, static_cast<size_t> (numBytes)))
                return juce::Font (typeface);

        juce::Logger::writeToLog (juce::String ("Font ") + resourceName
                                  + " could not be read; using the default sans-serif font instead");
        return {};
    }

    juce::Font EmbeddedFonts::montserratBold()
    {
        return withFallback (
            fromData (BinaryData::Montserrat_Bold_ttf, BinaryData::Montserrat_Bold_ttfSize, "Montserrat_Bold_ttf"));
    }

    juce::Font EmbeddedFonts::montserratMedium()
    {
        return withFallback (fromData (
            BinaryData::Montserrat_Medium_ttf, BinaryData::Montserrat_Medium_ttfSize, "Montserrat_Medium_ttf"));
    }

    juce::Font EmbeddedFonts::montserratRegular()
    {
        return withFallback (fromData (
            BinaryData::Montserrat_Regular_ttf, BinaryData::Montserrat_Regular_ttfSize, "Montserrat_Regular_ttf"));
    }

    juce::Font EmbeddedFonts::montserratLight()
    {
        return withFallback (
            fromData (BinaryData::Montserrat_Light_ttf, BinaryData::Montserrat_Light_ttfSize, "Montserrat_Light_ttf"));
    }

    juce::Font EmbeddedFonts::tunerDigital()
    {
        // This font is returned unwrapped, so characters it lacks are not looked up in the
        // system's fonts.
        return fromData (
            BinaryData::tuner_digital_font_ttf, BinaryData::tuner_digital_font_ttfSize, "tuner_digital_font_ttf");
    }
} // namespace hv
