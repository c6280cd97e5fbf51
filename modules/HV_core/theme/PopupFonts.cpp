/*
 * Fills the popup font table with embedded Montserrat light and medium.
 */
#include "PopupFonts.h"

#include "EmbeddedFonts.h"

namespace hv
{
    PopupFonts::PopupFonts()
        : light (EmbeddedFonts::montserratLight())
        , medium (EmbeddedFonts::montserratMedium())
    {
    }
} // namespace hv
