#pragma once

#include "FloatPrecisionComponent.h"
#include "HVImageAssetComponent.h"

namespace hv
{
    /** The power lamp: one of three frames (source images 0 to 2), chosen by imageIndex. It never
        takes a click, so clicks reach whatever lies below it. */
    class BypassLed : public FloatPrecisionComponent, public HVImageAssetComponent
    {
    public:
        BypassLed();

        bool hitTest (int x, int y) override;
        void paint (juce::Graphics& g) override;

        /** The frame to draw; one outside the frames draws nothing. */
        int imageIndex = 0;
    };
} // namespace hv
