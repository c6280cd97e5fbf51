#pragma once

#include "kit/FloatPrecisionTextButton.h"

#include <functional>

namespace hv
{
    /** One of the reference read-out's step buttons, drawn from its normal, hover and pressed pictures
        with a margin of 0.175 of its height on every side. Every press first calls additionalOnMouseDown. */
    class FineTuneUpDownButton : public FloatPrecisionTextButton
    {
    public:
        explicit FineTuneUpDownButton (bool up);

        void mouseDown (const juce::MouseEvent& e) override;
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::function<void()> additionalOnMouseDown = [] {};

    private:
        juce::Image normalImage, hoverImage, downImage;
    };
} // namespace hv
