// The recorder in a standalone editor over the real processor: the buttons and windows through a
// take's life (record, stop, name, save or discard), a take that cannot start, the folder button and
// its opener, the layout, and pictures of both windows.
#include "editor/EditorBaseFixture.h"
#include "editor/ToneDialEditor.h"

#include "identifiers/CoreIdentifiers.h"
#include "platform/ExternalOpener.h"
#include "practice/TakeFiles.h"
#include "settings/DrawnText.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "support/MouseEvents.h"
#include "support/StubLauncher.h"

using namespace testing_support;
using hv::HalvaneEditorBase;

namespace
{
    constexpr std::time_t march5At1407 = 1709647620; // 2024-03-05 14:07 UTC
    constexpr const char* defaultName = "riff_2024_03_05_02-07PM_";

    /** A placed widget's exact rectangle in its parent's pixels. */
    juce::Rectangle<float> placedArea (hv::FloatPrecisionPositioner& widget)
    {
        return widget.floatBounds + widget.owner->getPosition().toFloat();
    }

    juce::File takeFile()
    {
        return hv::ProductPaths::getSettingsFolder().getChildFile ("TmpRec.wav");
    }

    /** What the user sees of the recorder. */
    struct UiState
    {
        const char* name;
        bool startShown, startEnabled, stopShown, stopEnabled, lampBlinking, saveShown, confirmShown;
    };

    const UiState idle { "Idle", true, true, false, false, false, false, false };
    const UiState recording { "Recording", false, false, true, true, true, false, false };
    const UiState naming { "Naming", true, false, false, false, false, true, false };
    const UiState confirming { "Confirming", true, false, false, false, false, true, true };

    void expectState (TestEditor& e, const UiState& s)
    {
        SCOPED_TRACE (s.name);
        EXPECT_EQ (e.startRecordingButton.isVisible(), s.startShown);
        EXPECT_EQ (e.startRecordingButton.isEnabled(), s.startEnabled);
        EXPECT_EQ (e.stopRecordingButton.isVisible(), s.stopShown);
        EXPECT_EQ (e.stopRecordingButton.isEnabled(), s.stopEnabled);
        EXPECT_EQ (e.recRedCircleIndicator.isTimerRunning(), s.lampBlinking);
        if (!s.lampBlinking)
        {
            EXPECT_TRUE (e.recRedCircleIndicator.dotShown);
        }
        EXPECT_EQ (e.recordingPopupWindow.isVisible(), s.saveShown);
        EXPECT_EQ (e.recordingPopupWindow.isVeilVisible(), s.confirmShown);
        EXPECT_EQ (e.confirmDeleteRecordingPopupWindow.isVisible(), s.confirmShown);
        EXPECT_EQ (e.isPopupFlagSet (HalvaneEditorBase::recordingPopupBit), s.saveShown);
        EXPECT_EQ (e.openPopupMask, s.saveShown ? HalvaneEditorBase::recordingPopupBit : 0);
        EXPECT_EQ (e.backgroundVeil.isVisible(), s.saveShown);
        EXPECT_EQ (e.processor.recorder.isRecording(), s.stopShown);
    }

    void clickVeil (HalvaneEditorBase& editor)
    {
        auto& veil = editor.backgroundVeil;
        const juce::Point<float> centre { veil.getWidth() / 2.0f, veil.getHeight() / 2.0f };
        veil.mouseDown (mouseEvent (veil, centre, juce::ModifierKeys::leftButtonModifier, centre));
    }

    /** A button click as the user makes it: delivered through the message loop, ignored when the
        button is disabled. */
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages (30);
    }

    /** Counts ticks of the message loop's timers. */
    struct TickCounter : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    };

    /** Saves run on their own thread, after the click or Return has come through the message loop:
        waits until the window has the result. A saved take closes it; a failed save leaves it with
        a message. */
    void waitForSave (TestEditor& e, bool expectSaved = true)
    {
        auto& window = e.recordingPopupWindow;
        if (expectSaved)
            ASSERT_TRUE (pumpMessagesUntil ([&] { return !window.isVisible(); }, 120000));
        else
            ASSERT_TRUE (
                pumpMessagesUntil ([&] { return !window.isBusy() && window.getMessage().isNotEmpty(); }, 120000));
        pumpMessages (30);
    }

    /** Everything in the folder, hidden files too, by name. */
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    void setFieldText (hv::RecordingPopupWindow& window, const juce::String& text)
    {
        auto& field = window.fileNameEditor;
        field.setText ({});
        pumpMessages (30);
        for (auto c : text)
            field.keyPressed (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
        pumpMessages (30);
    }

    /** A standalone editor over a processor prepared at 48 kHz, its clock at 2024-03-05 14:07. */
    struct RecorderFixture : EditorFixture
    {
        void SetUp() override
        {
            EditorFixture::SetUp();
            ::setenv ("TZ", "UTC", 1);
            ::tzset();

            recordings = scratchFile ("recordings");
            recordings.deleteRecursively();
            recordings.createDirectory();
            hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, recordings.getFullPathName());
            takeFile().deleteFile();
        }

        void TearDown() override
        {
            EditorFixture::TearDown();
            hv::SettingsManager::resetForTests();
        }

        TestEditor& makeRecorderEditor (bool prepared = true)
        {
            makeProcessor (true);
            if (prepared)
                processor->prepareToPlay (48000.0, 512);
            auto& e = makeEditor (1200, true);
            e.recordingClock = [] { return march5At1407; };
            return e;
        }

        /** Some blocks through the processor, as the audio device would deliver them. */
        void render (int blocks)
        {
            juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 512);
            juce::MidiBuffer midi;
            for (int i = 0; i < blocks; ++i)
            {
                fillSine (buffer, 48000.0, 220.0, 0.25f);
                processor->processBlock (buffer, midi);
            }
        }

        void pressR (TestEditor& e)
        {
            EXPECT_TRUE (e.keyPressed (juce::KeyPress ('r')));
            pumpMessages (30);
        }

        juce::File recordings;
    };

    using RecorderStates = RecorderFixture;
    using RecorderFailures = RecorderFixture;
    using RecorderFolder = RecorderFixture;
    using RecorderLayout = RecorderFixture;
} // namespace

