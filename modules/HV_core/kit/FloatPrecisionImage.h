#pragma once

#include "FloatPrecisionComponent.h"
#include "HVImageAssetComponent.h"

namespace hv
{
    /** Shows one bitmap on its fractional rectangle, or its rescaled copy once the layout has made it. */
    class FloatPrecisionImage : public FloatPrecisionComponent, public HVImageAssetComponent
    {
    public:
        explicit FloatPrecisionImage (const juce::Image& image);

        void paint (juce::Graphics& g) override;
    };
} // namespace hv
