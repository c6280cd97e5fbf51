#include "RecordingFileHandler.h"

#include "BorrowedOutputStream.h"
#include "CutShortWav.h"
#include "RecordingWriter.h"
#include "platform/BoundedFileReader.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#if JUCE_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#endif

namespace
{
    const juce::String folderKey ("rec-folder-dir");
    const juce::String oggKey ("rec-ogg-format");

    constexpr int oggStreamBufferBytes = 16384;

    // A nice value: the save thread gives way to the interface's threads.
    constexpr int encodeNiceness = 10;

    // Saves write in steps this size, to report progress and to stop soon when cancelled.
    constexpr juce::int64 copyChunkBytes = 1 << 20;
    constexpr juce::int64 encodeChunkSamples = 1 << 16;

    const juce::String cancelledDetail ("cancelled");
    const juce::String keptAdvice (" The recording is kept: try again, or choose another folder in the preferences.");

    // File systems take 255 bytes a name; this leaves room for "_<n>", the extension and the
    // temporary file's decoration.
    constexpr size_t maxNameBytes = 200;

    // Gives up on a clash search that long: something else is wrong with the folder.
    constexpr int maxClashNumber = 100000;

    /** Held on a save's unfinished output while it is written: a start of the application (another
        copy saving into the same folder) then never takes it for one that a save cut short left. */
    class UnfinishedOutputLock
    {
    public:
        explicit UnfinishedOutputLock (const juce::File& output)
            : fd (openLocked (output))
        {
        }

        ~UnfinishedOutputLock()
        {
            if (fd >= 0)
                ::close (fd);
        }

    private:
        /** The output, created and locked under a name no start removes and then given its own, so
            that it never exists unlocked: a start that looked in between would take it for one a save
            cut short left, and remove it. Without the lock the save goes on all the same; creating the
            output then says why it cannot. */
        static int openLocked (const juce::File& output)
        {
            const auto path = output.getFullPathName();
            const auto staging = path + ".lock";
            constexpr auto flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;

            if (const auto fd = ::open (staging.toRawUTF8(), flags | O_EXCL, 0644); fd >= 0)
            {
                if (::flock (fd, LOCK_EX) == 0 && ::rename (staging.toRawUTF8(), path.toRawUTF8()) == 0)
                    return fd;
                ::unlink (staging.toRawUTF8());
                ::close (fd);
            }

            const auto fd = ::open (path.toRawUTF8(), flags, 0644);
            if (fd >= 0)
                ::flock (fd, LOCK_EX);
            return fd;
        }

        const int fd;
        JUCE_DECLARE_NON_COPYABLE (UnfinishedOutputLock)
    };

    /** The name juce::TemporaryFile gives a save's hidden output beside its target:
        ".<name>_temp<hex>.<wav|ogg>", with "_<n>" or a digit after the hex when that name was taken. */
    bool isUnfinishedSaveName (const std::string& name)
    {
        static const std::regex pattern (R"(\..+_temp[0-9a-f]+(_[0-9]+)?\.(wav|ogg))");
        return std::regex_match (name, pattern);
    }

    /** Why a folder could not be made, in the system's words. A path through a regular file is "not a
        directory", which is what opening a file there says; mkdir itself would say the file exists. */
    juce::String folderFailureReason (const juce::File& folder, const juce::Result& created)
    {
        for (auto f = folder;; f = f.getParentDirectory())
        {
            if (f.exists())
            {
                if (!f.isDirectory())
                    return std::strerror (ENOTDIR);
                break;
            }
            if (f.getParentDirectory() == f)
                break;
        }
        return created.failed() ? created.getErrorMessage() : juce::String (std::strerror (ENOTDIR));
    }

    juce::String keptAs (const juce::File& file)
    {
        return "It is kept as " + file.getFileName() + " in:\n" + file.getParentDirectory().getFullPathName();
    }

