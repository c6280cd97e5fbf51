#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** Fonts on the typefaces built into the program. Every call parses the font file again and
        returns a font of the framework's default height (14) on its own new typeface, so each font
        table owns its typefaces and they go with it.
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
    };
} // namespace hv
