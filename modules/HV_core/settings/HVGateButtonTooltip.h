#pragma once

#include "kit/FloatPrecisionComponent.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** A one-line hint shown beside a small button while the pointer rests on it. */
    class HVGateButtonTooltip : public FloatPrecisionComponent
    {
    public:
        explicit HVGateButtonTooltip (const juce::String& textToShow);
        ~HVGateButtonTooltip() override;

        void paint (juce::Graphics& g) override;

        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        juce::String text;
    };
} // namespace hv
