#pragma once

#include "kit/FloatPrecisionToggleButton.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** The feedback-protection switch of the input/output page: a rounded grey key that reads
        "Mute on" while on and "Mute off" while off. A click toggles it. */
    class HVMuteToggleButton : public FloatPrecisionToggleButton
    {
    public:
        HVMuteToggleButton();
        ~HVMuteToggleButton() override;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        juce::String onText { "Mute on" };
        juce::String offText { "Mute off" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVMuteToggleButton)
    };
} // namespace hv
