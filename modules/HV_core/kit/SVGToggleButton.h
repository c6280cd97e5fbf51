#pragma once

#include "HVTooltipConnectedToggleButton.h"

#include <memory>

namespace hv
{
    /** A toggle button drawn from two embedded SVG drawings: the hover drawing while the pointer is
        over it or it is pressed, the normal drawing otherwise. The toggle state does not change the
        picture. A drawing whose resource is missing is not drawn; the button still clicks. */
    class SVGToggleButton : public HVTooltipConnectedToggleButton
    {
    public:
        SVGToggleButton (const juce::String& buttonName,
                         const juce::String& normalResource,
                         const juce::String& hoverResource);

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    protected:
        std::unique_ptr<juce::Drawable> normalImage, hoverImage;
    };
} // namespace hv
