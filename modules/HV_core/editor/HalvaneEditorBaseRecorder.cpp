#include "editor/HalvaneEditorBase.h"

#include "kit/KeyboardFocusRequest.h"
#include "platform/ExternalOpener.h"

// The take recorder's buttons, lamp and windows; standalone only.
namespace hv
{
    namespace
    {
        void centreOn (FloatPrecisionPositioner& window, float editorWidth, float editorHeight, float w, float h)
        {
            window.setFloatBounds ({ (editorWidth - w) / 2.0f, (editorHeight - h) / 2.0f, w, h });
        }
    } // namespace

    void HalvaneEditorBase::addRecorderComponents()
    {
        for (auto [button, text] : { std::pair<juce::Button*, const ComponentText*> { &startRecordingButton,
                                                                                      &componentNames->startRecording },
                                     { &stopRecordingButton, &componentNames->stopRecording },
                                     { &recordingFolderButton, &componentNames->openRecordingsFolder } })
        {
            button->setName (text->name);
            button->setDescription (text->description);
            button->setHelpText (text->helpText);
        }

        addAndMakeVisible (startRecordingButton);
        addChildComponent (stopRecordingButton);
        stopRecordingButton.setEnabled (false);
        addAndMakeVisible (recordingFolderButton);
        addAndMakeVisible (recRedCircleIndicator);

        recordingFileHandler.setWriter (&processor.recorder);

        startRecordingButton.onClick = [this] { onRecordButtonClicked(); };
        stopRecordingButton.onClick = [this] { onStopButtonClicked(); };
        recordingFolderButton.onClick = [this] { openRecordingsFolder(); };
    }

    void HalvaneEditorBase::addRecorderPopupWindow()
    {
        // A take that ends while the settings, tuner or metronome window is open (a rate change)
        // asks for its name above that window, as the message boxes do.
        recordingPopupWindow.setAlwaysOnTop (true);
        confirmDeleteRecordingPopupWindow.setAlwaysOnTop (true);
        addChildComponent (recordingPopupWindow, -1);
        addChildComponent (confirmDeleteRecordingPopupWindow, -1);
        addChildComponent (recordingMessagePopup, -1);

        recordingPopupWindow.isNameAcceptable = [] (const juce::String& name)
        { return RecordingFileHandler::isUsableName (name); };

        recordingPopupWindow.onWindowOpen = [this]
        {
            setPopupFlag (recordingPopupBit, true);
            showBackgroundVeil();
            offeredTakeName = RecordingPopupWindow::defaultFileName (recordingClock());
            recordingPopupWindow.setFileName (offeredTakeName);
            KeyboardFocusRequest::request (recordingPopupWindow.fileNameEditor);
        };
        recordingPopupWindow.onWindowClose = [this]
        {
            setPopupFlag (recordingPopupBit, false);
            hideBackgroundVeil();
            KeyboardFocusRequest::request (*this);
        };
        recordingPopupWindow.saveRecordingClicked = [this] (juce::StringRef name) { onSaveRecordingClicked (name); };
        recordingPopupWindow.deleteRecordingClicked = [this]
        {
            confirmDeleteRecordingPopupWindow.setVisible (true);
            layoutRecorderPopupWindows();
            confirmDeleteRecordingPopupWindow.toFront (false);
            confirmDeleteRecordingPopupWindow.onWindowOpen();
        };

        confirmDeleteRecordingPopupWindow.onWindowOpen = [this]
        {
            recordingPopupWindow.setVeilVisible (true);
            KeyboardFocusRequest::request (confirmDeleteRecordingPopupWindow.cancelButton);
        };
        confirmDeleteRecordingPopupWindow.onWindowClose = [this] { recordingPopupWindow.setVeilVisible (false); };
        confirmDeleteRecordingPopupWindow.cancelClicked = [this]
        {
            confirmDeleteRecordingPopupWindow.setVisible (false);
            confirmDeleteRecordingPopupWindow.onWindowClose();
        };
        confirmDeleteRecordingPopupWindow.confirmClicked = [this] { onDeleteRecordingConfirmed(); };

        // Like the product's other message boxes: over the veil, closed by its "OK", which brings the
        // next message that came meanwhile.
        recordingMessagePopup.onWindowOpen = [this] { showBackgroundVeil(); };
        recordingMessagePopup.onWindowClose = [this]
        {
            if (waitingMessages.isEmpty())
            {
                hideBackgroundVeil();
                return;
            }
            const auto next = waitingMessages[0];
            waitingMessages.remove (0);
            showRecordingMessage (next);
        };
    }

