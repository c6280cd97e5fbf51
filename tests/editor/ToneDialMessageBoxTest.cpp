// The product's message boxes with the longest messages they really show, at the smallest and a large
// face: every line of the text is inside its label and the box, at a readable size, and nothing of the
// text is lost (the reason at its end least of all).
#include "../support/PictureChecks.h"
#include "ToneDialEditorFixture.h"
#include "editor/CustomIrLoadError.h"

using namespace testing_support;

namespace
{
    using ToneDialMessageBox = ToneDialEditorFixture;

    // The objects at this scope are initialised in the order they are written, so home has to stay
    // above productFolder, which is built from it.
    const juce::String home = "/home/a-guitarist-with-a-long-user-name";
    const juce::String productFolder = home + "/.config/Halvane Digital/Tonedial - Vesper Vovi";
    const juce::String manual =
        "/usr/local/share/Halvane Digital/Tonedial - Vesper Vovi/Tonedial - Vesper Vovi - User Manual.pdf";

    /** The text without its line breaks and spaces: what must survive wrapping whole. */
    juce::String letters (const juce::String& text)
    {
        // Both sides of a comparison go through this, because a wrap may swallow the space it
        // breaks at: the lines "cannot be" and "written." join to "cannot bewritten.", and both
        // forms become "cannotbewritten.". A lost space therefore goes unnoticed here, a lost
        // letter does not.
        return text.removeCharacters (" \n\r\t");
    }

    /** Passes when the label's drawn lines hold its whole text, each line fits the label's width in
        the label's font, the lines fit its height, the label lies inside the box's panel and the
        font is at least minimumHeight. */
    ::testing::AssertionResult
    wholeTextInside (const hv::MessageLabel& label, const hv::HVPopupWindow& box, float minimumHeight)
    {
        const auto font = label.getFont();
        const auto lines = label.getLines();
        // The room for one line is the label's width less its left and right border. The height
        // check further down takes the label's full height, with no border subtracted.
        const auto width = label.floatLocalBounds.getWidth() - (float)label.getBorderSize().getLeftAndRight();

        if (letters (lines.joinIntoString ("")) != letters (label.getText()))
            return ::testing::AssertionFailure() << "lines [" << lines.joinIntoString ("|") << "] lose text";
        // The 0.01 absorbs float rounding, so a line that exactly fills the width still passes.
        for (const auto& line : lines)
            if (font.getStringWidthFloat (line) > width + 0.01f)
                return ::testing::AssertionFailure()
                       << "\"" << line << "\" is " << font.getStringWidthFloat (line) << " wide in " << width;
        // Each line counts as one font height: four lines at 9.0 need 36.0 and pass in a label of
        // 35.99 or more.
        if (font.getHeight() * (float)lines.size() > label.floatLocalBounds.getHeight() + 0.01f)
            return ::testing::AssertionFailure()
                   << lines.size() << " lines of " << font.getHeight() << " in " << label.floatLocalBounds.getHeight();
        if (font.getHeight() < minimumHeight)
            return ::testing::AssertionFailure() << "font " << font.getHeight() << " below " << minimumHeight;

        // Adding the label's position moves the text area from the label's coordinates into its
        // parent's. The comparison with the panel holds only while the label is a direct child of
        // the box.
        const auto text = label.getTextArea() + label.getBounds().getPosition().toFloat();
        // The inset is 1% of the box's height on all four sides: a box of 400 x 300 leaves a panel
        // of 394 x 294.
        const auto panel = box.floatLocalBounds.reduced (0.01f * box.floatLocalBounds.getHeight());
        if (!panel.contains (text))
            return ::testing::AssertionFailure()
                   << "text at " << text.toString() << " outside the panel " << panel.toString();
        return ::testing::AssertionSuccess() << lines.size() << " lines at " << font.getHeight();
    }

    ::testing::AssertionResult boxInsideEditor (const hv::HVPopupWindow& box, const juce::Component& editor)
    {
        // isVisible() reads the box's own flag, so the editor needs no window on the desktop. The
        // bounds are relative to the box's parent, which must be the editor for this to mean
        // anything.
        if (!box.isVisible() || !editor.getLocalBounds().contains (box.getBounds()))
            return ::testing::AssertionFailure()
                   << "box at " << box.getBounds().toString() << " in " << editor.getLocalBounds().toString();
        return ::testing::AssertionSuccess();
    }

    const int faceWidths[] = { 500, 1600 };
} // namespace