    juce::String withoutControlCharacters (const juce::String& text)
    {
        juce::String result;
        for (auto p = text.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c >= 0x20 && c != 0x7f)
                result << juce::String::charToString (c);
        }
        return result;
    }
} // namespace

//==============================================================================
RecordingFileHandler::RecordingFileHandler()
    : tempFile (hv::ProductPaths::getSettingsFolder().getChildFile ("TmpRec.wav"))
{
}

RecordingFileHandler::~RecordingFileHandler()
{
    cancelSaving();
}

//==============================================================================
bool RecordingFileHandler::startRecording()
{
    startFailureMessage.clear();
    lostSamples = 0;
    endedByRateChange = false;
    endedByDeviceStop = false;
    emptyTake = false;
    writeFailure.clear();

    if (isSaving())
    {
        // The save thread reads the take that a new one would replace.
        startFailureMessage = "Recording could not start: the last recording is still being saved.";
        juce::Logger::writeToLog ("RecordingFileHandler: no take started: a save is running");
        return false;
    }

    if (writer != nullptr)
        writer->stop();

    // A take nothing keeps yet is kept before the new one could replace it; while it can be kept
    // nowhere, no take starts.
    if (const auto recovered = recoverLeftoverTake(); recovered.has_value() && !recovered->saved)
    {
        startFailureMessage = "Recording could not start: the last recording is not saved yet.\n" + recovered->message;
        juce::Logger::writeToLog ("RecordingFileHandler: no take started: the last take is kept nowhere yet");
        return false;
    }

    // An empty or kept take goes, so that whatever happens next no save can copy it again.
    if (::unlink (tempFile.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT && errno != ENOTDIR)
    {
        const auto reason = std::generic_category().message (errno);
        startFailureMessage = "Recording could not start: the previous recording in "
                              + tempFile.getParentDirectory().getFullPathName() + " cannot be removed (" + reason
                              + ").";
        juce::Logger::writeToLog ("RecordingFileHandler: no take started: cannot delete " + tempFile.getFullPathName()
                                  + " (" + reason + ")");
        return false;
    }

    if (writer == nullptr)
    {
        startFailureMessage = "Recording is not available here.";
        juce::Logger::writeToLog ("RecordingFileHandler: no take started: no recorder is connected");
        return false;
    }

    // A missing product folder shows up as a file the writer cannot create.
    tempFile.getParentDirectory().createDirectory();
    if (!writer->startRecording (tempFile))
    {
        startFailureMessage = "Recording could not start: " + writer->getStartFailureReason() + ".";
        return false;
    }
    return true;
}

bool RecordingFileHandler::isRecording() const noexcept
{
    return writer != nullptr && writer->isRecording();
}

juce::int64 RecordingFileHandler::stopRecording()
{
    if (writer == nullptr)
        return 0;

    // A rate change or the device's stop may have ended the take already; its losses are reported all
    // the same. A take whose file the disk refused stopped recording by itself and waits here to be
    // closed.
    endedByRateChange = writer->takeEndedByRateChange();
    endedByDeviceStop = writer->takeEndedByDeviceStop();
    writeFailure.clear();
    if (!writer->hasTake() && !endedByRateChange && !endedByDeviceStop)
        return 0;

    writer->stop();
    lostSamples = writer->getLostSamples();
    lostSampleRate = writer->getTakeSampleRate();
    writeFailure = writer->getWriteFailure();
    emptyTake = !hasTake();
    return lostSamples;
}

juce::String RecordingFileHandler::getWriteFailureMessage() const
{
    if (writeFailure.isEmpty())
        return {};
    return "The recording stopped: " + tempFile.getFileName() + " could not be written (" + writeFailure + ").";
}

juce::String RecordingFileHandler::getLossMessage() const
{
    if (lostSamples <= 0 || !(lostSampleRate > 0.0))
        return {};

    const auto seconds = (double)lostSamples / lostSampleRate;
    const auto amount = seconds < 0.1 ? juce::String ("less than 0.1 seconds")
                                      : juce::String (seconds, 1) + (seconds < 1.05 ? " second" : " seconds");
    return "The recording lost " + amount + " of audio: the computer could not write it to disk fast enough.";
}

juce::String RecordingFileHandler::whyTempFileIsNoTake() const
{
    struct stat info
    {
    };
    // The name itself, not what a link leads to: a link may lead to any of the user's files.
    if (::lstat (tempFile.getFullPathName().toRawUTF8(), &info) != 0 || S_ISREG (info.st_mode))
        return {};
    return "it is " + hv::BoundedFileReader::describeKind (info.st_mode);
}

hv::OutsideAudio::Opened RecordingFileHandler::openTake (const juce::File& take)
{
    // The take is always WAV, but the file is on disk and may have been damaged since.
    juce::WavAudioFormat wav;
    return hv::OutsideAudio::open (take.createInputStream(), wav, "The take in " + take.getFullPathName());
}

bool RecordingFileHandler::hasTake() const
{
    if (!tempFile.existsAsFile() || whyTempFileIsNoTake().isNotEmpty())
        return false;
    const auto opened = openTake (tempFile);
    return opened.reader != nullptr && opened.reader->lengthInSamples > 0;
}

bool RecordingFileHandler::hasLeftoverTake() const
{
    if ((writer != nullptr && writer->hasTake()) || !tempFile.existsAsFile() || whyTempFileIsNoTake().isNotEmpty())
        return false;
    const auto opened = openTake (tempFile);
    if (opened.refusal.isNotEmpty())
        return false;
    if (opened.reader != nullptr && opened.reader->lengthInSamples > 0)
        return true;
    // A take the program never closed (it ended mid-take) reads as empty, its audio behind the header.
    return hv::CutShortWav::framesOnDisk (tempFile) > 0;
}

std::optional<RecordingFileHandler::SaveResult> RecordingFileHandler::recoverLeftoverTake()
{
    // Only a file the recorder wrote is a take: copying what a link leads to would file the user's
    // own song as a take, and mending it would rewrite that song's header.
    if (const auto why = whyTempFileIsNoTake(); why.isNotEmpty() && !isSaving())
    {
        juce::Logger::writeToLog ("RecordingFileHandler: " + tempFile.getFullPathName() + " is no take (" + why
                                  + "); it is neither recovered nor mended");
        return std::nullopt;
    }

    if (isSaving() || !hasLeftoverTake())
        return std::nullopt;

    if (const auto frames = hv::CutShortWav::framesOnDisk (tempFile); frames > 0)
    {
        if (!hv::CutShortWav::mend (tempFile))
        {
            juce::Logger::writeToLog ("RecordingFileHandler: the last take was cut short and its header cannot be "
                                      "mended; it stays in "
                                      + tempFile.getFullPathName());
            SaveResult kept;
            kept.message = "The last recording was cut short and could not be repaired.\nIt stays in "
                           + tempFile.getFullPathName();
            return kept;
        }
        juce::Logger::writeToLog ("RecordingFileHandler: the last take was cut short; its header now covers "
                                  + juce::String (frames) + " samples");
    }

    // Named as the save window would have offered when the take ended.
    const auto ended = (std::time_t) (tempFile.getLastModificationTime().toMilliseconds() / 1000);
    SavePlan plan;
    plan.extension = ".wav";
    plan.baseName = makeFileName (defaultTakeName (ended), plan.extension);
    plan.take = tempFile;
    plan.folder = getRecordingsFolder();
    plan.recoveredTakesFolder = hv::ProductPaths::getRecoveredTakesFolder();
    plan.faults = injectedFaults;

    auto outcome = writeSave (plan, [] (float) { return true; });
    auto& result = outcome.result;
    if (result.saved)
    {
        result.message = "The last recording had not been saved.\n" + keptAs (result.file);
        if (result.inRecoveredTakesFolder)
            result.message << "\n(" << result.refusingFolder.getFullPathName() << ": " << result.reason << ")";
    }
    else
    {
        // The advice for a save window does not fit here: the take is kept where it is instead.
        auto why = result.message;
        if (why.endsWith (keptAdvice))
            why = why.dropLastCharacters (keptAdvice.length());
        outcome.logDetail = "the last take stays in " + tempFile.getFullPathName() + ": " + outcome.logDetail;
        result.message = why.replace ("The recording", "The last recording") + "\nIt stays in "
                         + tempFile.getFullPathName()
                         + "\nuntil it can be saved: choose a recordings folder that can be written.";
    }

    const auto concluded = conclude (outcome);
    if (concluded.saved)
        juce::Logger::writeToLog ("Recording recovered: " + concluded.file.getFullPathName());
    return concluded;
}

void RecordingFileHandler::removeUnfinishedSaves()
{
    juce::Array<juce::File> folders { getRecordingsFolder() };
    folders.addIfNotAlreadyThere (hv::ProductPaths::getRecoveredTakesFolder());

    for (const auto& folder : folders)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString(), error))
        {
            const auto path = entry.path().string();
            if (!isUnfinishedSaveName (entry.path().filename().string()))
                continue;

            // Never follows a link, never waits on a pipe; a file another copy is writing is locked.
            const auto fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;

            struct stat opened = {};
            struct stat named = {};
            const auto ours = ::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode)
                              && ::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::lstat (path.c_str(), &named) == 0
                              && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
            if (ours && ::unlink (path.c_str()) == 0)
                juce::Logger::writeToLog ("RecordingFileHandler: removed " + juce::String (path)
                                          + ", the unfinished output of a save the last run did not end");
            ::close (fd);
        }
    }
}

