#pragma once

#include "PresetManagerColors.h"
#include "PresetManagerFonts.h"
#include "kit/FloatPrecisionTextButton.h"
#include "theme/PopupColors.h"
#include "theme/PopupFonts.h"

#include <memory>

namespace hv
{
    /** The text button of the preset popups: a rounded face with its component name as caption.

        Dark by default; setCustomColour switches it to the light style, whose disabled face is the
        custom colour dimmed. Draws into its fractional bounds: place it with setFloatBounds.
    */
    class PresetManagerPopupWindowButton : public FloatPrecisionTextButton
    {
    public:
        explicit PresetManagerPopupWindowButton (const juce::String& name);
        ~PresetManagerPopupWindowButton() override;

        void setCustomColour (juce::Colour colour);

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<HV_Core::PresetManager::Colors> presetColours = HV_Core::PresetManager::Colors::getInstance();
        std::shared_ptr<PopupColors> popupColours = PopupColors::getInstance();
        std::shared_ptr<HV_Core::PresetManager::Fonts> presetFonts = HV_Core::PresetManager::Fonts::getInstance();
        std::shared_ptr<PopupFonts> popupFonts = PopupFonts::getInstance();
        bool useCustomColour = false;
        juce::Colour customColour;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerPopupWindowButton)
    };
} // namespace hv
