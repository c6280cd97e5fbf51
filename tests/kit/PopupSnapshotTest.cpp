// Pictures to look at: a popup with dialog buttons of the three styles, and a message box, each
// over a dimmed editor-sized backdrop, drawn with the editor's default look-and-feel.
#include "kit/BaseLookAndFeel.h"
#include "kit/HVPopupButton.h"
#include "kit/HVPopupWindow.h"
#include "kit/MonoturnInfoPopupWindow.h"
#include "kit/NimbraBackgroundVeil.h"
#include "theme/TonedialColors.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    /** The editor's look as the default while alive, as the editor sets it; declared before the
        components so that it outlives them. */
    struct ScopedDefaultLook
    {
        ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
        // The destructor body runs while `look` is still alive; passing null makes JUCE fall back
        // to its built-in look, so no pointer to the dead object stays behind for later tests.
        ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        BaseLookAndFeel<TonedialColors> look;
    };

    /** Stands in for the editor: its background, the dimming veil and one popup above them. */
    struct Backdrop : public juce::Component
    {
        Backdrop()
        {
            setSize (1000, 700);
            addAndMakeVisible (veil);
            // The veil is laid out once, from the size set above; Backdrop has no resized(), so a
            // later change of size would leave the veil at 1000 x 700.
            veil.setFloatBounds (getLocalBounds().toFloat());
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (TonedialColors::getInstance()->background);
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.setFont (40.0f);
            g.drawText ("EDITOR BEHIND THE VEIL", getLocalBounds().removeFromTop (90), juce::Justification::centred);
        }

        NimbraBackgroundVeil veil { false, 0.0f };
    };

    struct DialogButtonsPopup : public HVPopupWindow
    {
        // A virtual call in a constructor reaches this class's own version, so an override in a
        // further subclass would not run here.
        DialogButtonsPopup() { addComponents(); }

        void addComponents() override
        {
            for (auto* b : { &cancel, &ok, &remove, &disabled })
                addAndMakeVisible (*b);
            disabled.setEnabled (false);
        }

        void resizeContent() override
        {
            const auto r = floatLocalBounds;
            // `column` counts steps of one button width plus 20 px from the centre; `row` is the
            // share of the height at which the button's centre lies. With a 600 px wide area
            // starting at 0 and 182 px buttons, column 0.5 gives a left edge of 300 + 101 - 91 =
            // 310 and -0.5 a right edge of 290, which leaves the 20 px gap.
            const auto place = [&] (HVPopupButton& b, float column, float row)
            {
                b.setFloatBounds ({ r.getCentreX() + column * (buttonWidth + 20.0f) - buttonWidth / 2.0f,
                                    r.getY() + row * r.getHeight() - buttonHeight / 2.0f,
                                    buttonWidth,
                                    buttonHeight });
            };
            place (cancel, -0.5f, 0.62f);
            place (ok, 0.5f, 0.62f);
            place (remove, -0.5f, 0.8f);
            place (disabled, 0.5f, 0.8f);
        }

        HVPopupButton cancel { "CANCEL", 0 };
        HVPopupButton ok { "OK", 1 };
        HVPopupButton remove { "YES, DELETE", 2 };
        HVPopupButton disabled { "SAVE", 1 };
    };

} // namespace

TEST (PopupSnapshot, PopupWithDialogButtons)
{
    ScopedDefaultLook look;
    Backdrop editor;
    DialogButtonsPopup popup;
    editor.addAndMakeVisible (popup);
    // Set after the popup has its parent, since the base takes the button size from the parent's
    // height.
    popup.setFloatBounds ({ 200.0f, 100.0f, 600.0f, 500.0f });
    popup.cancel.setState (juce::Button::buttonOver);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    // Popup point (300, 150) is right of the logo's corner and above the first button row, whose
    // top edge is near 0.62 * 500 - 18 = 292, so the plain panel colour must show there.
    EXPECT_EQ (image.getPixelAt (200 + 300, 100 + 150), PopupColors::getInstance()->popupBackground);
    EXPECT_TRUE (testing_support::saveArtefact (image, "popup-window.png"));
}

TEST (PopupSnapshot, MessageBox)
{
    ScopedDefaultLook look;
    Backdrop editor;
    // Built after `look` is in force, because the message label's colour is expected to come from
    // that look.
    MonoturnInfoPopupWindow box ("The impulse response file could not be read.");
    editor.addAndMakeVisible (box);
    box.setFloatBounds ({ 250.0f, 220.0f, 500.0f, 260.0f });

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (250 + 20, 220 + 20), PopupColors::getInstance()->popupBackground) << "no logo";
    EXPECT_EQ (box.messageLabel.findColour (juce::Label::textColourId), TonedialColors::getInstance()->text)
        << "the message takes the look-and-feel in force";
    EXPECT_TRUE (testing_support::saveArtefact (image, "message-box.png"));
}
