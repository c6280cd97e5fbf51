#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** Fonts on the typefaces built into the program. Every call parses the font file again and
        returns a font of the framework's default height (14) on its own new typeface, so each font
        table owns its typefaces and they go with it.

        The Montserrat faces carry text the user names (takes, presets, files, folders): they are
        built on a FallbackTypeface, which draws the characters Montserrat lacks from an installed
        system font that has them.
    */
    struct EmbeddedFonts
    {
        EmbeddedFonts() = delete;

        static juce::Font montserratBold();
        static juce::Font montserratMedium();
        static juce::Font montserratRegular();
        static juce::Font montserratLight();
        static juce::Font tunerDigital();

        /** A font on a new typeface parsed from font-file bytes. Bytes that do not parse give the
            default sans-serif font and one log line naming the resource.
        */
        static juce::Font fromData (const void* data, int numBytes, const char* resourceName);

        /** A new typeface parsed from the first face of font-file bytes; null when they do not parse. */
        static juce::Typeface::Ptr typefaceFromData (const void* data, size_t numBytes);
    };
} // namespace hv
