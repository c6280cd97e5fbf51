#pragma once

#include "FloatPrecisionTextButton.h"
#include "theme/PopupColors.h"
#include "theme/PopupFonts.h"

#include <memory>

namespace hv
{
    /** The text button of popup dialogs: a rounded face over a black strip that shows as a thin shadow
        below it and is covered when the face is pressed down.

        Style 0 is the neutral dark button, 1 the light affirmative one ("OK"), 2 the red one for
        destructive confirmations; any other style leaves face and text transparent, so only the strip
        shows. The button draws labelText; its component name is the same text, while the framework's
        own button text stays empty.
    */
    class HVPopupButton : public FloatPrecisionTextButton
    {
    public:
        HVPopupButton (const juce::String& textToShow, int styleIndex);

        /** The face as last painted, in the button's own coordinates. */
        juce::Rectangle<float> faceBounds;
        juce::String labelText;
        juce::Colour faceHighlightColour;
        juce::Colour faceColour;
        juce::Colour faceDisabledColour;
        juce::Colour textColour;
        juce::Colour textDisabledColour;
        int style;

    protected:
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        std::shared_ptr<PopupColors> colors = PopupColors::getInstance();
        std::shared_ptr<PopupFonts> fonts = PopupFonts::getInstance();
    };
} // namespace hv
