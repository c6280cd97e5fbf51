/*
 * Parses the drawing at construction and keeps it, so each paint only scales the stored drawable
 * to floatBounds, without preserving its aspect ratio.
 */
#include "SVGImage.h"

#include "TonedialAssets.h"

namespace hv
{
    SVGImage::SVGImage (const juce::String& componentNameToUse, const juce::String& resourceName)
        : FloatPrecisionComponent (componentNameToUse)
        , drawable (loadEmbeddedDrawable (resourceName))
    {
    }

    void SVGImage::paint (juce::Graphics& g)
    {
        if (drawable != nullptr)
            drawable->drawWithin (g, floatBounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
} // namespace hv
