#pragma once

#include "MetronomePopupCircleTextButton.h"

namespace hv
{
    /** Picks the note value: quarter, eighth, sixteenth or triplet (0, 1, 2, other). */
    class MetronomeNoteButton : public MetronomePopupCircleTextButton
    {
    public:
        MetronomeNoteButton() { updateImage(); }
        void updateImage() override;

        int noteValue = 0;
    };
} // namespace hv