    void HalvaneEditorBase::onRecordButtonClicked()
    {
        // A take an earlier run could not keep is kept first, and the user told where (or why not),
        // before a new take could replace it; the next click records.
        if (const auto recovered = recordingFileHandler.recoverLeftoverTake())
        {
            showRecordingMessage (recovered->message);
            return;
        }

        if (!recordingFileHandler.startRecording())
        {
            // The handler has written the diagnostic line; the user gets its reason.
            showRecordingMessage (recordingFileHandler.getStartFailureMessage());
            return;
        }

        // A click gave the record button the keys, and a disabled button gives them to nothing: the
        // editor keeps them, so that "r" stops the take however it was started.
        const auto hadKeys = hasKeyboardFocus (true);

        startRecordingButton.setEnabled (false);
        startRecordingButton.setVisible (false);
        stopRecordingButton.setEnabled (true);
        stopRecordingButton.setVisible (true);
        recRedCircleIndicator.startBlinking();
        recordingPoll.startTimerHz (10);

        if (hadKeys && !hasKeyboardFocus (true))
            KeyboardFocusRequest::request (*this);
    }

    void HalvaneEditorBase::checkTakeStillRunning()
    {
        if (stopRecordingButton.isVisible() && !recordingFileHandler.isRecording())
            onStopButtonClicked();
    }

    void HalvaneEditorBase::onStopButtonClicked()
    {
        recordingPoll.stopTimer();

        // The take's file is complete once this returns.
        recordingFileHandler.stopRecording();

        // No block reached the take: there is nothing to name or keep.
        if (recordingFileHandler.recordedNothing())
        {
            juce::Logger::writeToLog ("Recording: nothing was recorded; no take is offered");
            recordingFileHandler.deleteRecording();
            startRecordingButton.setVisible (true);
            startRecordingButton.setEnabled (true);
            stopRecordingButton.setVisible (false);
            stopRecordingButton.setEnabled (false);
            recRedCircleIndicator.stopBlinking();
            // Its own file may have been refused from the first block on: that is the reason then.
            const auto writeFailure = recordingFileHandler.getWriteFailureMessage();
            const auto deviceStopped = recordingFileHandler.wasEndedByDeviceStop() || !audioDeviceRuns();
            showRecordingMessage (writeFailure.isNotEmpty() ? writeFailure
                                  : deviceStopped           ? juce::String (nothingRecordedMessage)
                                                            : juce::String (nothingArrivedMessage));
            return;
        }

        startRecordingButton.setEnabled (false);
        stopRecordingButton.setEnabled (false);

        recordingPopupWindow.setVisible (true);
        layoutRecorderPopupWindows();
        recordingPopupWindow.onWindowOpen();

        juce::StringArray notes;
        if (recordingFileHandler.wasEndedByRateChange())
            notes.add ("The recording stopped: the audio device changed its sample rate.");
        if (recordingFileHandler.wasEndedByDeviceStop())
            notes.add ("The recording stopped: the audio device stopped.");
        notes.add (recordingFileHandler.getWriteFailureMessage());
        notes.add (recordingFileHandler.getLossMessage());
        notes.removeEmptyStrings();
        if (!notes.isEmpty())
            recordingPopupWindow.setMessage (notes.joinIntoString ("\n"));

        startRecordingButton.setVisible (true);
        stopRecordingButton.setVisible (false);
        recRedCircleIndicator.stopBlinking();
    }

    void HalvaneEditorBase::onSaveRecordingClicked (const juce::String& name)
    {
        // The window waits, busy, while the take is written; the rest of the editor goes on.
        if (!recordingFileHandler.startSaving (
                name,
                [this] (float share) { recordingPopupWindow.setProgress (share); },
                [this] (const RecordingFileHandler::SaveResult& result) { onTakeSaved (result); }))
            return;

        savingTakeName = name;
        recordingPopupWindow.setBusy (true);
    }

    void HalvaneEditorBase::onTakeSaved (const RecordingFileHandler::SaveResult& result)
    {
        recordingPopupWindow.setBusy (false);
        if (!result.saved)
        {
            // The take stays in its temporary file; the user may try another name or folder.
            recordingPopupWindow.setMessage (result.message);
            return;
        }

        recordingPopupWindow.setVisible (false);
        recordingPopupWindow.onWindowClose();
        startRecordingButton.setEnabled (true);

        if (result.inRecoveredTakesFolder)
        {
            // Not where the folder button leads: the message box says where, and why.
            juce::Logger::writeToLog ("Recording kept: " + result.file.getFullPathName());
            showRecordingMessage (result.message);
            return;
        }
        recordingFolderButton.startFlashing();
    }

    void HalvaneEditorBase::onDeleteRecordingConfirmed()
    {
        confirmDeleteRecordingPopupWindow.setVisible (false);
        confirmDeleteRecordingPopupWindow.onWindowClose();

        recordingFileHandler.deleteRecording();

        recordingPopupWindow.setVisible (false);
        recordingPopupWindow.onWindowClose();
        startRecordingButton.setEnabled (true);
    }