bool RecordingFileHandler::deleteRecording()
{
    if (writer != nullptr && writer->hasTake())
        writer->stop();
    if (tempFile.deleteFile() && !tempFile.exists())
        return true;

    juce::Logger::writeToLog ("RecordingFileHandler: cannot delete the take " + tempFile.getFullPathName());
    return false;
}

//==============================================================================
juce::String RecordingFileHandler::getTargetExtension()
{
    return hv::SettingsManager::getInstance()->getBool (oggKey) ? ".ogg" : ".wav";
}

juce::File RecordingFileHandler::getRecordingsFolder()
{
    return resolveRecordingsFolder (hv::SettingsManager::getInstance()->getString (folderKey));
}

juce::File RecordingFileHandler::resolveRecordingsFolder (const juce::String& setting)
{
    const auto path = setting.trim();
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        return juce::File (path);
    return hv::ProductPaths::getDefaultRecordingsFolder();
}

juce::String RecordingFileHandler::makeFileName (const juce::String& typed, const juce::String& extension)
{
    auto name = withoutControlCharacters (typed).trim();
    if (extension.isNotEmpty() && name.endsWithIgnoreCase (extension))
        name = name.dropLastCharacters (extension.length()).trimEnd();

    // Strips the path separators among others, so the name can only ever be a child of the folder.
    name = juce::File::createLegalFileName (name).trim();

    // "." and ".." are refused this way too, and no take turns into a hidden file.
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();

    while (name.getNumBytesAsUTF8() > maxNameBytes)
        name = name.dropLastCharacters (1);
    return name.trimEnd();
}

