#pragma once

#include "MetronomePopupCircleTextButton.h"

namespace hv
{
    /** Shows and hides the volume slider; lit while it shows. */
    class MetronomeVolumeButton : public MetronomePopupCircleTextButton
    {
    public:
        MetronomeVolumeButton() { updateImage(); }
        void updateImage() override;
    };
} // namespace hv
