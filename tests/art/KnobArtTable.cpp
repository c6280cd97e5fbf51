#include "ArtTable.h"

namespace art
{
    void addKnobArt (std::vector<ArtEntry>& t)
    {
        (void)t;
    }
} // namespace art
