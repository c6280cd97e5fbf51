#pragma once

#include "HVImageAssetComponent.h"
#include "HVPopupLabelKnob.h"

namespace hv
{
    /** A filmstrip knob: one of the pre-rendered frames 0 to lastFrameIndex, chosen by the value, with
        its value bubble above it. Home, End, Delete, Page Up and Page Down set the value too. */
    class MainKnob : public HVPopupLabelKnob, public HVImageAssetComponent
    {
    public:
        /** Loads the frames prefix + 0000 … lastFrameIndex (see loadKnobFrame). */
        MainKnob (const juce::String& framePrefix, int lastFrameIndex);

        void paint (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
        /** Centres the bubble on the anchor, which lies labelAnchorY heights above the knob's top. */
        void positionValueLabel() override;

        /** The frame the current value shows: lastFrameIndex × proportion, truncated. */
        int getFrameIndex();

        /** The bubble's anchor as fractions of the knob's width and height. */
        float labelAnchorX = 0.44f;
        float labelAnchorY = 0.12f;
        int lastFrameIndex;
    };
} // namespace hv
