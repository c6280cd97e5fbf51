#pragma once

#include "HVGateButtonTooltip.h"
#include "kit/FloatPrecisionTextButton.h"

namespace hv
{
    /** A small round button that shows its hint while the pointer is over it. */
    class HVGateDotButton : public FloatPrecisionTextButton
    {
    public:
        HVGateDotButton();
        ~HVGateDotButton() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** Not owned; may be null. */
        HVGateButtonTooltip* tooltip = nullptr;
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
    };
} // namespace hv
