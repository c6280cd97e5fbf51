#include "ArtTable.h"

namespace art
{
    void addTunerArt (std::vector<ArtEntry>& t)
    {
        (void)t;
    }
} // namespace art
