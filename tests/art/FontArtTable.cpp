#include "ArtTable.h"

namespace art
{
    void addFontArt (std::vector<ArtEntry>& t)
    {
        (void)t;
    }
} // namespace art
