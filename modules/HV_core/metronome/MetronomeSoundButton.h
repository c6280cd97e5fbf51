#pragma once

#include "MetronomePopupCircleTextButton.h"

namespace hv
{
    /** Steps through the three click sounds (0, 1, other). */
    class MetronomeSoundButton : public MetronomePopupCircleTextButton
    {
    public:
        MetronomeSoundButton() { updateImage(); }
        void updateImage() override;

        int soundId = 0;
    };
} // namespace hv
