/*
 * Draws a dialog button as a rounded face over a black strip, in the colours of a numbered style.
 * The constructor resolves the style once and copies five palette colours into the button's own
 * fields; each paint then chooses among those copies by the enabled, hover and pressed state.
 * Changing the style field afterwards therefore does not recolour the button, while a changed
 * colour field shows at the next paint.
 */
#include "HVPopupButton.h"

#include <iterator>

namespace hv
{
    HVPopupButton::HVPopupButton (const juce::String& textToShow, int styleIndex)
        : labelText (textToShow)
        , style (styleIndex)
    {
        setName (textToShow);

        struct Style
        {
            // Pointers to members of PopupColors keep the table constant; the colours themselves
            // are read from the palette instance further down.
            juce::Colour PopupColors::*faceHighlight;
            juce::Colour PopupColors::*face;
            juce::Colour PopupColors::*faceDisabled;
            juce::Colour PopupColors::*text;
            juce::Colour PopupColors::*textDisabled;
        };
        static constexpr Style styles[] = {
            { &PopupColors::darkButtonHighlight,
              &PopupColors::darkButton,
              &PopupColors::darkButtonDisabled,
              &PopupColors::darkButtonText,
              &PopupColors::darkButtonTextDisabled },
            { &PopupColors::lightButtonHighlight,
              &PopupColors::lightButton,
              &PopupColors::lightButtonDisabled,
              &PopupColors::lightButtonText,
              &PopupColors::lightButtonTextDisabled },
            { &PopupColors::redButtonHighlight,
              &PopupColors::redButton,
              &PopupColors::redButtonDisabled,
              &PopupColors::redButtonText,
              &PopupColors::redButtonTextDisabled },
        };

        if (style < 0 || style >= (int)std::size (styles))
            return; // unknown style: every colour stays transparent

        const auto& s = styles[style];
        faceHighlightColour = (*colors).*s.faceHighlight;
        faceColour = (*colors).*s.face;
        faceDisabledColour = (*colors).*s.faceDisabled;
        textColour = (*colors).*s.text;
        textDisabledColour = (*colors).*s.textDisabled;
    }

    void HVPopupButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        // At h = 100, g3 is 3: the face is 97 high and the strip runs from 88 to 100. Unpressed,
        // the face covers 0 to 97; pressed, it covers 3 to 100 and hides the strip.
        const auto g3 = 0.03f * h;
        const auto corner = 0.06f * h;

        faceBounds = { x, shouldDrawButtonAsDown ? y + g3 : y, w, h - g3 };

        // The strip under the face: its lowest g3 shows below an unpressed face.
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle ({ x, y + h - 4.0f * g3, w, 4.0f * g3 }, corner);

        const auto enabled = isEnabled();
        // The disabled state wins over hover and press.
        if (!enabled)
            g.setColour (faceDisabledColour);
        else if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
            g.setColour (faceHighlightColour);
        else
            g.setColour (faceColour);
        g.fillRoundedRectangle (faceBounds, corner);

        g.setColour (enabled ? textColour : textDisabledColour);
        g.setFont (fonts->medium.withHeight (0.45f * h));
        // Drawing into faceBounds moves the text down with a pressed face; text that is too wide
        // ends in an ellipsis.
        g.drawText (labelText, faceBounds, juce::Justification::centred, true);
    }
} // namespace hv