bool RecordingFileHandler::isUsableName (const juce::String& typed)
{
    return makeFileName (typed, getTargetExtension()).isNotEmpty();
}

juce::String RecordingFileHandler::defaultTakeName (std::time_t time)
{
    std::tm local {};
    localtime_r (&time, &local);

    char stamp[64] {};
    if (std::strftime (stamp, sizeof (stamp), "%Y_%m_%d_%I-%M%p", &local) == 0)
        stamp[0] = '\0';

    return "riff_" + juce::String (stamp) + "_";
}

//==============================================================================
/** One save on a thread of its own. The thread only reads the plan and writes the outcome; the
    handler reads the outcome once the thread has finished. */
class RecordingFileHandler::SaveJob : public juce::Thread
{
public:
    SaveJob (RecordingFileHandler& ownerToUse,
             SavePlan planToUse,
             std::function<void (float)> onProgressToUse,
             std::function<void (const SaveResult&)> onFinishedToUse)
        : juce::Thread ("Recording Save Thread")
        , owner (ownerToUse)
        , plan (std::move (planToUse))
        , onProgress (std::move (onProgressToUse))
        , onFinished (std::move (onFinishedToUse))
    {
    }

    ~SaveJob() override { stopThread (-1); }

    void run() override
    {
#if JUCE_LINUX
        // Below the message thread and the framework's timer thread whenever the CPU is short: the
        // encode may take longer, the interface does not wait for it.
        setpriority (PRIO_PROCESS, (id_t)syscall (SYS_gettid), encodeNiceness);
#endif
        outcome = writeSave (plan,
                             [this] (float share)
                             {
                                 // A hundred steps at most reach the message thread.
                                 const auto percent = (int)(share * 100.0f);
                                 if (percent != lastPercent.exchange (percent))
                                     owner.triggerAsyncUpdate();
                                 return !threadShouldExit();
                             });
        finished.store (true);
        owner.triggerAsyncUpdate();
    }

