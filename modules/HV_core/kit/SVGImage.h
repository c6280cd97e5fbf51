#pragma once

#include "FloatPrecisionComponent.h"

#include <memory>

namespace hv
{
    /** Shows one embedded SVG drawing stretched over its fractional rectangle; nothing when the
        resource is missing. */
    class SVGImage : public FloatPrecisionComponent
    {
    public:
        SVGImage (const juce::String& componentNameToUse, const juce::String& resourceName);

        void paint (juce::Graphics& g) override;

        std::unique_ptr<juce::Drawable> drawable;
    };
} // namespace hv
