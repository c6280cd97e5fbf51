/*
 * Takes both fonts from the embedded typefaces, so text needs no installed font.
 */
#include "PresetManagerFonts.h"

#include "theme/EmbeddedFonts.h"

namespace HV_Core::PresetManager
{
    Fonts::Fonts()
        : medium (hv::EmbeddedFonts::montserratMedium())
        , regular (hv::EmbeddedFonts::montserratRegular())
    {
    }
} // namespace HV_Core::PresetManager