//==============================================================================
TEST_F (RecorderStates, RTwiceRecordsThenAsksForANameAndIgnoresFurtherKeysAndVeilClicks)
{
    auto& e = makeRecorderEditor();
    expectState (e, idle);

    pressR (e);
    expectState (e, recording);
    EXPECT_FALSE (e.recRedCircleIndicator.dotShown); // dark for the first half second
    e.recRedCircleIndicator.timerCallback();
    const auto row = e.startRecordingButton.getBounds().getUnion (e.recordingFolderButton.getBounds()).expanded (20);
    saveArtefact (e.createComponentSnapshot (row, true, 4.0f), "recorder_tool_row_recording.png");
    render (20);

    pressR (e);
    expectState (e, naming);
    EXPECT_EQ (e.recordingPopupWindow.getFileName(), defaultName);
    EXPECT_TRUE (e.recordingPopupWindow.saveButton.isEnabled());
    EXPECT_TRUE (takeFile().existsAsFile());
    EXPECT_GT (takeFile().getSize(), 20 * 512 * 2);

    // "r" and the veil leave the window alone.
    pressR (e);
    expectState (e, naming);
    clickVeil (e);
    expectState (e, naming);
    EXPECT_EQ (e.recordingPopupWindow.getFileName(), defaultName);

    setFieldText (e.recordingPopupWindow, "");
    EXPECT_FALSE (e.recordingPopupWindow.saveButton.isEnabled());
    setFieldText (e.recordingPopupWindow, "x");
    EXPECT_TRUE (e.recordingPopupWindow.saveButton.isEnabled());
}

TEST_F (RecorderStates, DontSaveAsksThenCancelKeepsTheNameAndYesDeletesTheTake)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);
    pressR (e);
    ASSERT_TRUE (takeFile().existsAsFile());

    click (e.recordingPopupWindow.dontSaveButton);
    expectState (e, confirming);
    clickVeil (e);
    expectState (e, confirming);

    click (e.confirmDeleteRecordingPopupWindow.cancelButton);
    expectState (e, naming);
    EXPECT_EQ (e.recordingPopupWindow.getFileName(), defaultName);
    EXPECT_TRUE (takeFile().existsAsFile());

    click (e.recordingPopupWindow.dontSaveButton);
    expectState (e, confirming);
    click (e.confirmDeleteRecordingPopupWindow.confirmButton);
    expectState (e, idle);
    EXPECT_FALSE (takeFile().exists());
    EXPECT_EQ (recordings.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (e.recordingFolderButton.isTimerRunning());

    // The start button works again.
    pressR (e);
    expectState (e, recording);
}

TEST_F (RecorderStates, SaveWritesTheTypedNameAndTheFolderButtonFlashesThenEndsDark)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);
    pressR (e);

    setFieldText (e.recordingPopupWindow, "first idea");
    EXPECT_EQ (e.recordingPopupWindow.getFileName(), "first idea");
    EXPECT_TRUE (e.recordingPopupWindow.saveButton.isEnabled());
    const auto takeSize = takeFile().getSize();
    click (e.recordingPopupWindow.saveButton);
    waitForSave (e);

    expectState (e, idle);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(), "");
    const auto saved = recordings.getChildFile ("first idea.wav");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (saved.getSize(), takeSize);
    EXPECT_FALSE (takeFile().exists());

    EXPECT_TRUE (e.recordingFolderButton.flashOn);
    EXPECT_TRUE (e.recordingFolderButton.isTimerRunning());
    for (int tick = 0; tick < 7; ++tick)
        e.recordingFolderButton.timerCallback();
    EXPECT_FALSE (e.recordingFolderButton.flashOn);
    EXPECT_FALSE (e.recordingFolderButton.isTimerRunning());

    // Return in the field saves as "Save" does; the same name again gets the next free one.
    pressR (e);
    render (5);
    pressR (e);
    setFieldText (e.recordingPopupWindow, "first idea");
    e.recordingPopupWindow.fileNameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    waitForSave (e);
    expectState (e, idle);
    EXPECT_TRUE (recordings.getChildFile ("first idea_1.wav").existsAsFile());
}

// The editor goes (the application quits, or a reset replaces it) in each phase of a take: the take
// is kept in the recordings folder unless the user had confirmed "Don't save".
struct QuitCase
{
    enum Phase
    {
        running,
        naming,
        confirming,
        encoding,
        discarded,
        saved
    };

    const char* name;
    Phase phase;
    bool ogg;
    juce::String kept; // the one file the folder then holds; empty: none
    // The recordings folder cannot be made when the editor goes: the take goes to the
    // recovered-takes folder instead.
    bool folderRefuses = false;
};

void PrintTo (const QuitCase& c, std::ostream* os)
{
    *os << c.name;
}

struct RecorderQuit : RecorderFixture, ::testing::WithParamInterface<QuitCase>
{
};

