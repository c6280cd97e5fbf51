/*
 * Advances a peak meter by one update, first the level and then the clip hold, so a new clip uses
 * up one held update at once.
 */
#include "LevelMeterFeed.h"

#include <cmath>

namespace hv
{
    bool feedLevelMeter (LevelMeterState& meter, float peak) noexcept
    {
        if (!meter.enabled)
            return false;

        if (peak != meter.level)
        {
            // From 0.8 with a peak of 0.5 this gives 0.76. The fall can dip below the peak, and
            // the next update then jumps back up to it.
            meter.level = meter.level < peak ? peak : LevelMeterState::fallFactor * meter.level;

            if (peak > 0.0f && 20.0f * std::log10 (peak) >= 0.0f)
            {
                // The 60 set here is 59 when this call ends; the 61st update finds 0 and clears
                // the clip.
                meter.clipHoldCounter = LevelMeterState::clipHoldUpdates;
                meter.clip = true;
            }
        }

        if (meter.clipHoldCounter <= 0)
        {
            meter.clipHoldCounter = 0;
            meter.clip = false;
        }
        else
        {
            --meter.clipHoldCounter;
        }

        return true;
    }
} // namespace hv
