#pragma once

#include "kit/HVPopupButton.h"
#include "kit/HVPopupTextEditor.h"
#include "kit/HVPopupTextEditorLookAndFeel.h"
#include "kit/HVPopupWindow.h"
#include "kit/NimbraCentredLabel.h"

#include <ctime>
#include <functional>

namespace hv
{
    /** The window that asks for a file name when a take ends: a title, the name field, "Save" and
        "Don't save", and a line below the buttons for a message (a failed save, audio lost during the
        take).

        "Save" and Return hand the typed name to saveRecordingClicked, but only while isNameAcceptable
        says the name can be saved; otherwise "Save" stays disabled and Return does nothing. "Don't save"
        calls deleteRecordingClicked. While the owner writes the take (setBusy) nothing can be typed or
        pressed, and the message line shows the progress. The window has no close button: it closes through its owner.
        Its own veil (contentVeil) is a hidden child the owner shows while a confirmation lies on top.
    */
    class RecordingPopupWindow : public HVPopupWindow
    {
    public:
        RecordingPopupWindow();
        ~RecordingPopupWindow() override;

        void addComponents() override;
        void resizeContent() override;

        /** Puts the name into the field, enabling "Save" as the name allows, and clears the message. */
        void setFileName (const juce::String& name);
        juce::String getFileName() const { return fileNameEditor.getText(); }

        /** Shows a line under the buttons; empty hides it. */
        void setMessage (const juce::String& message);
        juce::String getMessage() const { return messageLabel.getText(); }

        /** While a save is written: the name field and both buttons disabled, and the line under the
            buttons saying how far it got. Ending it clears the line and enables the controls again. */
        void setBusy (bool isSaving);
        bool isBusy() const noexcept { return busy; }
        /** The share written, 0 to 1, shown while busy. */
        void setProgress (float share);

        /** Shows or hides the window's own veil over its panel. */
        void setVeilVisible (bool shouldBeVisible);
        bool isVeilVisible() const { return contentVeil.isVisible(); }

        /** "riff_" + the local time as strftime's "%Y_%m_%d_%I-%M%p" + "_": riff_2024_03_05_02-07PM_. */
        static juce::String defaultFileName (std::time_t now);

        std::function<void (juce::StringRef)> saveRecordingClicked = [] (juce::StringRef) {};
        std::function<void()> deleteRecordingClicked = [] {};
        /** Whether a typed name can be saved; any name of one character or more until the owner says
            otherwise. */
        std::function<bool (const juce::String&)> isNameAcceptable = [] (const juce::String& name)
        { return name.isNotEmpty(); };

        HVPopupTextEditorLookAndFeel editorLookAndFeel;
        NimbraCentredLabel titleLabel { "textLabel", "Save recording" };
        HVPopupTextEditor fileNameEditor { false };
        HVPopupButton saveButton { "Save", 1 };
        HVPopupButton dontSaveButton { "Don't save", 0 };
        NimbraCentredLabel messageLabel { "messageLabel", juce::String() };

    private:
        void updateSaveButton();
        void saveIfAcceptable();

        bool busy = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingPopupWindow)
    };
} // namespace hv