    RecordingFileHandler& owner;
    const SavePlan plan;
    std::function<void (float)> onProgress;
    std::function<void (const SaveResult&)> onFinished;
    std::atomic<int> lastPercent { 0 };
    std::atomic<bool> finished { false };
    SaveOutcome outcome;
};

//==============================================================================
RecordingFileHandler::SaveOutcome RecordingFileHandler::failure (const juce::String& userMessage,
                                                                 const juce::String& logDetail)
{
    SaveOutcome outcome;
    outcome.result.message = userMessage;
    outcome.logDetail = logDetail;
    return outcome;
}

RecordingFileHandler::SaveResult RecordingFileHandler::conclude (const SaveOutcome& outcome)
{
    const auto& result = outcome.result;
    if (!result.saved)
        juce::Logger::writeToLog ("RecordingFileHandler: not saved: " + outcome.logDetail);
    else if (result.inRecoveredTakesFolder)
        juce::Logger::writeToLog ("RecordingFileHandler: not saved in " + result.refusingFolder.getFullPathName() + ": "
                                  + outcome.logDetail + "; kept in " + result.file.getFullPathName());

    // Kept in a file now: the temporary take is no longer the only copy, and a later start must not
    // take it for one that nothing keeps.
    if (result.saved && !tempFile.deleteFile())
        juce::Logger::writeToLog ("RecordingFileHandler: cannot remove the saved take " + tempFile.getFullPathName());
    return result;
}

std::optional<RecordingFileHandler::SaveOutcome>
RecordingFileHandler::planSave (const juce::String& typed, SaveFormat format, SavePlan& plan)
{
    plan.ogg = format == SaveFormat::chosen && hv::SettingsManager::getInstance()->getBool (oggKey);
    plan.extension = plan.ogg ? ".ogg" : ".wav";

    plan.baseName = makeFileName (typed, plan.extension);
    if (plan.baseName.isEmpty())
        return failure ("Please type a name for the recording.", "\"" + typed + "\" cannot be a file name");

    if (!hasTake())
        return failure ("There is no recording to save.", "no readable take in " + tempFile.getFullPathName());

    plan.folder = getRecordingsFolder();
    plan.recoveredTakesFolder = hv::ProductPaths::getRecoveredTakesFolder();
    plan.take = tempFile;
    plan.faults = injectedFaults;
    return std::nullopt;
}

