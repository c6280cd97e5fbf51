#pragma once

#include "PopupLabelSlider.h"

namespace hv
{
    /** The input and output faders: a square handle bitmap sliding along the float rectangle, brighter
        while the pointer is over it or dragging it. The track is part of the face behind it. */
    class HorizontalFader : public PopupLabelSlider
    {
    public:
        HorizontalFader();

        void paint (juce::Graphics& g) override;
        /** Centres the bubble over the handle's grip, its bottom gapAbove above the fader. */
        void positionValueLabel() override;

        /** The handle image paint() draws now: the hover form while the pointer is over or dragging the
            fader itself. */
        const juce::Image& currentHandleImage() const;

        juce::Image handleImage;
        juce::Image hoverHandleImage;
    };
} // namespace hv
