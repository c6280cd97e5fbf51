// The popup text field: its limit, password mode and look.
#include "kit/HVPopupTextEditor.h"
#include "kit/HVPopupTextEditorLookAndFeel.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // Feeds each character straight to keyPressed, as typing would, so the field's limit applies
    // and no focus or window is needed.
    void type (juce::TextEditor& editor, const juce::String& text)
    {
        for (auto c : text)
            editor.keyPressed (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
    }

    const juce::String thirtyFour = "abcdefghijklmnopqrstuvwxyz01234567";
} // namespace

TEST (HVPopupTextEditor, ThirtyFourCharactersAtMostTypedOrPasted)
{
    // 26 letters and 8 digits; the check ties the sample to maxLength, so that a changed limit
    // stops the test here and not with a puzzling text mismatch.
    ASSERT_EQ (thirtyFour.length(), HVPopupTextEditor::maxLength);

    HVPopupTextEditor typed (false);
    type (typed, thirtyFour + "XYZ");
    EXPECT_EQ (typed.getText(), thirtyFour);

    HVPopupTextEditor pasted (false);
    type (pasted, "ab");
    // 40 digits on the clipboard, of which 32 fit after the two typed letters: the paste is cut
    // short, not refused.
    juce::SystemClipboard::copyTextToClipboard ("0123456789012345678901234567890123456789");
    pasted.paste();
    EXPECT_EQ (pasted.getText().length(), HVPopupTextEditor::maxLength);
    EXPECT_TRUE (pasted.getText().startsWith ("ab01234"));
}

TEST (HVPopupTextEditor, PasswordModeHidesTheTextButKeepsIt)
{
    HVPopupTextEditor secret (true);
    type (secret, "s3cret pass");
    EXPECT_EQ (secret.getText(), "s3cret pass");
    EXPECT_EQ (secret.getPasswordCharacter(), (juce::juce_wchar)0x2022);

    HVPopupTextEditor plain (false);
    EXPECT_EQ (plain.getPasswordCharacter(), 0);
    EXPECT_EQ (plain.getName(), "");
    EXPECT_FALSE (plain.isMultiLine());
    EXPECT_EQ (plain.getJustificationType(), juce::Justification::centred);
}

TEST (HVPopupTextEditor, BlackRoundedFieldOnlyUnderItsOwnLookAndFeel)
{
    HVPopupTextEditorLookAndFeel lookAndFeel;
    for (const bool own : { true, false })
    {
        SCOPED_TRACE (own ? "own look-and-feel" : "default look-and-feel");
        HVPopupTextEditor field (false);
        if (own)
            field.setLookAndFeel (&lookAndFeel);
        field.setSize (200, 40);

        const auto image = field.createComponentSnapshot (field.getLocalBounds());
        // Near the left edge at half height, clear of the rounded corners, in a field with no
        // text, so the pixel shows the bare background.
        const auto middle = image.getPixelAt (10, 20);
        EXPECT_EQ (middle, own ? juce::Colours::black : juce::Colour (0xFF373737)) << middle.toString();
        if (own)
        {
            // No outline along the edge, and the rounded corner leaves the very corner unpainted.
            EXPECT_EQ (image.getPixelAt (100, 0), juce::Colours::black);
            EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255);
        }

        // Detaches the look before the field goes; in the round that never set one this changes
        // nothing.
        field.setLookAndFeel (nullptr);
    }
}

TEST (HVPopupTextEditor, SnapshotOfBothFormsForReview)
{
    // A picture to look at: the plain and the password field, typed into, on a popup panel.
    HVPopupTextEditorLookAndFeel lookAndFeel;
    juce::Component panel;
    panel.setSize (420, 130);
    HVPopupTextEditor plain (false), secret (true);
    for (auto* field : { &plain, &secret })
    {
        field->setLookAndFeel (&lookAndFeel);
        // In JUCE setFont applies to text added later, so it has to come before the typing below.
        field->setFont (juce::Font (22.0f));
        panel.addAndMakeVisible (*field);
    }
    plain.setFloatBounds ({ 20.5f, 20.25f, 380.0f, 40.0f });
    secret.setFloatBounds ({ 20.5f, 72.25f, 380.0f, 40.0f });
    type (plain, "Riff idea 3");
    type (secret, "hunter2");

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        // A plain juce::Component paints nothing of its own, so the popup colour is laid down
        // first and the fields are drawn over it.
        g.fillAll (PopupColors::getInstance()->popupBackground);
        panel.paintEntireComponent (g, true);
    }
    // The plain field spans x 20.5 to 400.5 and y 20.25 to 60.25; this point is in its blank left
    // part, since the short text is centred.
    EXPECT_EQ (image.getPixelAt (30, 40), juce::Colours::black);

    EXPECT_TRUE (testing_support::saveArtefact (image, "popup-text-field.png"));

    for (auto* field : { &plain, &secret })
        field->setLookAndFeel (nullptr);
}
