/*
 * Paints a rounded text button in one of two colour styles, chosen by a flag that setCustomColour
 * turns on. The corner radius and the caption size follow from the height of the fractional
 * bounds, so the look scales with the editor.
 */
#include "PresetManagerPopupWindowButton.h"

namespace hv
{
    PresetManagerPopupWindowButton::PresetManagerPopupWindowButton (const juce::String& name)
        : FloatPrecisionTextButton (name)
    {
        setName (name);
    }

    PresetManagerPopupWindowButton::~PresetManagerPopupWindowButton() = default;

    void PresetManagerPopupWindowButton::setCustomColour (juce::Colour colour)
    {
        useCustomColour = true;
        customColour = colour;
        repaint();
    }

    void PresetManagerPopupWindowButton::paintButton (juce::Graphics& g,
                                                      bool shouldDrawButtonAsHighlighted,
                                                      bool shouldDrawButtonAsDown)
    {
        const auto& c = *popupColours;
        const auto lit = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown;

        juce::Colour face, caption;
        if (!useCustomColour)
        {
            face = !isEnabled() ? c.darkButtonDisabled : (lit ? c.darkButtonHighlight : c.darkButton);
            caption = isEnabled() ? c.darkButtonText : c.darkButtonTextDisabled;
        }
        else
        {
            // In the light style the custom colour shows only while the button is disabled, at 30
            // % brightness and 70 % opacity; the enabled faces come from the shared palette.
            face = !isEnabled() ? customColour.withMultipliedBrightness (0.3f).withAlpha (0.7f)
                                : (lit ? c.lightButtonHighlight : c.lightButton);
            caption = isEnabled() ? c.lightButtonText : c.lightButtonTextDisabled;
        }

        const auto area = floatLocalBounds;
        // A height of 40 gives corners of 6 and a caption of 18.
        const auto h = area.getHeight();

        g.setColour (face);
        g.fillRoundedRectangle (area, 0.15f * h);

        g.setColour (caption);
        g.setFont (popupFonts->medium.withHeight (0.45f * h));
        g.drawText (getName(), area, juce::Justification::centred, true);
    }
} // namespace hv
