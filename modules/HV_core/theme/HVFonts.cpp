/*
 * Fills the font table from the embedded Montserrat faces, deriving two entries from light.
 */
#include "HVFonts.h"

#include "EmbeddedFonts.h"

namespace hv
{
    // light must stay declared before lightUnderlined and lightAlt, which copy it.
    HVFonts::HVFonts()
        : bold (EmbeddedFonts::montserratBold())
        , medium (EmbeddedFonts::montserratMedium())
        , regular (EmbeddedFonts::montserratRegular())
        , light (EmbeddedFonts::montserratLight())
        , lightUnderlined (light)
        , lightAlt (light)
    {
        lightUnderlined.setUnderline (true);
    }
} // namespace hv
