#pragma once

#include "MetronomePopupCircleTextButton.h"

namespace hv
{
    /** Opens the speed trainer; lit while the trainer is on or its window shows. */
    class MetronomeTrainerButton : public MetronomePopupCircleTextButton
    {
    public:
        MetronomeTrainerButton() { updateImage(); }
        void updateImage() override;

        bool isTrainerOn = false;
    };
} // namespace hv
