/*
 * Maps noteValue to one of four embedded drawings and hands it to loadIcon, which replaces the
 * current one. The constructor calls this too, when noteValue is already 0, so a new button starts
 * with the quarter note.
 */
#include "MetronomeNoteButton.h"

#include "resources/BinaryData.h"

namespace hv
{
    void MetronomeNoteButton::updateImage()
    {
        switch (noteValue)
        {
            case 0:
                loadIcon (BinaryData::note_quarter_svg, BinaryData::note_quarter_svgSize);
                break;
            case 1:
                loadIcon (BinaryData::note_eight_svg, BinaryData::note_eight_svgSize);
                break;
            case 2:
                loadIcon (BinaryData::note_sixteenth_svg, BinaryData::note_sixteenth_svgSize);
                break;
            default:
                loadIcon (BinaryData::note_triplet_svg, BinaryData::note_triplet_svgSize);
                break;
        }
    }
} // namespace hv