TEST_P (RecorderQuit, ClosingTheEditorKeepsThePendingTake)
{
    const auto& param = GetParam();
    hv::SettingsManager::getInstance()->setBool (hv::ids::recOggFormat, param.ogg);
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);
    if (param.phase != QuitCase::running)
        pressR (e);

    // A running take is named when it ends; a waiting one keeps the name the window offered.
    e.recordingClock = [] { return march5At1407 + 3600; };

    if (param.phase == QuitCase::confirming)
        click (e.recordingPopupWindow.dontSaveButton);
    if (param.phase == QuitCase::discarded)
    {
        click (e.recordingPopupWindow.dontSaveButton);
        click (e.confirmDeleteRecordingPopupWindow.confirmButton);
    }
    // The finished take as it waits; a running one is finished only when the editor goes.
    juce::MemoryBlock take;
    if (param.phase == QuitCase::saved)
    {
        ASSERT_TRUE (takeFile().loadFileAsData (take));
        setFieldText (e.recordingPopupWindow, "my idea");
        click (e.recordingPopupWindow.saveButton);
        waitForSave (e);
    }
    if (param.phase == QuitCase::encoding)
    {
        // Long enough that the encode is still running when the editor goes.
        ASSERT_TRUE (take_files::writeMonoTake (takeFile(), 48000.0, 48000 * 120));
        setFieldText (e.recordingPopupWindow, "my idea");
        click (e.recordingPopupWindow.saveButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return e.recordingFileHandler.isSaving(); }));
    }
    if (param.phase == QuitCase::naming || param.phase == QuitCase::confirming || param.phase == QuitCase::encoding)
    {
        ASSERT_TRUE (takeFile().loadFileAsData (take));
    }

    const auto blocker = scratchFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    if (param.folderRefuses)
        hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir,
                                                       blocker.getChildFile ("takes").getFullPathName());
    const auto recoveredTakes = hv::ProductPaths::getRecoveredTakesFolder();
    recoveredTakes.deleteRecursively();

    ScopedLogCapture log;
    editor.reset();
    EXPECT_FALSE (processor->recorder.isRecording());

    juce::StringArray keptLines;
    for (const auto& line : log.lines())
        if (line.startsWith ("Recording kept: "))
            keptLines.add (line);

    if (param.kept.isEmpty())
    {
        EXPECT_TRUE (namesIn (recordings).isEmpty()) << namesIn (recordings).joinIntoString (", ");
        EXPECT_TRUE (keptLines.isEmpty());
        return;
    }

    // Only the kept file: no partial output, hidden or not, and no second copy of a saved take.
    const auto folder = param.folderRefuses ? recoveredTakes : recordings;
    EXPECT_EQ (namesIn (folder), juce::StringArray (param.kept));
    if (param.folderRefuses)
    {
        EXPECT_TRUE (namesIn (recordings).isEmpty()) << namesIn (recordings).joinIntoString (", ");
        EXPECT_EQ (blocker.loadFileAsString(), "x");
    }
    const auto kept = folder.getChildFile (param.kept);
    if (param.phase == QuitCase::saved)
        EXPECT_TRUE (keptLines.isEmpty());
    else
        EXPECT_EQ (keptLines, juce::StringArray ("Recording kept: " + kept.getFullPathName()));
    // Kept once: nothing is left for the next start to recover again.
    EXPECT_FALSE (takeFile().exists());

    if (param.kept.endsWith (".wav"))
    {
        if (!take.isEmpty())
        {
            juce::MemoryBlock copy;
            ASSERT_TRUE (kept.loadFileAsData (copy));
            EXPECT_TRUE (copy == take);
        }
        const auto wav = take_files::parseWav (kept);
        ASSERT_TRUE (wav.valid);
        EXPECT_TRUE (wav.complete);
        EXPECT_EQ (wav.sampleRate, 48000);
        if (param.phase != QuitCase::encoding)
        {
            EXPECT_EQ (wav.samples.size(), (size_t)(10 * 512));
        }
    }
    else
    {
        juce::OggVorbisAudioFormat ogg;
        std::unique_ptr<juce::AudioFormatReader> reader (
            ogg.createReaderFor (kept.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_NEAR ((double)reader->lengthInSamples, 10.0 * 512.0, 512.0);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Recorder,
    RecorderQuit,
    ::testing::Values (
        QuitCase { "running", QuitCase::running, false, "riff_2024_03_05_03-07PM_.wav" },
        QuitCase { "runningOgg", QuitCase::running, true, "riff_2024_03_05_03-07PM_.ogg" },
        QuitCase { "naming", QuitCase::naming, false, juce::String (defaultName) + ".wav" },
        QuitCase { "confirming", QuitCase::confirming, false, juce::String (defaultName) + ".wav" },
        QuitCase { "confirmingOgg", QuitCase::confirming, true, juce::String (defaultName) + ".ogg" },
        // An encode is not waited for: the take is kept as it is, under the typed name.
        QuitCase { "encodingOgg", QuitCase::encoding, true, "my idea.wav" },
        QuitCase { "discarded", QuitCase::discarded, false, {} },
        QuitCase { "savedAlready", QuitCase::saved, false, "my idea.wav" },
        QuitCase { "runningFolderRefuses", QuitCase::running, false, "riff_2024_03_05_03-07PM_.wav", true },
        QuitCase { "namingFolderRefusesOgg", QuitCase::naming, true, juce::String (defaultName) + ".ogg", true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A rate change (another device, or the rate box) prepares the processor again: the take ends there,
// as if stop had been pressed, and the window says why.
TEST_F (RecorderStates, ARateChangeEndsTheTakeAsIfStopWasPressed)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);

    // The same rate again (another block size, say) keeps the take going.
    processor->prepareToPlay (48000.0, 512);
    pumpMessages (300);
    expectState (e, recording);
    render (4);

    processor->prepareToPlay (44100.0, 512);
    EXPECT_FALSE (processor->recorder.isRecording());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }));
    expectState (e, naming);
    EXPECT_EQ (e.recordingPopupWindow.getFileName(), defaultName);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(), "The recording stopped: the audio device changed its sample rate.");
    saveArtefact (e.createComponentSnapshot (e.getLocalBounds()), "recorder_rate_change.png");

    // Nothing at the new rate reaches the take, which is complete at the old one.
    render (5);
    const auto wav = take_files::parseWav (takeFile());
    ASSERT_TRUE (wav.valid);
    EXPECT_TRUE (wav.complete);
    EXPECT_EQ (wav.sampleRate, 48000);
    EXPECT_EQ (wav.samples.size(), (size_t)(14 * 512));

    click (e.recordingPopupWindow.saveButton);
    waitForSave (e);
    expectState (e, idle);
    const auto saved = take_files::parseWav (recordings.getChildFile (juce::String (defaultName) + ".wav"));
    EXPECT_EQ (saved.sampleRate, 48000);
    EXPECT_EQ (saved.samples.size(), (size_t)(14 * 512));

    // The next take runs at the new rate.
    pressR (e);
    render (3);
    pressR (e);
    EXPECT_EQ (take_files::parseWav (takeFile()).sampleRate, 44100);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(), "");
}

// An audio device that stops by itself (its server went away) ends the take there, as if stop had been
// pressed: what was recorded is offered and the window says why. No take starts until a device runs
// again.
TEST_F (RecorderStates, ADeviceThatStopsEndsTheTakeWhichKeepsWhatWasRecorded)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);

    processor->recorder.deviceStopped();
    EXPECT_FALSE (processor->recorder.isRecording());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }));
    expectState (e, naming);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(), "The recording stopped: the audio device stopped.");

    const auto wav = take_files::parseWav (takeFile());
    ASSERT_TRUE (wav.valid);
    EXPECT_TRUE (wav.complete);
    EXPECT_EQ (wav.samples.size(), (size_t)(10 * 512));

    click (e.recordingPopupWindow.saveButton);
    waitForSave (e);
    expectState (e, idle);
    EXPECT_EQ (take_files::parseWav (recordings.getChildFile (juce::String (defaultName) + ".wav")).samples.size(),
               (size_t)(10 * 512));

    pressR (e);
    EXPECT_FALSE (processor->recorder.isRecording());
    EXPECT_EQ (e.recordingMessagePopup.messageLabel.getText(),
               "Recording could not start: the audio device is not running.");
    click (e.recordingMessagePopup.okButton);
    expectState (e, idle);

    // The device runs again: the processor is prepared, and the next take records.
    processor->prepareToPlay (48000.0, 512);
    pressR (e);
    expectState (e, recording);
    render (2);
    pressR (e);
    expectState (e, naming);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(), "");
}

