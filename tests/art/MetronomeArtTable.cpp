#include "ArtTable.h"
#include "MetronomeDrawings.h"

namespace art
{
    void addMetronomeArt (std::vector<ArtEntry>& t)
    {
        // The metronome window's picture buttons and their hover frame: 75 × 75 drawings.
        for (const auto* name : metronomeButtonDrawings)
            t.push_back ({ name, ArtKind::svg, 75, 75 });

        // The bpm fader's thumb, stretched into a square as high as the fader.
        t.push_back ({ "FaderHandle_metronome_png", ArtKind::pngAspect, 1, 1 });
        t.push_back ({ "FaderHandle_metronome_hover_png", ArtKind::pngAspect, 1, 1 });

        // The metronome theme's toolbar pictures, the toolbar button's shape.
        t.push_back ({ "metronome_button_off_png", ArtKind::pngAspect, 0.93, 1 });
        t.push_back ({ "metronome_button_on_png", ArtKind::pngAspect, 0.93, 1 });
        t.push_back ({ "metronome_active_right_png", ArtKind::pngAspect, 0.93, 1 });
    }
} // namespace art
