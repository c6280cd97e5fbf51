#pragma once

#include "processor/OutsideAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

class RecordingWriter;

/** The editor's side of the take recorder: knows the temporary take "TmpRec.wav" in the product
    folder, starts and stops the processor's RecordingWriter on it, and saves takes into the user's
    recordings folder as a WAV copy or as Ogg Vorbis. Every failure ends in a message the user can
    read and one diagnostic line; the take is never lost by a failed save.

    A take that the recordings folder refuses goes to the recovered-takes folder instead (see
    hv::ProductPaths). The temporary file holds a take only until some file keeps it: a save removes
    it, so a temporary take with audio is one nothing has kept yet (a failed save, an earlier run that
    could not keep it), and it is recovered before anything could replace it.

    Message thread only. startSaving() writes on a thread of its own, so a long Ogg encode never
    holds up the interface; its callbacks come back on the message thread. */
class RecordingFileHandler : private juce::AsyncUpdater
{
public:
    /** What a save did: the file written, or why nothing was. */
    struct SaveResult
    {
        bool saved = false;
        juce::File file;      // the saved take when saved
        juce::String message; // for the user: where the take went, or why it did not

        // Set when the recordings folder refused the take and it went to the recovered-takes folder:
        // the folder that refused it and the system's reason ("Permission denied", ...).
        bool inRecoveredTakesFolder = false;
        juce::File refusingFolder;
        juce::String reason;

        explicit operator bool() const noexcept { return saved; }
    };

    /** Failures tests can ask for where the file system would not produce them (tests may run as
        root, which no permission stops). */
    struct InjectedFaults
    {
        // Writing into the recordings folder fails after the output was written to its temporary
        // file, so no saved take appears and the partial output has to be cleaned up. The
        // recovered-takes folder is not affected.
        bool failFolderWrites = false;
        // The error number the refused write reports.
        int folderError = EACCES;
    };

    /** Registers the basic formats; the temporary take lives in the product folder. No writer. */
    RecordingFileHandler();
    /** Cancels a save in progress (see cancelSaving). */
    ~RecordingFileHandler() override;

    /** The processor's writer; set by the standalone editor, null elsewhere. */
    void setWriter (RecordingWriter* newWriter) noexcept { writer = newWriter; }
    RecordingWriter* getWriter() const noexcept { return writer; }

    //==============================================================================
    /** Ends a running take, keeps a take nothing has kept yet (recoverLeftoverTake), then starts the
        writer on the temporary file. False when no take started (a save still reads the previous
        take, the previous take could be kept nowhere, no writer, the processor not prepared, the file
        not creatable): a diagnostic line is written and getStartFailureMessage() says why. */
    bool startRecording();

    /** The user's text for the last start that failed; empty after a start that worked. */
    juce::String getStartFailureMessage() const { return startFailureMessage; }

    /** True while the writer records a take. */
    bool isRecording() const noexcept;

    /** Ends the take; the file is complete when this returns. Returns how many samples of the take
        were lost because the disk could not keep up (0 when none, or when nothing was recording).
        A take a sample-rate change has ended counts as stopped here. */
    juce::int64 stopRecording();

    /** Whether the take the last stopRecording() ended had already been ended by a change of the
        sample rate. */
    bool wasEndedByRateChange() const noexcept { return endedByRateChange; }

    /** Whether the take the last stopRecording() ended had already been ended by the audio device's
        stop (RecordingWriter::deviceStopped). */
    bool wasEndedByDeviceStop() const noexcept { return endedByDeviceStop; }

    /** Whether the take the last stopRecording() ended holds no audio at all: no block reached the
        recorder (the audio device had stopped, or sent nothing yet). Such a take is no take: nothing
        saves it. */
    bool recordedNothing() const noexcept { return emptyTake; }

    /** The last stopped take's losses: the sample count, and a sentence for the user (empty when
        nothing was lost). */
    juce::int64 getLostSamples() const noexcept { return lostSamples; }
    juce::String getLossMessage() const;