// A take that no block reached (REC on a device that had stopped unnoticed, or stopped before its
// first block) holds nothing: it is never offered for a name nor kept at quit, and the message box says
// why. Nothing appears in the recordings folder and no empty take is left behind.
struct EmptyTakeCase
{
    const char* name;
    enum Ending
    {
        stopPressed,
        deviceStops,
        editorCloses
    } ending;
};

void PrintTo (const EmptyTakeCase& c, std::ostream* os)
{
    *os << c.name;
}

struct RecorderEmptyTake : RecorderFixture, ::testing::WithParamInterface<EmptyTakeCase>
{
};

TEST_P (RecorderEmptyTake, IsNeverOfferedNorKept)
{
    const auto& param = GetParam();
    auto& e = makeRecorderEditor();
    pressR (e);
    expectState (e, recording);
    ScopedLogCapture log;

    if (param.ending == EmptyTakeCase::editorCloses)
    {
        editor.reset();
        EXPECT_EQ (log.count ("Recording: nothing was recorded; no take is kept"), 1)
            << log.lines().joinIntoString ("\n");
    }
    else
    {
        if (param.ending == EmptyTakeCase::stopPressed)
            pressR (e);
        else
            processor->recorder.deviceStopped();

        ASSERT_TRUE (pumpMessagesUntil ([&] { return e.recordingMessagePopup.isVisible(); }));
        EXPECT_EQ (e.recordingMessagePopup.messageLabel.getText(), "Nothing was recorded: the audio device stopped");
        EXPECT_FALSE (e.recordingPopupWindow.isVisible());
        EXPECT_FALSE (e.processor.recorder.isRecording());
        EXPECT_TRUE (e.startRecordingButton.isVisible());
        EXPECT_FALSE (e.stopRecordingButton.isVisible());
        EXPECT_FALSE (e.recRedCircleIndicator.isTimerRunning());
        click (e.recordingMessagePopup.okButton);
        expectState (e, idle);
    }

    EXPECT_TRUE (namesIn (recordings).isEmpty()) << namesIn (recordings).joinIntoString (", ");
    EXPECT_FALSE (takeFile().exists());
    for (const auto& line : log.lines())
        EXPECT_FALSE (line.startsWith ("Recording kept: ")) << line;
}

INSTANTIATE_TEST_SUITE_P (Recorder,
                          RecorderEmptyTake,
                          ::testing::Values (EmptyTakeCase { "stopPressed", EmptyTakeCase::stopPressed },
                                             EmptyTakeCase { "deviceStops", EmptyTakeCase::deviceStops },
                                             EmptyTakeCase { "editorCloses", EmptyTakeCase::editorCloses }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// An Ogg encode runs beside the interface: the window is busy and says how far it got, the message
// loop goes on (the editor paints, timers run), and the window closes when the file is in place.
TEST_F (RecorderStates, OggSaveRunsBesideTheInterfaceWithTheWindowBusy)
{
    hv::SettingsManager::getInstance()->setBool (hv::ids::recOggFormat, true);
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);
    pressR (e);
    ASSERT_TRUE (take_files::writeMonoTake (takeFile(), 48000.0, 48000 * 180));

    setFieldText (e.recordingPopupWindow, "long idea");
    click (e.recordingPopupWindow.saveButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.recordingFileHandler.isSaving(); }));

    auto& window = e.recordingPopupWindow;
    expectState (e, naming);
    EXPECT_TRUE (window.isBusy());
    EXPECT_FALSE (window.fileNameEditor.isEnabled());
    EXPECT_FALSE (window.saveButton.isEnabled());
    EXPECT_FALSE (window.dontSaveButton.isEnabled());
    EXPECT_TRUE (window.messageLabel.isVisible());
    EXPECT_TRUE (window.getMessage().startsWith ("Saving... ")) << window.getMessage();
    EXPECT_TRUE (window.getLocalBounds().contains (window.messageLabel.getBounds()));
    EXPECT_TRUE (drawnTextLines (window).joinIntoString ("|").contains ("Saving..."))
        << drawnTextLines (window).joinIntoString ("|");

    const auto busy = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_TRUE (saveArtefact (busy, "recorder_save_window_busy.png"));
    // The progress line is drawn in the window's light grey, below the buttons.
    const auto line = window.messageLabel.getBounds() + window.getPosition();
    auto lightPixels = 0;
    for (int y = line.getY(); y < line.getBottom(); ++y)
        for (int x = line.getX(); x < line.getRight(); ++x)
            lightPixels += busy.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (lightPixels, 50);

    // Nothing else reacts meanwhile: "r", the veil, Return in the field.
    pressR (e);
    clickVeil (e);
    window.fileNameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    expectState (e, naming);

    // The message thread is free: a timer ticks and the progress moves on while the encode runs.
    const auto firstText = window.getMessage();
    TickCounter timer;
    timer.startTimer (10);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return timer.ticks >= 3 || !e.recordingFileHandler.isSaving(); }, 60000));
    EXPECT_TRUE (e.recordingFileHandler.isSaving()) << "no timer ticked while the encode ran";
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return window.getMessage() != firstText || !e.recordingFileHandler.isSaving(); }, 60000));
    EXPECT_TRUE (window.getMessage().startsWith ("Saving... ")) << window.getMessage();
    timer.stopTimer();

    waitForSave (e);
    expectState (e, idle);
    EXPECT_FALSE (window.isBusy());
    EXPECT_TRUE (window.fileNameEditor.isEnabled());
    EXPECT_TRUE (window.dontSaveButton.isEnabled());
    EXPECT_EQ (namesIn (recordings), juce::StringArray ("long idea.ogg"));
    EXPECT_TRUE (e.recordingFolderButton.isTimerRunning());
}