TEST_F (ToneDialMessageBox, ManualMessagesShowTheirReasonAndEveryPathWhole)
{
    for (const auto width : faceWidths)
    {
        // Both references are taken afresh for each width, since the editor is dropped at the end
        // of the pass.
        auto& e = makeEditor (width);
        auto& box = e.userManualMessagePopup;

        struct Case
        {
            const char* name;
            std::function<void()> show;
        };
        const Case cases[] = {
            { "not opened",
              [&]
              { box.showNotOpened (juce::File (manual), "xdg-open found no program to open it (exit status 3)"); } },
            { "not found",
              [&]
              {
                  box.showNotFound ({ juce::File (home + "/.local/share"),
                                      juce::File ("/usr/local/share"),
                                      juce::File ("/usr/share") });
              } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (width));
            c.show();
            box.setVisible (true);
            // Called directly because setting an unchanged size would not trigger it. The new text
            // has to be laid out before the checks below read any bounds.
            e.resized();

            EXPECT_TRUE (boxInsideEditor (box, e));
            EXPECT_TRUE (wholeTextInside (box.messageLabel, box, 9.0f));
            EXPECT_TRUE (wholeTextInside (box.placesLabel, box, 9.0f));
            // Message, places and button must stack in that order. Equal values pass, as
            // getBottom() is the first row below a component, so touching neighbours share no
            // pixel.
            EXPECT_LE (box.messageLabel.getBottom(), box.placesLabel.getY());
            EXPECT_LE (box.placesLabel.getBottom(), box.okButton.getY());
            EXPECT_TRUE (saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                                       "message_manual_" + juce::String (c.name).replace (" ", "_") + "_"
                                           + juce::String (width) + ".png"));
            // The cases share one box, so hiding it makes the next visibility check depend on that
            // case's own setVisible (true).
            box.setVisible (false);
        }
        editor.reset();
    }
}

TEST_F (ToneDialMessageBox, CabinetAndRecorderMessagesShowWholeWithTheirReasonLast)
{
    using Reason = CustomIrLoadError::Reason;
    const auto skippedOne =
        CustomIrLoadError::skippedMessage ({ { home + "/IRs/07 truncated in header.wav", Reason::notLoaded } }, 1.0);
    const auto skippedMany = CustomIrLoadError::skippedMessage (
        { { home + "/IRs/07 truncated in header.wav", Reason::notLoaded },
          { home + "/IRs/A very long impulse response file name from a cabinet pack.wav", Reason::tooLong },
          { home + "/IRs/silence.wav", Reason::silent } },
        1.0);
    // This text and the next are written out here, whereas the two above come from
    // CustomIrLoadError, so rewording them elsewhere does not reach this test.
    const auto recording = "Recording could not start: the file " + productFolder + "/TmpRec.wav cannot be written.";
    const auto folder =
        "The recordings folder could not be opened (no xdg-open):\n" + home + "/Documents/Halvane Digital/_Riff ideas";

    for (const auto width : faceWidths)
    {
        // A JUCE editor refers to its processor, so the processor is made first, and the previous
        // pass's editor is already gone by then.
        makeStandaloneProcessor();
        auto& e = makeEditor (width);

        struct Case
        {
            const char* name;
            hv::MonoturnInfoPopupWindow& box;
            juce::String message;
        };
        const Case cases[] = {
            { "skipped one", e.irErrorPopup, skippedOne },
            { "skipped many", e.irErrorPopup, skippedMany },
            { "recording", e.recordingMessagePopup, recording },
            { "folder", e.recordingMessagePopup, folder },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (width));
            // Checks the case's own text before it is shown: the recording message ends in a full
            // stop, the folder one in "ideas". A failure ends the whole test, not just this case.
            ASSERT_TRUE (c.message.endsWith (".") || c.message.endsWith ("IR") || c.message.endsWith ("ideas")
                         || c.message.endsWith (")") || c.message.endsWith ("silent"))
                << c.message;
            // Compared by address, since two cases share each box. The IR box must become visible
            // through showIrErrorPopup alone; the recorder's box is filled and shown by hand.
            if (&c.box == &e.irErrorPopup)
                e.showIrErrorPopup (c.message);
            else
            {
                c.box.setMessage (c.message);
                c.box.setVisible (true);
            }
            e.resized();

            // Exact equality, spaces and line breaks included, which the wrapping check below
            // ignores.
            EXPECT_EQ (c.box.messageLabel.getText(), c.message);
            EXPECT_TRUE (boxInsideEditor (c.box, e));
            EXPECT_TRUE (wholeTextInside (c.box.messageLabel, c.box, 9.0f));
            EXPECT_LE (c.box.messageLabel.getBottom(), c.box.okButton.getY());
            EXPECT_TRUE (saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                                       "message_" + juce::String (c.name).replace (" ", "_") + "_"
                                           + juce::String (width) + ".png"));
            // Without this the IR box would still be showing in the pictures of the recorder's
            // cases.
            c.box.setVisible (false);
        }
        editor.reset();
    }
}