RecordingFileHandler::SaveOutcome RecordingFileHandler::writeSave (const SavePlan& plan,
                                                                   const ProgressCallback& progress)
{
    const auto notSavedIn = [] (const juce::File& folder, const WriteFailure& failed)
    {
        return "The recording could not be saved in " + folder.getFullPathName()
               + (failed.reason.isEmpty() ? juce::String() : " (" + failed.reason + ")");
    };

    WriteFailure refused;
    if (const auto placed = writeInto (plan, plan.folder, plan.faults, progress, refused); placed != juce::File())
    {
        SaveOutcome outcome;
        outcome.result.saved = true;
        outcome.result.file = placed;
        outcome.result.message = "Saved as " + placed.getFileName() + ".";
        return outcome;
    }

    // Only a folder or a disk that refused the output is worth another folder: a take that does not
    // read, or a save the user cancelled, would fare no better there.
    if (refused.reason.isEmpty() || plan.recoveredTakesFolder == plan.folder)
        return failure (notSavedIn (plan.folder, refused) + "." + keptAdvice, refused.detail);

    WriteFailure alsoRefused;
    const auto placed = writeInto (plan, plan.recoveredTakesFolder, {}, progress, alsoRefused);
    if (placed == juce::File())
        return failure (notSavedIn (plan.folder, refused) + ", nor in " + plan.recoveredTakesFolder.getFullPathName()
                            + (alsoRefused.reason.isEmpty() ? juce::String() : " (" + alsoRefused.reason + ")") + "."
                            + keptAdvice,
                        refused.detail + "; " + alsoRefused.detail);

    SaveOutcome outcome;
    auto& result = outcome.result;
    result.saved = true;
    result.file = placed;
    result.inRecoveredTakesFolder = true;
    result.refusingFolder = plan.folder;
    result.reason = refused.reason;
    // One thing a line, so the long paths get lines of their own.
    result.message = "The recording could not be saved in:\n" + plan.folder.getFullPathName() + "\n(" + refused.reason
                     + ")\n" + keptAs (placed);
    outcome.logDetail = refused.detail;
    return outcome;
}

juce::File RecordingFileHandler::writeInto (const SavePlan& plan,
                                            const juce::File& folder,
                                            const InjectedFaults& faults,
                                            const ProgressCallback& progress,
                                            WriteFailure& failed)
{
    if (!folder.isDirectory())
    {
        const auto created = folder.createDirectory();
        if (created.failed() || !folder.isDirectory())
        {
            failed.reason = folderFailureReason (folder, created);
            failed.detail = "cannot create " + folder.getFullPathName() + " (" + failed.reason + ")";
            return {};
        }
    }

    // Output goes to a hidden file in the folder first and becomes visible only when complete; the
    // temporary file deletes whatever is left of it, a cancelled save's output too. What an end during
    // the save leaves is removed at the next start (removeUnfinishedSaves).
    juce::TemporaryFile partial (folder.getChildFile (plan.baseName + plan.extension),
                                 juce::TemporaryFile::useHiddenFile);
    const UnfinishedOutputLock beingWritten (partial.getFile());
    const bool written = plan.ogg ? encodeOggTo (plan.take, partial.getFile(), failed, progress)
                                  : copyTakeTo (plan.take, partial.getFile(), failed, progress);
    juce::File placed;
    if (!written || !moveIntoPlace (partial.getFile(), folder, plan.baseName, plan.extension, faults, placed, failed))
        return {};
    return placed;
}

RecordingFileHandler::SaveResult RecordingFileHandler::saveRecording (juce::StringRef typedName, SaveFormat format)
{
    SavePlan plan;
    if (auto refused = planSave (juce::String (typedName), format, plan))
        return conclude (*refused);
    return conclude (writeSave (plan, [] (float) { return true; }));
}

bool RecordingFileHandler::startSaving (juce::StringRef typedName,
                                        std::function<void (float)> onProgress,
                                        std::function<void (const SaveResult&)> onFinished)
{
    if (saveJob != nullptr)
        return false;
    endedJob.reset();

    SavePlan plan;
    const auto refused = planSave (juce::String (typedName), SaveFormat::chosen, plan);
    saveJob = std::make_unique<SaveJob> (*this, std::move (plan), std::move (onProgress), std::move (onFinished));
    if (refused)
    {
        // Nothing to write: the refusal arrives the way a result does.
        saveJob->outcome = *refused;
        saveJob->finished.store (true);
        triggerAsyncUpdate();
    }
    else
    {
        saveJob->startThread (juce::Thread::Priority::low);
    }
    return true;
}

