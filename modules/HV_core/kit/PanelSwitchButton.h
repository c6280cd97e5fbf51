#pragma once

#include "FloatPrecisionToggleButton.h"
#include "HVImageAssetComponent.h"

namespace hv
{
    /** The switch that opens and closes the advanced panel, drawn from four pictures: off, off
        hovered, on, on hovered (source images 0 to 3). Plain toggle mouse handling. */
    class PanelSwitchButton : public FloatPrecisionToggleButton, public HVImageAssetComponent
    {
    public:
        PanelSwitchButton();

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };
} // namespace hv
