/*
 * Builds the font table in one pass: the base fonts come first, since the underlined and spaced
 * variants are copies made from them.
 */
#include "Fonts.h"

#include "EmbeddedFonts.h"

namespace hv
{
    Fonts::Fonts()
    {
        // Each file is parsed once; the spaced variants share its typeface.
        bold = EmbeddedFonts::montserratBold();
        medium = EmbeddedFonts::montserratMedium();
        regular = EmbeddedFonts::montserratRegular();
        light = EmbeddedFonts::montserratLight();
        tunerDigital = EmbeddedFonts::tunerDigital();

        lightUnderlined = light;
        // Changing the copy leaves light as it was, because juce::Font separates shared state
        // before a change.
        lightUnderlined.setUnderline (true);

        // The factor is a proportion of the font's height: 0.4 at height 20 adds 8 units after
        // each character.
        boldKerning40 = bold.withExtraKerningFactor (0.4f);
        regularKerning40 = regular.withExtraKerningFactor (0.4f);
        lightKerning40 = light.withExtraKerningFactor (0.4f);
        boldKerning10 = bold.withExtraKerningFactor (0.1f);
        regularKerning10 = regular.withExtraKerningFactor (0.1f);
        lightKerning10 = light.withExtraKerningFactor (0.1f);
        boldKerning05 = bold.withExtraKerningFactor (0.05f);
        regularKerning05 = regular.withExtraKerningFactor (0.05f);
        lightKerning05 = light.withExtraKerningFactor (0.05f);
    }
} // namespace hv
