/*
 * Draws the link text centred at 0.6 of the button's height, changing colour and font together
 * while highlighted or pressed; text too wide for the bounds is shortened.
 */
#include "HVLinkButton.h"

namespace hv
{
    HVLinkButton::HVLinkButton (const juce::String& linkTextToShow)
        : linkText (linkTextToShow)
    {
    }

    void HVLinkButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto active = highlighted || down;
        g.setColour (active ? hvColors->greyE6Alt2 : hvColors->text);
        g.setFont ((active ? hvFonts->lightUnderlined : hvFonts->lightAlt).withHeight (0.6f * floatBounds.getHeight()));
        g.drawText (linkText, floatBounds, juce::Justification::centred, true);
    }
} // namespace hv