    void HalvaneEditorBase::keepPendingTake()
    {
        const bool running = stopRecordingButton.isVisible() || recordingFileHandler.isRecording();
        const bool saving = recordingFileHandler.isSaving();
        const bool waiting = recordingPopupWindow.isVisible();
        if (!running && !saving && !waiting)
            return;

        auto name = offeredTakeName;
        auto format = RecordingFileHandler::SaveFormat::chosen;
        if (running)
        {
            recordingFileHandler.stopRecording();
            if (recordingFileHandler.recordedNothing())
            {
                juce::Logger::writeToLog ("Recording: nothing was recorded; no take is kept");
                recordingFileHandler.deleteRecording();
                return;
            }
            name = RecordingPopupWindow::defaultFileName (recordingClock());
        }
        else if (saving)
        {
            // An encode may take a while: the quicker copy of the take goes in its place.
            const auto interrupted = recordingFileHandler.cancelSaving();
            if (interrupted.saved)
            {
                juce::Logger::writeToLog ("Recording kept: " + interrupted.file.getFullPathName());
                return;
            }
            name = savingTakeName;
            format = RecordingFileHandler::SaveFormat::wav;
        }

        // A folder that refuses the take sends it to the recovered-takes folder.
        const auto result = recordingFileHandler.saveRecording (name, format);
        if (result.saved)
            juce::Logger::writeToLog ("Recording kept: " + result.file.getFullPathName());
        else if (recordingFileHandler.hasLeftoverTake())
            juce::Logger::writeToLog ("Recording not kept (" + result.message.replace ("\n", " ") + "); it stays in "
                                      + recordingFileHandler.getTempFile().getFullPathName()
                                      + " and is recovered at the next start");
        else
            // Nothing reached the disk (it was full from the start of the take, say): nothing stays.
            juce::Logger::writeToLog ("Recording not kept (" + result.message.replace ("\n", " ")
                                      + "); it holds no audio");
    }

    void HalvaneEditorBase::recoverLeftoverTake()
    {
        if (const auto recovered = recordingFileHandler.recoverLeftoverTake())
            showRecordingMessage (recovered->message);
    }

    void HalvaneEditorBase::showRecordingMessage (const juce::String& message)
    {
        // One at a time: a message raised while another is read (a take recovered at start and a
        // state file refused, say) waits for that one's "OK" rather than replacing it unread.
        if (recordingMessagePopup.isVisible())
        {
            if (message != recordingMessagePopup.messageLabel.getText())
                waitingMessages.addIfNotAlreadyThere (message);
            return;
        }

        recordingMessagePopup.setMessage (message);
        recordingMessagePopup.setVisible (true);
        layoutRecorderPopupWindows();
        recordingMessagePopup.toFront (false);
        recordingMessagePopup.onWindowOpen();
    }

    void HalvaneEditorBase::onRecordShortcut()
    {
        // The message about a failed start is read first.
        if (recordingMessagePopup.isVisible())
            return;

        // A disabled button ignores the click, so nothing happens while the save window is open.
        auto& button = startRecordingButton.isVisible() ? startRecordingButton : stopRecordingButton;
        button.triggerClick();
    }

    void HalvaneEditorBase::openRecordingsFolder()
    {
        // Where saves go: "rec-folder-dir", or the default folder when that is empty or relative.
        const auto folder = RecordingFileHandler::getRecordingsFolder();
        const auto path = folder.getFullPathName();

        // The path is what the user needs to find the takes another way.
        if (!folder.isDirectory())
        {
            showRecordingMessage ("The recordings folder does not exist:\n" + path);
            return;
        }

        // Why it failed comes at once, or when xdg-open gives up.
        ExternalOpener::openFolder (
            folder,
            [editor = juce::Component::SafePointer<HalvaneEditorBase> (this), path] (const juce::String& reason)
            {
                if (editor != nullptr)
                    editor->showRecordingMessage ("The recordings folder could not be opened\n" + reason
                                                  + "\nOpen it in a file manager:\n" + path);
            });
    }

    void HalvaneEditorBase::layoutRecorderComponents()
    {
        const auto W = (float)getWidth();
        const auto H = (float)getHeight();
        const auto cy = getToolButtonsCentreY() + 0.005f * H;

        const auto h = 0.0342f * H;
        const auto w = 2.709f * h;
        const juce::Rectangle<float> record { 0.69f * W - w / 2.0f, cy - h / 2.0f, w, h };
        startRecordingButton.setFloatBounds (record);
        stopRecordingButton.setFloatBounds (record);

        const auto h2 = 0.0336f * H;
        const auto w2 = 1.307f * h2;
        recordingFolderButton.setFloatBounds ({ 0.762f * W - w2 / 2.0f, cy - h2 / 2.0f, w2, h2 });

        // Centred in the h x h square at the record button's left end.
        const auto d = 0.443f * h;
        recRedCircleIndicator.setFloatBounds ({ record.getX() + (h - d) / 2.0f, record.getY() + (h - d) / 2.0f, d, d });
    }

    void HalvaneEditorBase::layoutRecorderPopupWindows()
    {
        const auto W = (float)getWidth();
        const auto H = (float)getHeight();

        const auto w = 0.68f * W;
        const auto h = 0.55f * H;
        centreOn (recordingPopupWindow, W, H, w, h);
        centreOn (confirmDeleteRecordingPopupWindow, W, H, 0.85f * w, 0.85f * h);

        // Wider and flatter than the product's other message boxes: the reasons are a sentence long.
        centreOn (recordingMessagePopup, W, H, 0.6f * W, 0.16f * W);
    }
} // namespace hv