//==============================================================================
TEST_F (RecorderFailures, TakeThatCannotStartIsReportedAndLeavesTheControlsIdle)
{
    auto& e = makeRecorderEditor (false);
    ScopedLogCapture log;

    pressR (e);
    EXPECT_TRUE (e.startRecordingButton.isVisible());
    EXPECT_TRUE (e.startRecordingButton.isEnabled());
    EXPECT_FALSE (e.stopRecordingButton.isVisible());
    EXPECT_FALSE (e.recRedCircleIndicator.isTimerRunning());
    EXPECT_FALSE (e.processor.recorder.isRecording());
    EXPECT_EQ (log.count ("RecordingWriter: no take started: the sample rate is unknown (not prepared)"), 1)
        << log.lines().joinIntoString ("\n");

    EXPECT_TRUE (e.recordingMessagePopup.isVisible());
    EXPECT_TRUE (e.recordingMessagePopup.messageLabel.getText().startsWith ("Recording could not start"))
        << e.recordingMessagePopup.messageLabel.getText();
    EXPECT_TRUE (e.backgroundVeil.isVisible());
    saveArtefact (e.createComponentSnapshot (e.getLocalBounds()), "recorder_start_failed.png");
    EXPECT_EQ (e.recordingMessagePopup.getParentComponent(), &e);
    EXPECT_FALSE (e.recordingMessagePopup.getBounds().isEmpty());

    // "r" waits until the message has been read.
    pressR (e);
    EXPECT_EQ (log.count ("RecordingWriter: no take started: the sample rate is unknown (not prepared)"), 1);

    click (e.recordingMessagePopup.okButton);
    EXPECT_FALSE (e.recordingMessagePopup.isVisible());
    EXPECT_FALSE (e.backgroundVeil.isVisible());
    expectState (e, idle);
}

// The recordings folder refuses the take (here: it would lie beneath a regular file, which no user
// can write into): the take goes to the recovered-takes folder, the save window closes as after a
// save, and the message box says where the take is and why the folder refused it.
TEST_F (RecorderFailures, SaveIntoARefusingFolderKeepsTheTakeElsewhereAndSaysWhereAndWhy)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);
    pressR (e);
    juce::MemoryBlock take;
    ASSERT_TRUE (takeFile().loadFileAsData (take));

    const auto blocker = scratchFile ("not-a-folder");
    blocker.replaceWithText ("x");
    const auto refusing = blocker.getChildFile ("takes");
    hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, refusing.getFullPathName());

    ScopedLogCapture log;
    click (e.recordingPopupWindow.saveButton);
    waitForSave (e);

    const auto kept = hv::ProductPaths::getRecoveredTakesFolder().getChildFile (juce::String (defaultName) + ".wav");
    juce::MemoryBlock copy;
    ASSERT_TRUE (kept.loadFileAsData (copy));
    EXPECT_TRUE (copy == take);
    EXPECT_FALSE (takeFile().exists());
    EXPECT_EQ (log.count ("Recording kept: " + kept.getFullPathName()), 1) << log.lines().joinIntoString ("\n");

    // Not where the folder button leads: the box says where, and the system's reason.
    EXPECT_FALSE (e.recordingFolderButton.isTimerRunning());
    auto& box = e.recordingMessagePopup;
    ASSERT_TRUE (box.isVisible());
    const auto text = box.messageLabel.getText();
    for (const auto& part : { refusing.getFullPathName(),
                              juce::String ("Not a directory"),
                              kept.getParentDirectory().getFullPathName(),
                              kept.getFileName() })
        EXPECT_TRUE (text.contains (part)) << text << "\nlacks " << part;
    EXPECT_TRUE (e.backgroundVeil.isVisible());
    saveArtefact (e.createComponentSnapshot (e.getLocalBounds()), "recorder_kept_elsewhere.png");

    click (box.okButton);
    EXPECT_FALSE (box.isVisible());
    expectState (e, idle);
    pressR (e);
    expectState (e, recording);
}

// No folder takes it, the recovered-takes folder included: the window stays with the reason, the
// take stays, and once a folder works the same window saves.
TEST_F (RecorderFailures, SaveThatNoFolderTakesKeepsTheWindowTheReasonAndTheTake)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    render (10);
    pressR (e);
    juce::MemoryBlock take;
    ASSERT_TRUE (takeFile().loadFileAsData (take));

    const auto blocker = scratchFile ("not-a-folder");
    blocker.replaceWithText ("x");
    hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir,
                                                   blocker.getChildFile ("takes").getFullPathName());
    ScopedEnvironmentVariable dataHome ("XDG_DATA_HOME", blocker.getChildFile ("data").getFullPathName().toRawUTF8());

    click (e.recordingPopupWindow.saveButton);
    waitForSave (e, false);
    expectState (e, naming);
    const auto message = e.recordingPopupWindow.getMessage();
    EXPECT_TRUE (message.contains (blocker.getChildFile ("takes").getFullPathName())) << message;
    EXPECT_TRUE (message.contains ("(Not a directory)")) << message;
    EXPECT_TRUE (e.recordingPopupWindow.messageLabel.isVisible());
    juce::MemoryBlock kept;
    ASSERT_TRUE (takeFile().loadFileAsData (kept));
    EXPECT_TRUE (kept == take);
    EXPECT_FALSE (e.recordingFolderButton.flashOn);
    EXPECT_FALSE (e.recordingFolderButton.isTimerRunning());
    EXPECT_FALSE (e.recordingMessagePopup.isVisible());
    saveArtefact (e.createComponentSnapshot (e.getLocalBounds()), "recorder_save_failed.png");

    // Once the folder is usable the same window saves.
    hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, recordings.getFullPathName());
    click (e.recordingPopupWindow.saveButton);
    waitForSave (e);
    expectState (e, idle);
    EXPECT_TRUE (recordings.getChildFile (juce::String (defaultName) + ".wav").existsAsFile());
    EXPECT_TRUE (e.recordingFolderButton.isTimerRunning());
}

