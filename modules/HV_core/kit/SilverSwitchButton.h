#pragma once

#include "MonoturnImageToggleButton.h"
#include "TonedialAssets.h"

namespace hv
{
    /** A chrome toggle switch drawn from two product assets, up being on. */
    template <typename Colors>
    class SilverSwitchButton : public MonoturnImageToggleButton<Colors>
    {
    public:
        SilverSwitchButton (juce::String onKey, juce::String offKey)
            : MonoturnImageToggleButton<Colors> (getTonedialAsset (onKey.toRawUTF8()),
                                                 getTonedialAsset (offKey.toRawUTF8()))
        {
        }
    };
} // namespace hv
