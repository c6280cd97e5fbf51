#include "EmbeddedFonts.h"

#include "resources/BinaryData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace hv
{
    namespace
    {
        /** JUCE's Linux typeface reads through a null face when FreeType cannot open the bytes, so
            they are tried here first, on a library of our own. */
        bool freeTypeCanOpen (const void* data, int numBytes)
        {
            FT_Library library = nullptr;

            if (FT_Init_FreeType (&library) != 0)
                return false;

            FT_Face face = nullptr;
            const auto opened =
                FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), numBytes, 0, &face) == 0;

            if (face != nullptr)
                FT_Done_Face (face);

            FT_Done_FreeType (library);
            return opened;
        }
    } // namespace

    juce::Font EmbeddedFonts::fromData (const void* data, int numBytes, const char* resourceName)
    {
        if (data != nullptr && numBytes > 0 && freeTypeCanOpen (data, numBytes))
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (numBytes));
                typeface != nullptr && typeface->getName().isNotEmpty())
                return juce::Font (typeface);

        juce::Logger::writeToLog (juce::String ("Font ") + resourceName
                                  + " could not be read; using the default sans-serif font instead");
        return {};
    }

    juce::Font EmbeddedFonts::montserratBold()
    {
        return fromData (BinaryData::Montserrat_Bold_ttf, BinaryData::Montserrat_Bold_ttfSize, "Montserrat_Bold_ttf");
    }

    juce::Font EmbeddedFonts::montserratMedium()
    {
        return fromData (
            BinaryData::Montserrat_Medium_ttf, BinaryData::Montserrat_Medium_ttfSize, "Montserrat_Medium_ttf");
    }

    juce::Font EmbeddedFonts::montserratRegular()
    {
        return fromData (
            BinaryData::Montserrat_Regular_ttf, BinaryData::Montserrat_Regular_ttfSize, "Montserrat_Regular_ttf");
    }

    juce::Font EmbeddedFonts::montserratLight()
    {
        return fromData (
            BinaryData::Montserrat_Light_ttf, BinaryData::Montserrat_Light_ttfSize, "Montserrat_Light_ttf");
    }

    juce::Font EmbeddedFonts::tunerDigital()
    {
        return fromData (
            BinaryData::tuner_digital_font_ttf, BinaryData::tuner_digital_font_ttfSize, "tuner_digital_font_ttf");
    }
} // namespace hv
