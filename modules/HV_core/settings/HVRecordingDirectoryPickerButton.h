#pragma once

#include "kit/FloatPrecisionTextButton.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** The "Browse..." button of the recordings folder row: a rounded grey face that brightens under
        the pointer and when pressed. */
    class HVRecordingDirectoryPickerButton : public FloatPrecisionTextButton
    {
    public:
        HVRecordingDirectoryPickerButton();
        ~HVRecordingDirectoryPickerButton() override;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVRecordingDirectoryPickerButton)
    };
} // namespace hv