// A take an earlier run could keep nowhere waits in the temporary file. The next editor keeps it on
// its first tick and says where; while no folder takes it, recording is refused rather than
// replacing it, and the record button keeps it as soon as a folder works.
TEST_F (RecorderFailures, ATakeAnEarlierRunCouldNotKeepIsRecoveredNeverReplaced)
{
    // 2024-03-05 13:07 UTC: the take ended an hour before the clock of the editor.
    ASSERT_TRUE (take_files::writeMonoTake (takeFile(), 48000.0, 48000));
    ASSERT_TRUE (takeFile().setLastModificationTime (juce::Time ((juce::int64) (march5At1407 - 3600) * 1000)));
    juce::MemoryBlock take;
    ASSERT_TRUE (takeFile().loadFileAsData (take));
    const auto recoveredName = juce::String ("riff_2024_03_05_01-07PM_.wav");

    // First no folder takes it.
    const auto blocker = scratchFile ("not-a-folder");
    blocker.replaceWithText ("x");
    hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir,
                                                   blocker.getChildFile ("takes").getFullPathName());
    std::optional<ScopedEnvironmentVariable> dataHome;
    dataHome.emplace ("XDG_DATA_HOME", blocker.getChildFile ("data").getFullPathName().toRawUTF8());

    auto& e = makeRecorderEditor();
    ScopedLogCapture log;
    e.runStandaloneSetUpOnce();
    auto& box = e.recordingMessagePopup;
    ASSERT_TRUE (box.isVisible());
    EXPECT_TRUE (box.messageLabel.getText().contains (takeFile().getFullPathName())) << box.messageLabel.getText();
    click (box.okButton);
    expectState (e, idle);

    pressR (e);
    EXPECT_FALSE (e.processor.recorder.isRecording());
    ASSERT_TRUE (box.isVisible());
    EXPECT_TRUE (box.messageLabel.getText().startsWith ("The last recording could not be saved"))
        << box.messageLabel.getText();
    click (box.okButton);
    expectState (e, idle);
    juce::MemoryBlock untouched;
    ASSERT_TRUE (takeFile().loadFileAsData (untouched));
    EXPECT_TRUE (untouched == take);

    // The recovered-takes folder works again: the record button keeps the take there and says so;
    // the next click records.
    dataHome.reset();
    log.clear();
    pressR (e);
    EXPECT_FALSE (e.processor.recorder.isRecording());
    const auto kept = hv::ProductPaths::getRecoveredTakesFolder().getChildFile (recoveredName);
    ASSERT_TRUE (box.isVisible());
    EXPECT_TRUE (box.messageLabel.getText().contains (kept.getParentDirectory().getFullPathName()))
        << box.messageLabel.getText();
    EXPECT_EQ (log.count ("Recording recovered: " + kept.getFullPathName()), 1) << log.lines().joinIntoString ("\n");
    juce::MemoryBlock copy;
    ASSERT_TRUE (kept.loadFileAsData (copy));
    EXPECT_TRUE (copy == take);
    click (box.okButton);
    expectState (e, idle);
    pressR (e);
    expectState (e, recording);
}

TEST_F (RecorderFailures, ATakeAnEarlierRunLeftIsKeptInTheRecordingsFolderOnTheFirstTick)
{
    ASSERT_TRUE (take_files::writeMonoTake (takeFile(), 48000.0, 48000));
    ASSERT_TRUE (takeFile().setLastModificationTime (juce::Time ((juce::int64)march5At1407 * 1000)));

    auto& e = makeRecorderEditor();
    ScopedLogCapture log;
    e.runStandaloneSetUpOnce();
    const auto kept = recordings.getChildFile (juce::String (defaultName) + ".wav");
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_FALSE (takeFile().exists());
    EXPECT_EQ (log.count ("Recording recovered: " + kept.getFullPathName()), 1) << log.lines().joinIntoString ("\n");
    ASSERT_TRUE (e.recordingMessagePopup.isVisible());
    EXPECT_TRUE (e.recordingMessagePopup.messageLabel.getText().contains ("kept as " + kept.getFileName() + " in:\n"
                                                                          + recordings.getFullPathName()))
        << e.recordingMessagePopup.messageLabel.getText();

    // Once only.
    click (e.recordingMessagePopup.okButton);
    e.runStandaloneSetUpOnce();
    EXPECT_FALSE (e.recordingMessagePopup.isVisible());
    EXPECT_EQ (namesIn (recordings), juce::StringArray (kept.getFileName()));
}

TEST_F (RecorderFailures, LossyTakeSaysHowMuchWasLostAndCanStillBeSaved)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    // A stalled disk: the writer's FIFO (two seconds) fills and the rest of 250 blocks is lost.
    processor->recorder.holdBackgroundWritesForTests (true);
    render (250);
    pressR (e);
    processor->recorder.holdBackgroundWritesForTests (false);

    expectState (e, naming);
    const auto lost = e.recordingFileHandler.getLostSamples();
    EXPECT_GT (lost, 0);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(), e.recordingFileHandler.getLossMessage());
    EXPECT_TRUE (e.recordingPopupWindow.getMessage().contains ("second")) << e.recordingPopupWindow.getMessage();
    EXPECT_TRUE (e.recordingPopupWindow.messageLabel.isVisible());
    EXPECT_EQ (e.recordingPopupWindow.getFileName(), defaultName);

    click (e.recordingPopupWindow.saveButton);
    waitForSave (e);
    expectState (e, idle);
    EXPECT_TRUE (recordings.getChildFile (juce::String (defaultName) + ".wav").existsAsFile());

    // The next take that loses nothing shows no message.
    pressR (e);
    render (5);
    pressR (e);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(), "");
    EXPECT_FALSE (e.recordingPopupWindow.messageLabel.isVisible());
}

// The take's own file cannot be written any more (here its folder was removed, as a user tidying up
// might; a full disk ends it the same way): the take stops by itself at once, the save window says
// why, and what was recorded is saved whole.
TEST_F (RecorderFailures, ATakeItsFileRefusesStopsBySelfSaysWhyAndIsSavedAsFarAsItGot)
{
    auto& e = makeRecorderEditor();
    pressR (e);
    render (40);
    // Some of it on disk, the rest in the writer's hands.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return takeFile().getSize() > 1000; }, 20000));
    ASSERT_TRUE (takeFile().getParentDirectory().deleteRecursively());

    // Blocks keep coming until the take notices.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            render (1);
            return e.recordingPopupWindow.isVisible();
        },
        20000));
    expectState (e, naming);
    EXPECT_EQ (e.recordingPopupWindow.getMessage(),
               "The recording stopped: TmpRec.wav could not be written (No such file or directory).");
    EXPECT_EQ (e.recordingPopupWindow.getFileName(), defaultName);

    const auto recorded = take_files::parseWav (takeFile());
    ASSERT_TRUE (recorded.valid);
    EXPECT_TRUE (recorded.complete);
    EXPECT_GE (recorded.samples.size(), (size_t)(40 * 512));

    click (e.recordingPopupWindow.saveButton);
    waitForSave (e);
    expectState (e, idle);
    EXPECT_EQ (take_files::parseWav (recordings.getChildFile (juce::String (defaultName) + ".wav")).samples,
               recorded.samples);
}

// Two messages at once (a take recovered on the first tick, then a folder that is not there): the
// second waits for the first one's "OK" instead of replacing it unread, and comes once.
TEST_F (RecorderFailures, AMessageRaisedWhileAnotherIsShownWaitsItsTurn)
{
    ASSERT_TRUE (take_files::writeMonoTake (takeFile(), 48000.0, 48000));
    auto& e = makeRecorderEditor();
    e.runStandaloneSetUpOnce();
    auto& box = e.recordingMessagePopup;
    ASSERT_TRUE (box.isVisible());
    const auto recovered = box.messageLabel.getText();
    EXPECT_TRUE (recovered.startsWith ("The last recording had not been saved.")) << recovered;

    const auto missing = scratchFile ("missing-folder");
    missing.deleteRecursively();
    hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, missing.getFullPathName());
    click (e.recordingFolderButton);
    click (e.recordingFolderButton);
    EXPECT_EQ (box.messageLabel.getText(), recovered);

    click (box.okButton);
    ASSERT_TRUE (box.isVisible());
    EXPECT_EQ (box.messageLabel.getText(), "The recordings folder does not exist:\n" + missing.getFullPathName());
    EXPECT_TRUE (e.backgroundVeil.isVisible());

    click (box.okButton);
    EXPECT_FALSE (box.isVisible());
    expectState (e, idle);
}

