/*
 * Draws one menu item: the hover shape, then the text, then the optional dot and icon on top.
 * resized() stores the hover path and the icon's centre, and painting uses them as they stand, so
 * new corner settings need another resized(); the text and dot areas are worked out from the
 * bounds at each paint.
 */
#include "HVMenuTextButton.h"

namespace hv
{
    HVMenuTextButton::HVMenuTextButton (const juce::String& textToShow)
        : text (textToShow)
    {
    }

    void HVMenuTextButton::resized()
    {
        const auto area = floatBounds;
        // Adding a rectangle appends to the path, so without this the shapes of earlier sizes
        // would stay in it.
        backgroundPath.clear();
        backgroundPath.addRoundedRectangle (area.getX(),
                                            area.getY(),
                                            area.getWidth(),
                                            area.getHeight(),
                                            cornerSize,
                                            cornerSize,
                                            roundTopCorners,
                                            roundTopCorners,
                                            roundBottomCorners,
                                            roundBottomCorners);
        iconCentreX = area.getX() + 0.9f * area.getWidth();
    }

    juce::Rectangle<float> HVMenuTextButton::notificationDotArea() const noexcept
    {
        const auto h = floatBounds.getHeight();
        const auto d = 0.23f * h;
        // In an item 200 wide and 40 high the dot is 9.2 across and spans x 5.6 to 14.8, short of
        // the text at 20.
        return { floatBounds.getX() + 0.028f * floatBounds.getWidth(), floatBounds.getY() + (h - d) / 2.0f, d, d };
    }

    juce::Rectangle<float> HVMenuTextButton::iconArea() const noexcept
    {
        const auto h = floatBounds.getHeight();
        const auto e = 0.425f * h;
        return { iconCentreX - e / 2.0f, floatBounds.getY() + (h - e) / 2.0f, e, e };
    }

    juce::Rectangle<int> HVMenuTextButton::textArea() const noexcept
    {
        const auto x = floatBounds.getX(), y = floatBounds.getY();
        const auto w = floatBounds.getWidth(), h = floatBounds.getHeight();
        // The casts drop the fractions. The text ends at 80 % of the width, which leaves the right
        // end to the icon.
        return { (int)(x + 0.1f * w), (int)y, (int)(0.7f * w), (int)h };
    }

    void HVMenuTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        // Tested before the highlight, since a pressed item is usually under the pointer too.
        if (down)
        {
            g.setColour (hvColors->grey46.withAlpha (0.8f));
            g.fillPath (backgroundPath);
        }
        else if (highlighted)
        {
            g.setColour (hvColors->grey32.withAlpha (0.8f));
            g.fillPath (backgroundPath);
        }

        g.setFont (hvFonts->regular.withHeight (0.45f * floatBounds.getHeight()));
        g.setColour (hvColors->greyE6);
        g.drawText (text, textArea(), juce::Justification::left, true);

        if (showNotificationDot)
        {
            g.setColour (hvColors->redF80D1B);
            g.fillEllipse (notificationDotArea());
        }

        // A default-constructed image is invalid, so asking for an icon without setting one draws
        // nothing.
        if (showIcon && icon.isValid())
            g.drawImage (icon, iconArea(), juce::RectanglePlacement::stretchToFit);
    }
} // namespace hv
