/*
 * Appends the embedded fonts to the table; their width and height stay zero, because the font
 * check looks only for a typeface with a name.
 */
#include "ArtTable.h"

namespace art
{
    void addFontArt (std::vector<ArtEntry>& t)
    {
        t.push_back ({ "Montserrat_Bold_ttf", ArtKind::font });
        t.push_back ({ "Montserrat_Medium_ttf", ArtKind::font });
        t.push_back ({ "Montserrat_Regular_ttf", ArtKind::font });
        t.push_back ({ "Montserrat_Light_ttf", ArtKind::font });
        t.push_back ({ "tuner_digital_font_ttf", ArtKind::font });
        t.push_back ({ "NotoMusic_Regular_ttf", ArtKind::font });
    }
} // namespace art
