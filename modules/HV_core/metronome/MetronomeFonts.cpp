/*
 * Builds the music font from embedded data and takes the text font from the shared set of embedded
 * faces.
 */
#include "MetronomeFonts.h"

#include "resources/BinaryData.h"
#include "theme/EmbeddedFonts.h"

namespace hv
{
    MetronomeFonts::MetronomeFonts()
        : musicFont (EmbeddedFonts::fromData (
            BinaryData::NotoMusic_Regular_ttf, BinaryData::NotoMusic_Regular_ttfSize, "NotoMusic_Regular_ttf"))
        , textFont (EmbeddedFonts::montserratRegular())
    {
    }
} // namespace hv
