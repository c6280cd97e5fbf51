#include "ArtTable.h"

namespace art
{
    void addFaceArt (std::vector<ArtEntry>& t)
    {
        (void)t;
    }
} // namespace art