    /** When the last stopped take had stopped by itself because its file could not be written (the
        disk full, the folder removed): a sentence for the user with the system's reason; else empty.
        What reached the disk is the take. */
    juce::String getWriteFailureMessage() const;

    /** The temporary take: "TmpRec.wav" in the product folder. */
    juce::File getTempFile() const { return tempFile; }

    /** True when the temporary take exists and reads as audio with at least one sample. */
    bool hasTake() const;

    /** True when the temporary take holds audio and no take is being recorded into it: a take that no
        file keeps yet. Only a regular file is a take: never a link, a FIFO or a device. */
    bool hasLeftoverTake() const;

    /** Keeps a leftover take (see hasLeftoverTake) as a save of it would: as WAV in the recordings
        folder, else in the recovered-takes folder, named by defaultTakeName() at the time the take
        ended. Nothing when there is no leftover take or a save is running, nor (with a line saying
        why) when the temporary file is not a regular file. A result that is not
        saved leaves the take where it is. Writes "Recording recovered: <path>" or one diagnostic line;
        the result's message tells the user. Waits until the file is written. */
    std::optional<SaveResult> recoverLeftoverTake();

    /** Removes what saves cut short by the end of an earlier run left in the recordings and the
        recovered-takes folders: the hidden, unfinished output a save writes before it puts the file
        in place (".<name>_temp<hex>.ogg" or ".wav"), only regular files of that name and none that
        a running save holds. One line for each. For the start of the application; the take itself
        is still in the temporary file (recoverLeftoverTake). */
    void removeUnfinishedSaves();

    /** Deletes the temporary take ("YES, DELETE"); true when none is left. */
    bool deleteRecording();

    //==============================================================================
    /** The format of a save: the one "rec-ogg-format" chooses, or WAV whatever it says. */
    enum class SaveFormat
    {
        chosen,
        wav
    };

    /** Saves the take under the typed name into the folder of "rec-folder-dir" (the default
        recordings folder when that is empty or not absolute; created when missing), as "<name>.wav"
        or, with "rec-ogg-format", as "<name>.ogg". The name is cleaned by makeFileName; a clash gives
        name_1, name_2, ... and never overwrites. When the folder refuses the file (it cannot be made
        or written, the disk is full) the same name goes to the recovered-takes folder, and the result
        says so and why. A saved take leaves the temporary file; on failure nothing appears in either
        folder and the take is kept. Waits until the file is written. */
    SaveResult saveRecording (juce::StringRef name, SaveFormat format = SaveFormat::chosen);

    /** Saves as saveRecording does, writing on the "Recording Save Thread"; returns at once.
        onProgress gets the share written (0 to 1) now and then, onFinished the result, once; both on
        the message thread, and neither after cancelSaving(). False, calling nothing, while another
        save runs. */
    bool startSaving (juce::StringRef name,
                      std::function<void (float)> onProgress,
                      std::function<void (const SaveResult&)> onFinished);

    /** True from startSaving() until its onFinished has been called or the save was cancelled. */
    bool isSaving() const noexcept { return saveJob != nullptr; }

    /** Stops a save in progress and waits for its thread. What it had written is removed, unless the
        file was already complete and in place: then the result says saved. A save that had ended on
        its own gives its own result; not saved (and no diagnostic) when no save was running. */
    SaveResult cancelSaving();

    /** Writes the temporary take as Ogg Vorbis (its rate, one channel, quality index 0) into a
        temporary file beside the target and moves it into place; false (and one diagnostic line)
        when nothing was written: no take, the target exists, or the output failed. */
    bool transcodeToOgg (const juce::File& target);

    //==============================================================================
    /** The extension a save uses now: ".ogg" with "rec-ogg-format", else ".wav". */
    static juce::String getTargetExtension();

    /** The folder saves go to now (see saveRecording). */
    static juce::File getRecordingsFolder();

