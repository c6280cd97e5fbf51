#include "ArtTable.h"

namespace art
{
    void addMetronomeArt (std::vector<ArtEntry>& t)
    {
        (void)t;
    }
} // namespace art