//==============================================================================
TEST_F (RecorderFolder, OpensOnlyADirectoryAndHandsItOverAsOneArgument)
{
    StubLauncher launcher ("recorder-opener");
    auto& e = makeRecorderEditor();

    // A shell would run the command in the name; the opener must not.
    const auto tricky = scratchFile ("x$(touch pwned)");
    tricky.createDirectory();
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, tricky.getFullPathName());

    click (e.recordingFolderButton);
    ASSERT_TRUE (launcher.waitForCalls (1));
    const auto calls = launcher.calls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], juce::StringArray (tricky.getFullPathName()));
    pumpMessages (200);
    for (const auto& folder : { cwd, tricky.getParentDirectory(), tricky, launcher.root })
        EXPECT_FALSE (folder.getChildFile ("pwned").exists()) << folder.getFullPathName();

    // A regular file, a missing folder, and an empty or relative setting (the default folder, where
    // saves then go) while that folder does not exist and once it does.
    const auto regularFile = scratchFile ("a-file");
    regularFile.replaceWithText ("not a folder");
    const auto notThere = scratchFile ("missing-folder");
    notThere.deleteRecursively();
    const auto defaultFolder = hv::ProductPaths::getDefaultRecordingsFolder();

    const struct
    {
        juce::String setting;
        bool defaultFolderExists;
        juce::String opened; // empty: nothing opened
        juce::String named;  // the folder the message names when nothing is opened
    } cases[] = {
        { regularFile.getFullPathName(), true, {}, regularFile.getFullPathName() },
        { notThere.getFullPathName(), true, {}, notThere.getFullPathName() },
        { "", false, {}, defaultFolder.getFullPathName() },
        { "relative/dir", false, {}, defaultFolder.getFullPathName() },
        { "", true, defaultFolder.getFullPathName(), {} },
        { "relative/dir", true, defaultFolder.getFullPathName(), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting + (c.defaultFolderExists ? " (default folder exists)" : ""));
        launcher.clear();
        if (c.defaultFolderExists)
            defaultFolder.createDirectory();
        else
            defaultFolder.deleteRecursively();
        hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, c.setting);

        click (e.recordingFolderButton);
        if (c.opened.isEmpty())
        {
            pumpMessages (300);
            EXPECT_TRUE (launcher.calls().empty());
            // Not silent: the message box names the folder that is not there.
            ASSERT_TRUE (e.recordingMessagePopup.isVisible());
            EXPECT_EQ (e.recordingMessagePopup.messageLabel.getText(),
                       "The recordings folder does not exist:\n" + c.named);
            click (e.recordingMessagePopup.okButton);
            EXPECT_FALSE (e.recordingMessagePopup.isVisible());
            EXPECT_FALSE (e.backgroundVeil.isVisible());
        }
        else
        {
            ASSERT_TRUE (launcher.waitForCalls (1));
            EXPECT_EQ (launcher.calls().front(), juce::StringArray (c.opened));
            EXPECT_FALSE (e.recordingMessagePopup.isVisible());
        }
        // Nothing else changed.
        EXPECT_EQ (hv::SettingsManager::getInstance()->getString (hv::ids::recFolderDir), c.setting);
    }
}

TEST_F (RecorderFolder, WhenTheDesktopCannotOpenItTheMessageBoxSaysWhyAndWhereTheTakesAre)
{
    const struct
    {
        const char* what;
        bool launcherOnPath;
        juce::String reason;
    } cases[] = {
        { "no xdg-open", false, "xdg-open was not found" },
        // Installed, but the desktop has no program for folders.
        { "xdg-open fails", true, "xdg-open found no program to open it (exit status 3)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::optional<StubLauncher> launcher;
        std::optional<ScopedEnvironmentVariable> noLauncher;
        if (c.launcherOnPath)
        {
            launcher.emplace ("failing-folder-opener");
            ::setenv ("STUB_EXIT", "3", 1);
        }
        else
        {
            // A PATH with no xdg-open on it, whatever this machine has installed.
            const auto emptyBin = scratchFile ("no-launcher-bin");
            emptyBin.createDirectory();
            noLauncher.emplace ("PATH", emptyBin.getFullPathName().toRawUTF8());
            ASSERT_FALSE (hv::ExternalOpener::findLauncher().existsAsFile());
        }

        auto& e = makeRecorderEditor();
        ScopedLogCapture log;
        click (e.recordingFolderButton);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return e.recordingMessagePopup.isVisible(); }));
        if (launcher.has_value())
        {
            EXPECT_EQ (launcher->calls().size(), 1u);
        }
        const auto text = e.recordingMessagePopup.messageLabel.getText();
        EXPECT_EQ (text,
                   "The recordings folder could not be opened\n" + c.reason + "\nOpen it in a file manager:\n"
                       + recordings.getFullPathName());
        EXPECT_EQ (log.count ("ExternalOpener: xdg-open was not found on PATH; cannot open folder "
                              + recordings.getFullPathName().quoted()),
                   c.launcherOnPath ? 0 : 1)
            << log.lines().joinIntoString ("\n");
        EXPECT_TRUE (e.backgroundVeil.isVisible());
        EXPECT_EQ (e.recordingMessagePopup.getParentComponent(), &e);
        EXPECT_EQ (e.getIndexOfChildComponent (&e.recordingMessagePopup), e.getNumChildComponents() - 1);

        // Four lines, each a line's height, inside the box and above its button.
        const auto& label = e.recordingMessagePopup.messageLabel;
        const auto box = e.recordingMessagePopup.getBounds();
        const auto labelArea = e.getLocalArea (&label, label.getLocalBounds());
        EXPECT_NEAR ((float)labelArea.getHeight(), 4.0f * label.getFont().getHeight(), 2.0f);
        EXPECT_TRUE (box.contains (labelArea));
        EXPECT_LT (labelArea.getBottom(),
                   e.getLocalArea (&e.recordingMessagePopup.okButton, e.recordingMessagePopup.okButton.getLocalBounds())
                       .getY());
        // The path and the reason fit their lines: drawn whole, not squeezed into an ellipsis.
        for (const auto& line : { recordings.getFullPathName(), c.reason })
            EXPECT_LT (label.getFont().getStringWidthFloat (line), (float)labelArea.getWidth()) << line;
        saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                      juce::String ("recorder_folder_not_opened_") + (c.launcherOnPath ? "failed" : "missing")
                          + ".png");

        click (e.recordingMessagePopup.okButton);
        EXPECT_FALSE (e.recordingMessagePopup.isVisible());
        EXPECT_FALSE (e.backgroundVeil.isVisible());
        expectState (e, idle);
    }
}

