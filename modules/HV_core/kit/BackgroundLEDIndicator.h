#pragma once

#include "FloatPrecisionComponent.h"
#include "HVImageAssetComponent.h"

namespace hv
{
    /** A glow laid over the face: one product asset, drawn centred into the bounds and never enlarged
        (or its rescaled copy drawn 1:1 once ready). Clicks are left to the owner. */
    class BackgroundLEDIndicator : public FloatPrecisionComponent, public HVImageAssetComponent
    {
    public:
        explicit BackgroundLEDIndicator (const char* assetKey);

        void paint (juce::Graphics& g) override;
    };
} // namespace hv
