#pragma once

#include "kit/FloatPrecisionTextButton.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** A web link drawn as text: light and plain, brighter and underlined under the pointer or while
        pressed. What a click does is the owner's onClick.
    */
    class HVLinkButton : public FloatPrecisionTextButton
    {
    public:
        explicit HVLinkButton (const juce::String& linkText);

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        juce::String linkText;
        std::shared_ptr<HVColors> hvColors = HVColors::getInstance();
        std::shared_ptr<HVFonts> hvFonts = HVFonts::getInstance();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVLinkButton)
    };
} // namespace hv