//==============================================================================
TEST_F (RecorderLayout, ToolRowPlacesAndCentredWindows)
{
    auto& e = makeRecorderEditor();
    const auto W = (float)e.getWidth(), H = (float)e.getHeight();
    const auto cy = e.getToolButtonsCentreY() + 0.005f * H;

    const struct
    {
        const char* what;
        hv::FloatPrecisionPositioner& widget;
        juce::Rectangle<float> expected;
    } cases[] = {
        { "record",
          e.startRecordingButton,
          juce::Rectangle<float> (2.709f * 0.0342f * H, 0.0342f * H).withCentre ({ 0.69f * W, cy }) },
        { "stop",
          e.stopRecordingButton,
          juce::Rectangle<float> (2.709f * 0.0342f * H, 0.0342f * H).withCentre ({ 0.69f * W, cy }) },
        { "folder",
          e.recordingFolderButton,
          juce::Rectangle<float> (1.307f * 0.0336f * H, 0.0336f * H).withCentre ({ 0.762f * W, cy }) },
        { "lamp",
          e.recRedCircleIndicator,
          juce::Rectangle<float> (0.443f * 0.0342f * H, 0.443f * 0.0342f * H)
              .withCentre ({ 0.69f * W - 2.709f * 0.0342f * H / 2.0f + 0.0342f * H / 2.0f, cy }) },
        { "save window",
          e.recordingPopupWindow,
          juce::Rectangle<float> (0.68f * W, 0.55f * H).withCentre ({ W / 2.0f, H / 2.0f }) },
        { "confirmation",
          e.confirmDeleteRecordingPopupWindow,
          juce::Rectangle<float> (0.85f * 0.68f * W, 0.85f * 0.55f * H).withCentre ({ W / 2.0f, H / 2.0f }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = placedArea (c.widget);
        EXPECT_NEAR (r.getX(), c.expected.getX(), 0.01f);
        EXPECT_NEAR (r.getY(), c.expected.getY(), 0.01f);
        EXPECT_NEAR (r.getWidth(), c.expected.getWidth(), 0.01f);
        EXPECT_NEAR (r.getHeight(), c.expected.getHeight(), 0.01f);
        EXPECT_EQ (c.widget.owner->getParentComponent(), &e);
    }

    EXPECT_EQ (e.startRecordingButton.getName(), "Start recording");
    EXPECT_EQ (e.stopRecordingButton.getName(), "Stop recording");
    EXPECT_EQ (e.recordingFolderButton.getName(), "Open folder with recordings");
    EXPECT_EQ (e.recordingFolderButton.getDescription(), "Open folder with recorded ideas");

    // Popups lie above the veil, the confirmation above the save window.
    const auto& children = e.getChildren();
    EXPECT_LT (children.indexOf (&e.backgroundVeil), children.indexOf (&e.recordingPopupWindow));
    EXPECT_LT (children.indexOf (&e.recordingPopupWindow), children.indexOf (&e.confirmDeleteRecordingPopupWindow));
}

TEST_F (RecorderLayout, PluginEditorHasNoRecorder)
{
    auto& e = makeEditor (1200, false);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &e.startRecordingButton,
                                                                        &e.stopRecordingButton,
                                                                        &e.recordingFolderButton,
                                                                        &e.recRedCircleIndicator,
                                                                        &e.recordingPopupWindow,
                                                                        &e.confirmDeleteRecordingPopupWindow })
        EXPECT_EQ (c->getParentComponent(), nullptr) << c->getName();
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('r')));
}

TEST_F (RecorderLayout, PicturesOfTheSaveWindowAndTheConfirmation)
{
    // A lossy take, so the picture shows the message line as the user would see it.
    auto& e = makeRecorderEditor();
    pressR (e);
    processor->recorder.holdBackgroundWritesForTests (true);
    render (250);
    pressR (e);
    processor->recorder.holdBackgroundWritesForTests (false);
    ASSERT_TRUE (e.recordingPopupWindow.getMessage().isNotEmpty());

    const auto window = e.recordingPopupWindow.getBounds();
    const auto naming = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_TRUE (saveArtefact (naming, "recorder_save_window.png"));

    click (e.recordingPopupWindow.dontSaveButton);
    const auto confirming = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_TRUE (saveArtefact (confirming, "recorder_confirm_delete.png"));

    // The confirmation dims the save window around it.
    EXPECT_GT (pixelMismatches (naming, confirming, window), window.getWidth() * window.getHeight() / 4);
    const auto outside = juce::Rectangle<int> (0, 0, e.getWidth(), window.getY());
    EXPECT_EQ (pixelMismatches (naming, confirming, outside), 0);
}

TEST_F (RecorderLayout, ProductEditorCarriesTheRecorderInItsToolRow)
{
    makeProcessor (true);
    processor->prepareToPlay (48000.0, 512);
    ToneDialEditor product (*processor);
    product.setSize (1200, (int)(1200 * product.aspectRatio));

    const auto cy = product.getToolButtonsCentreY() + 0.005f * (float)product.getHeight();
    for (auto* widget : std::initializer_list<hv::FloatPrecisionPositioner*> {
             &product.startRecordingButton, &product.recordingFolderButton, &product.recRedCircleIndicator })
    {
        EXPECT_NEAR (placedArea (*widget).getCentreY(), cy, 0.01f);
        EXPECT_TRUE (product.getLocalBounds().toFloat().contains (placedArea (*widget)));
        EXPECT_TRUE (widget->owner->isVisible());
    }

    const auto row = product.startRecordingButton.getBounds()
                         .getUnion (product.recordingFolderButton.getBounds())
                         .expanded (product.getWidth() / 10, product.getHeight() / 20)
                         .getIntersection (product.getLocalBounds());
    saveArtefact (product.createComponentSnapshot (row, true, 2.0f), "recorder_product_tool_row.png");
}
