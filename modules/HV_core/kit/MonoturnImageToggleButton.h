#pragma once

#include "HVImageAssetComponent.h"
#include "MonoturnToggleButton.h"

#include <functional>

namespace hv
{
    /** A switch drawn from two pictures (source image 0 on, 1 off) that can also be flicked: dragging
        sets it on above the middle of its drawn area and off below, at once and with notification.
        A still click toggles it; under ignoresCtrlPress (Ctrl on the Mac, Ctrl+Alt elsewhere) a press,
        drag or release does nothing. */
    template <typename Colors>
    class MonoturnImageToggleButton : public MonoturnToggleButton<Colors>, public HVImageAssetComponent
    {
    public:
        MonoturnImageToggleButton (const juce::Image& onImage, const juce::Image& offImage)
        {
            sourceImages.add (new juce::Image (onImage));
            sourceImages.add (new juce::Image (offImage));
        }

        /** Called first on every press, also one the switch drops. */
        std::function<void()> additionalOnMouseDown = [] {};

        void mouseDown (const juce::MouseEvent& e) override { this->switchMouseDown (e, additionalOnMouseDown); }
        void mouseDrag (const juce::MouseEvent& e) override { this->switchMouseDrag (e); }
        void mouseUp (const juce::MouseEvent& e) override { this->switchMouseUp (e); }

        void paintButton (juce::Graphics& g, bool, bool) override
        {
            paintImageAt (g, this->getToggleState() ? 0 : 1, this->floatLocalBounds);
        }
    };
} // namespace hv
