#pragma once

#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hv
{
    /** The dark look of the settings pages. Installed by the settings body and the input/output page
        on themselves, so every framework widget inside them (buttons, tick boxes, combo boxes and their
        menus, list boxes, the input level meter) is drawn in the settings style.

        Buttons show their component name, not their button text.
    */
    class HVSettingsLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        HVSettingsLookAndFeel();

        void drawButtonBackground (juce::Graphics& g,
                                   juce::Button& button,
                                   const juce::Colour& backgroundColour,
                                   bool highlighted,
                                   bool down) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
        void drawTickBox (juce::Graphics& g,
                          juce::Component& component,
                          float x,
                          float y,
                          float w,
                          float h,
                          bool ticked,
                          bool isEnabled,
                          bool highlighted,
                          bool down) override;

        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics& g,
                                const juce::Rectangle<int>& area,
                                bool isSeparator,
                                bool isActive,
                                bool isHighlighted,
                                bool isTicked,
                                bool hasSubMenu,
                                const juce::String& text,
                                const juce::String& shortcutKeyText,
                                const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;

        void drawComboBox (juce::Graphics& g,
                           int width,
                           int height,
                           bool isButtonDown,
                           int buttonX,
                           int buttonY,
                           int buttonW,
                           int buttonH,
                           juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

        /** Seven segments; how many light follows the kit meter's rule, so silence lights none. */
        void drawLevelMeter (juce::Graphics& g, int width, int height, float level) override;

    private:
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVSettingsLookAndFeel)
    };
} // namespace hv
