#include "RecordingPopupWindow.h"

#include "kit/KeyboardFocusRequest.h"
#include "practice/RecordingFileHandler.h"

namespace hv
{
    RecordingPopupWindow::RecordingPopupWindow()
    {
        const auto& names = *componentNames;
        for (auto [button, text] :
             { std::pair<juce::Button*, const ComponentText*> { &saveButton, &names.saveRecording },
               { &dontSaveButton, &names.dontSaveRecording } })
        {
            button->setName (text->name);
            button->setDescription (text->description);
            button->setHelpText (text->helpText);
        }
        fileNameEditor.setName (names.fileName.name);
        fileNameEditor.setDescription (names.fileName.description);
        fileNameEditor.setHelpText (names.fileName.helpText);

        addComponents();

        // The window ends only through its own buttons.
        if (quitButton != nullptr)
            quitButton->setVisible (false);

        addChildComponent (contentVeil);
    }

    RecordingPopupWindow::~RecordingPopupWindow()
    {
        fileNameEditor.setLookAndFeel (nullptr);
    }

    void RecordingPopupWindow::addComponents()
    {
        titleLabel.setColour (juce::Label::textColourId, popupColors->green3FAF6C);
        messageLabel.setColour (juce::Label::textColourId, popupColors->redF44336);

        saveButton.onClick = [this] { saveIfAcceptable(); };
        dontSaveButton.onClick = [this] { deleteRecordingClicked(); };

        fileNameEditor.setLookAndFeel (&editorLookAndFeel);
        fileNameEditor.setTextToShowWhenEmpty ("File Name", juce::Colour (120, 120, 120));
        fileNameEditor.onTextChange = [this] { updateSaveButton(); };
        fileNameEditor.onReturnKey = [this] { saveIfAcceptable(); };
        updateSaveButton();

        addAndMakeVisible (titleLabel);
        addAndMakeVisible (saveButton);
        addAndMakeVisible (dontSaveButton);
        addAndMakeVisible (fileNameEditor);
        addChildComponent (messageLabel);
    }

    void RecordingPopupWindow::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const auto bw = buttonWidth, bh = buttonHeight;

        titleLabel.placeCentred (popupFonts->medium, x + 0.5f * w, y + 0.37f * h, 0.8f * w, 0.055f * h);

        fileNameEditor.setFloatBounds ({ x + 0.5f * w - 1.03f * bw, y + 0.55f * h - 0.5f * bh, 2.06f * bw, bh });
        fileNameEditor.applyFontToAllText (popupFonts->medium.withHeight (0.55f * bh));

        saveButton.setFloatBounds ({ x + 0.5f * w - 0.53f * bw - 0.5f * bw, y + 0.675f * h - 0.5f * bh, bw, bh });
        dontSaveButton.setFloatBounds ({ x + 0.5f * w + 0.53f * bw - 0.5f * bw, y + 0.675f * h - 0.5f * bh, bw, bh });

        // Below the buttons, in the panel's lower part: room for three lines, as a failed save names
        // the folder.
        messageLabel.placeCentred (popupFonts->medium, x + 0.5f * w, y + 0.83f * h, 0.9f * w, 0.12f * h);
        messageLabel.setFont (popupFonts->medium.withHeight (0.038f * h));
    }

    void RecordingPopupWindow::setFileName (const juce::String& name)
    {
        setMessage ({});
        fileNameEditor.setText (name, true);
        updateSaveButton();
    }

    void RecordingPopupWindow::setMessage (const juce::String& message)
    {
        messageLabel.setColour (juce::Label::textColourId, popupColors->redF44336);
        messageLabel.setText (message, juce::dontSendNotification);
        messageLabel.setVisible (message.isNotEmpty());
    }

    void RecordingPopupWindow::setBusy (bool isSaving)
    {
        busy = isSaving;
        fileNameEditor.setEnabled (!busy);
        dontSaveButton.setEnabled (!busy);
        updateSaveButton();

        if (busy)
        {
            setProgress (0.0f);
        }
        else
        {
            setMessage ({});
            if (isShowing())
                KeyboardFocusRequest::request (fileNameEditor);
        }
    }

    void RecordingPopupWindow::setProgress (float share)
    {
        if (!busy)
            return;
        const auto percent = juce::jlimit (0, 100, juce::roundToInt (share * 100.0f));
        messageLabel.setColour (juce::Label::textColourId, popupColors->greyCD);
        messageLabel.setText ("Saving... " + juce::String (percent) + "%", juce::dontSendNotification);
        messageLabel.setVisible (true);
    }

    void RecordingPopupWindow::setVeilVisible (bool shouldBeVisible)
    {
        contentVeil.setVisible (shouldBeVisible);
        if (shouldBeVisible)
            contentVeil.toFront (false);
    }

    juce::String RecordingPopupWindow::defaultFileName (std::time_t now)
    {
        // One formula for the names the window offers and those of recovered takes.
        return RecordingFileHandler::defaultTakeName (now);
    }

    void RecordingPopupWindow::updateSaveButton()
    {
        saveButton.setEnabled (!busy && isNameAcceptable (fileNameEditor.getText()));
    }

    void RecordingPopupWindow::saveIfAcceptable()
    {
        const auto name = fileNameEditor.getText();
        if (!busy && isNameAcceptable (name))
            saveRecordingClicked (name);
    }
} // namespace hv
