#pragma once

#include "HVImageAssetComponent.h"
#include "PopupLabelSlider.h"

namespace hv
{
    /** The pan knob: a vertical-drag rotary slider drawn from its filmstrip (the knob with its centre mark
        and the arc from the centre to the pointer), with its value bubble above it. */
    class PanKnob : public PopupLabelSlider, public HVImageAssetComponent
    {
    public:
        /** The filmstrip: frames "pan_0000" … "pan_0126"; the middle one shows the centre. */
        static constexpr const char* framePrefix = "pan_0";
        static constexpr int lastFrameIndex = 126;

        explicit PanKnob (juce::LookAndFeel* lookAndFeelToUse);
        ~PanKnob() override;

        void paint (juce::Graphics& g) override;
        /** Centres the bubble on the anchor, its bottom gapAbove above it. */
        void positionValueLabel() override;

        /** The frame the current value shows: lastFrameIndex × proportion, truncated. */
        int getFrameIndex();

        /** The bubble's anchor as fractions of the knob's width and height. */
        float labelAnchorX = 0.53f;
        float labelAnchorY = 0.12f;
    };
} // namespace hv