    /** The folder for a "rec-folder-dir" value: the value when it is an absolute path, else the
        default recordings folder. */
    static juce::File resolveRecordingsFolder (const juce::String& setting);

    /** The file name (without extension) a typed name saves under, or an empty string when the name
        cannot be used: characters illegal in file names removed, white space trimmed, a typed
        extension equal to the target's removed (any case), leading dots dropped, the length kept
        within what file systems accept. */
    static juce::String makeFileName (const juce::String& typed, const juce::String& extension);

    /** True when a typed name can be saved with the current extension: the save window enables
        "Save" with it. */
    static bool isUsableName (const juce::String& typed);

    /** "riff_" + the local time as strftime's "%Y_%m_%d_%I-%M%p" + "_": riff_2024_03_05_02-07PM_. */
    static juce::String defaultTakeName (std::time_t time);

    //==============================================================================
    void injectFaultsForTests (InjectedFaults faults) noexcept { injectedFaults = faults; }

private:
    /** What a save needs to know, gathered on the message thread so the writing needs nothing else. */
    struct SavePlan
    {
        juce::File take, folder, recoveredTakesFolder;
        juce::String baseName, extension;
        bool ogg = false;
        InjectedFaults faults;
    };

    /** A save's result and, when it failed, the detail for the diagnostic line. */
    struct SaveOutcome
    {
        SaveResult result;
        juce::String logDetail;
    };

    /** Why writing failed: the detail for the diagnostic line, and the system's reason when it was the
        output side (the folder or the disk) that failed. */
    struct WriteFailure
    {
        juce::String detail, reason;
    };

    /** Called with the share written; false stops the writing. */
    using ProgressCallback = std::function<bool (float)>;

    class SaveJob;

    /** Why the temporary file is none the recorder wrote: what it is when it is not a regular file
        (a symbolic link, a FIFO, a device); empty when it is one, or missing. */
    juce::String whyTempFileIsNoTake() const;

    /** Checks the name and the take; nothing when the save can go ahead. */
    std::optional<SaveOutcome> planSave (const juce::String& typed, SaveFormat format, SavePlan& plan);
    static SaveOutcome writeSave (const SavePlan& plan, const ProgressCallback& progress);
    /** Writes the take into one folder, made when missing; the file placed, or none and why. */
    static juce::File writeInto (const SavePlan& plan,
                                 const juce::File& folder,
                                 const InjectedFaults& faults,
                                 const ProgressCallback& progress,
                                 WriteFailure& failed);
    static SaveOutcome failure (const juce::String& userMessage, const juce::String& logDetail);
    /** Writes the diagnostic line of a failed save; a saved take leaves the temporary file. */
    SaveResult conclude (const SaveOutcome& outcome);

    static bool copyTakeTo (const juce::File& take,
                            const juce::File& target,
                            WriteFailure& failed,
                            const ProgressCallback& progress);
    static bool encodeOggTo (const juce::File& take,
                             const juce::File& target,
                             WriteFailure& failed,
                             const ProgressCallback& progress);
    /** The take through the checks for outside audio: no reader when its header is refused (with a
        line) or it is no WAV file. */
    static hv::OutsideAudio::Opened openTake (const juce::File& take);
    static bool moveIntoPlace (const juce::File& written,
                               const juce::File& folder,
                               const juce::String& baseName,
                               const juce::String& extension,
                               const InjectedFaults& faults,
                               juce::File& placed,
                               WriteFailure& failed);

    void handleAsyncUpdate() override;

    RecordingWriter* writer = nullptr;
    juce::File tempFile;
    juce::String startFailureMessage;
    juce::int64 lostSamples = 0;
    double lostSampleRate = 0.0;
    juce::String writeFailure;
    bool endedByRateChange = false;
    bool endedByDeviceStop = false;
    bool emptyTake = false;
    InjectedFaults injectedFaults;
    std::unique_ptr<SaveJob> saveJob;
    // The last save that finished, until its thread has surely ended.
    std::unique_ptr<SaveJob> endedJob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingFileHandler)
};
