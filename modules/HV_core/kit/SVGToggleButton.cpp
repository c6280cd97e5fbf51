/*
 * Loads both drawings at construction, then picks one on each paint from the hover and press flags
 * alone.
 */
#include "SVGToggleButton.h"

#include "TonedialAssets.h"

namespace hv
{
    SVGToggleButton::SVGToggleButton (const juce::String& buttonName,
                                      const juce::String& normalResource,
                                      const juce::String& hoverResource)
        : HVTooltipConnectedToggleButton (buttonName)
        , normalImage (loadEmbeddedDrawable (normalResource))
        , hoverImage (loadEmbeddedDrawable (hoverResource))
    {
    }

    void SVGToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        // There is no fallback to the normal drawing: when the hover one is missing, the button
        // goes blank while highlighted or pressed.
        if (auto* drawing = (highlighted || down) ? hoverImage.get() : normalImage.get())
            drawing->drawWithin (g, floatBounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
} // namespace hv
