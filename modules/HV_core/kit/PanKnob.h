#pragma once

#include "PopupLabelSlider.h"

namespace hv
{
    /** The pan knob: a vertical-drag rotary slider drawn by the given look-and-feel, with its value
        bubble above it. */
    class PanKnob : public PopupLabelSlider
    {
    public:
        explicit PanKnob (juce::LookAndFeel* lookAndFeelToUse);
        ~PanKnob() override;

        /** Centres the bubble on the anchor, its bottom gapAbove above it. */
        void positionValueLabel() override;

        /** The bubble's anchor as fractions of the knob's width and height. */
        float labelAnchorX = 0.53f;
        float labelAnchorY = 0.12f;
    };
} // namespace hv