RecordingFileHandler::SaveResult RecordingFileHandler::cancelSaving()
{
    if (saveJob == nullptr)
        return {};

    auto job = std::move (saveJob);
    job->stopThread (-1);
    cancelPendingUpdate();

    // The save may have ended on its own before it saw the request.
    if (job->finished.load() && (job->outcome.result.saved || job->outcome.logDetail != cancelledDetail))
        return conclude (job->outcome);

    juce::Logger::writeToLog ("RecordingFileHandler: saving " + job->plan.baseName + job->plan.extension
                              + " was cancelled; the take is kept in " + tempFile.getFullPathName());
    SaveResult cancelled;
    cancelled.message = "Saving was cancelled.";
    return cancelled;
}

void RecordingFileHandler::handleAsyncUpdate()
{
    if (saveJob == nullptr)
        return;

    if (!saveJob->finished.load())
    {
        saveJob->onProgress ((float)saveJob->lastPercent.load() / 100.0f);
        return;
    }

    // The thread is about to end; it is not waited for here but when the next save starts. Everything
    // is out of the member before the callback, which may start that save.
    auto job = std::move (saveJob);
    const auto result = conclude (job->outcome);
    const auto onFinished = std::move (job->onFinished);
    endedJob = std::move (job);
    onFinished (result);
}

bool RecordingFileHandler::transcodeToOgg (const juce::File& target)
{
    WriteFailure failed { "\"" + target.getFullPathName() + "\" exists", {} };
    juce::File placed;
    if (!target.exists())
    {
        juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);
        if (encodeOggTo (tempFile, partial.getFile(), failed, [] (float) { return true; })
            && moveIntoPlace (partial.getFile(),
                              target.getParentDirectory(),
                              target.getFileNameWithoutExtension(),
                              target.getFileExtension(),
                              injectedFaults,
                              placed,
                              failed))
        {
            if (placed == target)
                return true;
            placed.deleteFile(); // the target appeared meanwhile: only that name was asked for
            failed.detail = "\"" + target.getFullPathName() + "\" exists";
        }
    }
    juce::Logger::writeToLog ("RecordingFileHandler: no Ogg Vorbis file: " + failed.detail);
    return false;
}

//==============================================================================
bool RecordingFileHandler::copyTakeTo (const juce::File& take,
                                       const juce::File& target,
                                       WriteFailure& failed,
                                       const ProgressCallback& progress)
{
    juce::FileInputStream in (take);
    if (!in.openedOk())
    {
        failed.detail = "cannot read " + take.getFullPathName();
        return false;
    }

    juce::FileOutputStream out (target);
    if (!out.openedOk())
    {
        failed.reason = out.getStatus().getErrorMessage();
        failed.detail = "cannot create " + target.getFullPathName() + " (" + failed.reason + ")";
        return false;
    }

    const auto length = in.getTotalLength();
    juce::int64 copied = 0;
    while (copied < length)
    {
        const auto n = out.writeFromInputStream (in, juce::jmin<juce::int64> (copyChunkBytes, length - copied));
        if (n <= 0)
            break;
        copied += n;
        if (!progress ((float)copied / (float)length))
        {
            failed.detail = cancelledDetail;
            return false;
        }
    }
    out.flush();
    if (copied != length || out.getStatus().failed())
    {
        // Short of a reason from the system, a copy that ended early is the output's fault too.
        failed.reason =
            out.getStatus().failed() ? out.getStatus().getErrorMessage() : juce::String ("incomplete write");
        failed.detail = "copying to " + target.getFullPathName() + " failed (" + failed.reason + ")";
        return false;
    }
    return true;
}

