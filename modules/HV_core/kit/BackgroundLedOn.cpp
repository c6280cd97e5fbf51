/*
 * Ties the shared glow painting to one fixed asset key.
 */
#include "BackgroundLedOn.h"

namespace hv
{
    BackgroundLedOn::BackgroundLedOn()
        : BackgroundLEDIndicator ("background_LED_On")
    {
    }
} // namespace hv
