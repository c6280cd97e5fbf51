#include "ArtTable.h"

namespace art
{
    void addIconArt (std::vector<ArtEntry>& t)
    {
        (void)t;
    }
} // namespace art