bool RecordingFileHandler::encodeOggTo (const juce::File& take,
                                        const juce::File& target,
                                        WriteFailure& failed,
                                        const ProgressCallback& progress)
{
    const auto reader = openTake (take).reader;
    if (reader == nullptr)
    {
        failed.detail = "cannot read " + take.getFullPathName();
        return false;
    }

    juce::FileOutputStream out (target, oggStreamBufferBytes);
    if (!out.openedOk())
    {
        failed.reason = out.getStatus().getErrorMessage();
        failed.detail = "cannot create " + target.getFullPathName() + " (" + failed.reason + ")";
        return false;
    }

    juce::OggVorbisAudioFormat oggFormat;
    auto borrowed = std::make_unique<BorrowedOutputStream> (out);
    std::unique_ptr<juce::AudioFormatWriter> oggWriter (
        oggFormat.createWriterFor (borrowed.get(), reader->sampleRate, 1, 16, {}, 0));
    if (oggWriter == nullptr)
    {
        failed.detail = "no Ogg Vorbis writer at " + juce::String (reader->sampleRate) + " Hz";
        return false;
    }
    borrowed.release(); // the writer owns it now

    // Never more than the file holds, whatever its header claims.
    const auto length = hv::OutsideAudio::framesHeld (*reader, take.getSize());
    bool copied = true;
    for (juce::int64 position = 0; copied && position < length; position += encodeChunkSamples)
    {
        const auto n = (int)juce::jmin<juce::int64> (encodeChunkSamples, length - position);
        copied = oggWriter->writeFromAudioReader (*reader, position, n);
        if (copied && !progress ((float)(position + n) / (float)length))
        {
            failed.detail = cancelledDetail;
            return false;
        }
    }
    oggWriter.reset(); // writes the last pages
    out.flush();
    if (!copied || out.getStatus().failed())
    {
        // A failed output has the system's reason; otherwise it was the take that did not read.
        failed.reason = out.getStatus().getErrorMessage();
        failed.detail = "encoding into " + target.getFullPathName() + " failed ("
                        + (failed.reason.isNotEmpty() ? failed.reason : juce::String ("the take did not read")) + ")";
        return false;
    }
    return true;
}

bool RecordingFileHandler::moveIntoPlace (const juce::File& written,
                                          const juce::File& folder,
                                          const juce::String& baseName,
                                          const juce::String& extension,
                                          const InjectedFaults& faults,
                                          juce::File& placed,
                                          WriteFailure& failed)
{
    if (faults.failFolderWrites)
    {
        failed.reason = std::strerror (faults.folderError);
        failed.detail = "writing into " + folder.getFullPathName() + " failed (" + failed.reason + ", injected)";
        return false;
    }

    for (int n = 0; n <= maxClashNumber; ++n)
    {
        const auto name = (n == 0 ? baseName : baseName + "_" + juce::String (n)) + extension;
        const auto target = folder.getChildFile (name);
        if (target.getParentDirectory() != folder)
        {
            failed.detail = "\"" + name + "\" is not a file inside " + folder.getFullPathName();
            return false;
        }
        if (target.exists())
            continue;

        // A hard link never replaces an existing file, so a name taken meanwhile is skipped too.
        const auto fromPath = written.getFullPathName();
        const auto toPath = target.getFullPathName();
        if (::link (fromPath.toRawUTF8(), toPath.toRawUTF8()) == 0)
        {
            ::unlink (fromPath.toRawUTF8());
            placed = target;
            return true;
        }
        if (errno == EEXIST)
            continue;

        // File systems without hard links: rename, which was checked above not to replace anything.
        if (std::rename (fromPath.toRawUTF8(), toPath.toRawUTF8()) == 0)
        {
            placed = target;
            return true;
        }
        failed.reason = std::strerror (errno);
        failed.detail = "cannot move the output to " + toPath + " (" + failed.reason + ")";
        return false;
    }

    failed.reason = "no free file name";
    failed.detail = "no free name for " + baseName + extension + " in " + folder.getFullPathName();
    return false;
}
