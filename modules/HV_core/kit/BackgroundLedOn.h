#pragma once

#include "BackgroundLEDIndicator.h"

namespace hv
{
    /** The face's glow while the amplifier is on ("background_LED_On"). */
    class BackgroundLedOn : public BackgroundLEDIndicator
    {
    public:
        BackgroundLedOn();
    };
} // namespace hv
