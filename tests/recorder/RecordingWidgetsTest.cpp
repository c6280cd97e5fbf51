// The recorder's windows and widgets on their own: texts, the name field and its buttons, the
// default take name, the folder button's flashes and the red lamp.
#include "recorder/ConfirmDeleteRecordingPopupWindow.h"
#include "recorder/RecRedCircleIndicator.h"
#include "recorder/RecordingFolderButton.h"
#include "recorder/RecordingPopupWindow.h"
#include "theme/FallbackTypeface.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hv;
using namespace testing_support;

namespace
{
    void type (juce::TextEditor& editor, const juce::String& text)
    {
        for (auto c : text)
            editor.keyPressed (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
    }

    void pressReturn (juce::TextEditor& editor)
    {
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void expectTexts (const juce::Component& c, const ComponentText& text)
    {
        EXPECT_EQ (c.getName(), text.name);
        EXPECT_EQ (c.getDescription(), text.description);
        EXPECT_EQ (c.getHelpText(), text.helpText);
    }

    /** The buttons a user can see on the window. */
    juce::StringArray visibleButtons (juce::Component& window)
    {
        juce::StringArray names;
        for (auto* child : window.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr && child->isVisible())
                names.add (child->getName());
        return names;
    }

    /** Both windows are laid out against their parent's height, as in the editor. */
    template <typename Window>
    struct Hosted
    {
        explicit Hosted (float w = 0.68f * 1000.0f, float h = 0.55f * 713.0f)
        {
            parent.setSize (1000, 713);
            parent.addAndMakeVisible (window);
            window.setFloatBounds ({ (1000.0f - w) / 2.0f, (713.0f - h) / 2.0f, w, h });
        }

        juce::Component parent;
        Window window;
    };
} // namespace

//==============================================================================
TEST (RecordingPopupWindow, TextsColoursAndStyles)
{
    RecordingPopupWindow window;
    const auto names = HVComponentNames::getInstance();

    EXPECT_EQ (window.titleLabel.getName(), "textLabel");
    EXPECT_EQ (window.titleLabel.getText(), "Save recording");
    EXPECT_EQ (window.titleLabel.findColour (juce::Label::textColourId), juce::Colour (63, 175, 108));
    EXPECT_EQ (window.saveButton.labelText, "Save");
    EXPECT_EQ (window.saveButton.style, 1);
    EXPECT_EQ (window.dontSaveButton.labelText, "Don't save");
    EXPECT_EQ (window.dontSaveButton.style, 0);
    expectTexts (window.saveButton, names->saveRecording);
    expectTexts (window.dontSaveButton, names->dontSaveRecording);
    expectTexts (window.fileNameEditor, names->fileName);
    EXPECT_EQ (window.dontSaveButton.getDescription(), "Dob't save the recorded idea");

    EXPECT_EQ (window.fileNameEditor.getTextToShowWhenEmpty(), "File Name");
    EXPECT_EQ (window.fileNameEditor.getPasswordCharacter(), 0);
    EXPECT_FALSE (window.fileNameEditor.isMultiLine());

    // Closed only through its own buttons; its veil is there, hidden, for the confirmation.
    EXPECT_EQ (visibleButtons (window), juce::StringArray ("Save recording", "Don't save recording"));
    EXPECT_FALSE (window.isVeilVisible());
    window.setVeilVisible (true);
    const auto* veil = window.getChildren().getLast();
    ASSERT_NE (dynamic_cast<const NimbraBackgroundVeil*> (veil), nullptr);
    EXPECT_TRUE (veil->isVisible());
    window.setVeilVisible (false);
    EXPECT_FALSE (veil->isVisible());
    EXPECT_FALSE (window.messageLabel.isVisible());

    ConfirmDeleteRecordingPopupWindow confirm;
    EXPECT_EQ (confirm.messageLabel.getName(), "textLabel");
    EXPECT_EQ (confirm.messageLabel.getText(), "Are you sure you want to delete this recording?");
    EXPECT_EQ (confirm.messageLabel.findColour (juce::Label::textColourId), juce::Colour (63, 175, 108));
    EXPECT_EQ (confirm.cancelButton.labelText, "CANCEL");
    EXPECT_EQ (confirm.cancelButton.style, 0);
    EXPECT_EQ (confirm.confirmButton.labelText, "YES, DELETE");
    EXPECT_EQ (confirm.confirmButton.style, 2);
    expectTexts (confirm.cancelButton, names->cancelDelete);
    expectTexts (confirm.confirmButton, names->confirmDelete);
    EXPECT_EQ (visibleButtons (confirm), juce::StringArray ("Cancel", "Confirm"));
}

TEST (RecordingPopupWindow, SaveFollowsTheNameAndReturnSavesOnlyANameThatCanBeSaved)
{
    const struct
    {
        const char* typed;
        bool acceptable;
    } cases[] = {
        { "", false },
        { "a", true },
        { "take 1", true },
        { "..", false }, // refused by the check the owner installs below
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        RecordingPopupWindow window;
        window.isNameAcceptable = [] (const juce::String& name) { return name.isNotEmpty() && name != ".."; };

        std::vector<juce::String> saved;
        int discarded = 0;
        window.saveRecordingClicked = [&] (juce::StringRef name) { saved.push_back (name); };
        window.deleteRecordingClicked = [&] { ++discarded; };

        window.setFileName ("riff_");
        EXPECT_TRUE (window.saveButton.isEnabled());
        // The field reports changes asynchronously.
        window.fileNameEditor.setText ({});
        pumpMessages (20);
        EXPECT_EQ (window.fileNameEditor.getText(), "");
        EXPECT_FALSE (window.saveButton.isEnabled());

        type (window.fileNameEditor, c.typed);
        pumpMessages (20);
        EXPECT_EQ (window.fileNameEditor.getText(), c.typed);
        EXPECT_EQ (window.saveButton.isEnabled(), c.acceptable);

        pressReturn (window.fileNameEditor);
        window.saveButton.triggerClick();
        pumpMessages (20);

        // Return saves once; the click on "Save" counts only while it is enabled.
        const auto expected =
            c.acceptable ? std::vector<juce::String> { c.typed, c.typed } : std::vector<juce::String> {};
        EXPECT_EQ (saved, expected);

        window.dontSaveButton.triggerClick();
        pumpMessages (20);
        EXPECT_EQ (discarded, 1);
    }
}

TEST (RecordingPopupWindow, TakeNameInJapaneseAndGreekShowsItsGlyphsNotBoxes)
{
    Hosted<RecordingPopupWindow> hosted;
    auto& field = hosted.window.fileNameEditor;
    const juce::String name = juce::CharPointer_UTF8 ("riff_\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\xae "
                                                      "\xce\x86\xce\xbb\xce\xbc\xce\xb1 \xe1\xbc\x80\xcf\x81\xcf\x87"
                                                      "\xce\xae"); // riff_日本の Άλμα ἀρχή

    field.setText ({});
    type (field, name);
    ASSERT_EQ (field.getText(), name);

    // Each character comes from a font that has it: the field's own where it has it, an installed
    // system font for the rest (the CJK and all but one of the Greek letters).
    auto* typeface = dynamic_cast<FallbackTypeface*> (field.getFont().getTypefacePtr().get());
    ASSERT_NE (typeface, nullptr);
    const auto primary = typeface->getPrimary();
    for (auto c : name)
    {
        SCOPED_TRACE ("U+" + juce::String::toHexString ((int)c).toUpperCase());
        const auto source = typeface->typefaceFor (c);
        EXPECT_TRUE (FallbackTypeface::hasGlyph (*source, c));
        EXPECT_EQ (source == primary, FallbackTypeface::hasGlyph (*primary, c));
    }

    const auto shown = field.createComponentSnapshot (field.getLocalBounds());

    // The same name typed with the field's font alone: what it showed before, boxes. (Fonts compare
    // by name and size, so the field keeps text already typed in its old font.)
    field.setText ({});
    field.applyFontToAllText (juce::Font (primary).withHeight (field.getFont().getHeight()));
    type (field, name);
    ASSERT_EQ (field.getText(), name);
    const auto boxes = field.createComponentSnapshot (field.getLocalBounds());
    saveArtefact (shown, "take_name_fallback.png");
    saveArtefact (boxes, "take_name_without_fallback.png");

    const auto textPixels = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    ++count;
        return count;
    };
    EXPECT_GT (textPixels (shown), 100) << "the name is drawn";
    EXPECT_GT (pixelMismatches (shown, boxes), 100) << "drawn no differently from the boxes";
}

TEST (RecordingPopupWindow, NewNameClearsAnEarlierMessage)
{
    RecordingPopupWindow window;
    window.setMessage ("The folder cannot be written");
    EXPECT_TRUE (window.messageLabel.isVisible());
    EXPECT_EQ (window.getMessage(), "The folder cannot be written");

    window.setFileName ("riff_");
    EXPECT_FALSE (window.messageLabel.isVisible());
    EXPECT_EQ (window.getMessage(), "");
}

TEST (RecordingPopupWindow, DefaultNameIsTwelveHourLocalTime)
{
    // The suite runs with TZ=UTC; make a direct run agree.
    ::setenv ("TZ", "UTC", 1);
    ::tzset();

    const struct
    {
        std::time_t when;
        const char* expected;
    } cases[] = {
        { 1709647620, "riff_2024_03_05_02-07PM_" }, // 2024-03-05 14:07
        { 1709597100, "riff_2024_03_05_12-05AM_" }, // 2024-03-05 00:05
        { 1709640000, "riff_2024_03_05_12-00PM_" }, // 2024-03-05 12:00
        { 1704067140, "riff_2023_12_31_11-59PM_" }, // 2023-12-31 23:59
    };

    for (const auto& c : cases)
        EXPECT_EQ (RecordingPopupWindow::defaultFileName (c.when), c.expected);
}

TEST (RecordingPopupWindow, LayoutFollowsTheEditorHeight)
{
    Hosted<RecordingPopupWindow> hosted;
    auto& w = hosted.window;
    const auto W = w.floatLocalBounds.getWidth(), H = w.floatLocalBounds.getHeight();
    const auto bh = 0.052f * 713.0f, bw = 5.0f * bh;

    const auto centre = [] (hv::FloatPrecisionPositioner& c)
    { return (c.floatBounds + c.owner->getPosition().toFloat()).getCentre(); };
    const auto near = [] (juce::Point<float> a, juce::Point<float> b) { return a.getDistanceFrom (b) < 1.0f; };

    EXPECT_TRUE (near (centre (w.titleLabel), { 0.5f * W, 0.37f * H }));
    EXPECT_NEAR (w.titleLabel.floatBounds.getWidth(), 0.8f * W, 1.0f);
    EXPECT_NEAR (w.titleLabel.getFont().getHeight(), 0.055f * H, 0.5f);
    EXPECT_TRUE (near (centre (w.fileNameEditor), { 0.5f * W, 0.55f * H }));
    EXPECT_NEAR (w.fileNameEditor.floatBounds.getWidth(), 2.06f * bw, 1.0f);
    EXPECT_NEAR (w.fileNameEditor.floatBounds.getHeight(), bh, 1.0f);
    EXPECT_TRUE (near (centre (w.saveButton), { 0.5f * W - 0.53f * bw, 0.675f * H }));
    EXPECT_TRUE (near (centre (w.dontSaveButton), { 0.5f * W + 0.53f * bw, 0.675f * H }));
    EXPECT_NEAR (w.saveButton.floatBounds.getWidth(), bw, 1.0f);

    // The message line lies below the buttons, inside the panel.
    const auto placed = [] (hv::FloatPrecisionPositioner& c)
    { return c.floatBounds + c.owner->getPosition().toFloat(); };
    EXPECT_GT (placed (w.messageLabel).getY(), placed (w.saveButton).getBottom());
    EXPECT_LT (placed (w.messageLabel).getBottom(), 0.99f * H);

    Hosted<ConfirmDeleteRecordingPopupWindow> confirm { 0.85f * 0.68f * 1000.0f, 0.85f * 0.55f * 713.0f };
    auto& c = confirm.window;
    const auto CW = c.floatLocalBounds.getWidth(), CH = c.floatLocalBounds.getHeight();
    EXPECT_TRUE (near (centre (c.messageLabel), { 0.5f * CW, 0.4f * CH }));
    EXPECT_NEAR (c.messageLabel.getFont().getHeight(), 0.065f * CH, 0.5f);
    EXPECT_TRUE (near (centre (c.confirmButton), { 0.5f * CW - 0.53f * bw, 0.65f * CH }));
    EXPECT_TRUE (near (centre (c.cancelButton), { 0.5f * CW + 0.53f * bw, 0.65f * CH }));
}

TEST (ConfirmDeleteRecordingPopupWindow, ButtonsCallTheirOwnCallbacks)
{
    ConfirmDeleteRecordingPopupWindow confirm;
    int cancelled = 0, confirmed = 0;
    confirm.cancelClicked = [&] { ++cancelled; };
    confirm.confirmClicked = [&] { ++confirmed; };

    confirm.cancelButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (cancelled, 1);
    EXPECT_EQ (confirmed, 0);

    confirm.confirmButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (cancelled, 1);
    EXPECT_EQ (confirmed, 1);
}

//==============================================================================
TEST (RecordingFolderButton, LitFourTimesThenDarkAndStopped)
{
    RecordingFolderButton button;
    EXPECT_EQ (button.getName(), "RecordingFolderButton");
    EXPECT_FALSE (button.flashOn);

    button.startFlashing();
    EXPECT_TRUE (button.isTimerRunning());
    EXPECT_EQ (button.getTimerInterval(), 250);

    // At 0, 0.25, ... 1.75 s: lit at 0, 0.5, 1.0 and 1.5 s, dark at 1.75 s.
    std::vector<bool> lit { button.flashOn };
    for (int tick = 0; tick < 7; ++tick)
    {
        button.timerCallback();
        lit.push_back (button.flashOn);
    }

    EXPECT_EQ (lit, (std::vector<bool> { true, false, true, false, true, false, true, false }));
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_EQ (button.flashCount, 0);

    // A second save flashes the same way.
    button.startFlashing();
    for (int tick = 0; tick < 7; ++tick)
        button.timerCallback();
    EXPECT_FALSE (button.flashOn);
    EXPECT_FALSE (button.isTimerRunning());
}

TEST (RecordingFolderButton, FlashShowsTheHoverPicture)
{
    RecordingFolderButton button;
    button.setFloatBounds ({ 0.0f, 0.0f, 1.307f * 60.0f, 60.0f });

    const auto dark = button.createComponentSnapshot (button.getLocalBounds());
    button.flashOn = true;
    const auto lit = button.createComponentSnapshot (button.getLocalBounds());
    button.flashOn = false;
    const auto darkAgain = button.createComponentSnapshot (button.getLocalBounds());

    EXPECT_GT (pixelMismatches (dark, lit), 0);
    EXPECT_EQ (pixelMismatches (dark, darkAgain), 0);
    saveArtefact (dark, "recorder_folder_button_dark.png");
    saveArtefact (lit, "recorder_folder_button_lit.png");
}

//==============================================================================
TEST (RecRedCircleIndicator, BlinksAtTwoHertzWhileRecordingAndShowsSteadilyOtherwise)
{
    RecRedCircleIndicator lamp;
    EXPECT_EQ (lamp.getName(), "RecRedCircleIndicator");
    EXPECT_TRUE (lamp.dotShown);

    lamp.startBlinking();
    EXPECT_FALSE (lamp.dotShown); // dark for the first half second
    EXPECT_TRUE (lamp.isTimerRunning());
    EXPECT_EQ (lamp.getTimerInterval(), 500);

    std::vector<bool> shown;
    for (int tick = 0; tick < 4; ++tick)
    {
        lamp.timerCallback();
        shown.push_back (lamp.dotShown);
    }
    EXPECT_EQ (shown, (std::vector<bool> { true, false, true, false }));

    lamp.stopBlinking();
    EXPECT_FALSE (lamp.isTimerRunning());
    EXPECT_TRUE (lamp.dotShown);

    // The dot is drawn only while shown.
    lamp.setFloatBounds ({ 0.0f, 0.0f, 40.0f, 40.0f });
    const auto lit = lamp.createComponentSnapshot (lamp.getLocalBounds());
    lamp.dotShown = false;
    const auto dark = lamp.createComponentSnapshot (lamp.getLocalBounds());
    EXPECT_GT (pixelMismatches (lit, dark), 0);
    EXPECT_EQ (pixelMismatches (dark, juce::Image (juce::Image::ARGB, 40, 40, true)), 0);
}

TEST (RecRedCircleIndicator, ClicksReachWhatLiesBelow)
{
    juce::Component parent;
    parent.setSize (200, 100);
    parent.setVisible (true);
    juce::TextButton below;
    RecRedCircleIndicator lamp;
    parent.addAndMakeVisible (below);
    parent.addAndMakeVisible (lamp);
    below.setBounds (0, 0, 200, 100);
    lamp.setFloatBounds ({ 10.0f, 10.0f, 40.0f, 40.0f });

    EXPECT_EQ (parent.getComponentAt (30, 30), &below);
}
