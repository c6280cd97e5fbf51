/*
 * Builds the asset table once, on the first call, by having each filler append to one vector that
 * later callers share by reference.
 */
#include "ArtTable.h"

namespace art
{
    const std::vector<ArtEntry>& artTable()
    {
        static const std::vector<ArtEntry> table = []
        {
            std::vector<ArtEntry> t;
            addFaceArt (t);
            addKnobArt (t);
            addIconArt (t);
            addTunerArt (t);
            addMetronomeArt (t);
            addFontArt (t);
            return t;
        }();
        return table;
    }
} // namespace art
