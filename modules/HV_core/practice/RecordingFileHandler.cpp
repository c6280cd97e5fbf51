#include "RecordingFileHandler.h"

#include "RecordingWriter.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
    const juce::String folderKey ("rec-folder-dir");
    const juce::String oggKey ("rec-ogg-format");

    constexpr int oggStreamBufferBytes = 16384;

    // File systems take 255 bytes a name; this leaves room for "_<n>", the extension and the
    // temporary file's decoration.
    constexpr size_t maxNameBytes = 200;

    // Gives up on a clash search that long: something else is wrong with the folder.
    constexpr int maxClashNumber = 100000;

    /** Forwards to a stream the caller keeps, so its status can be read after the format writer that
        writes through this one has been deleted. */
    class BorrowedOutputStream : public juce::OutputStream
    {
    public:
        explicit BorrowedOutputStream (juce::OutputStream& destinationToUse)
            : destination (destinationToUse)
        {
        }

        void flush() override { destination.flush(); }
        bool setPosition (juce::int64 newPosition) override { return destination.setPosition (newPosition); }
        juce::int64 getPosition() override { return destination.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return destination.write (data, numBytes); }

    private:
        juce::OutputStream& destination;
    };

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
    formatManager.registerBasicFormats();
}

RecordingFileHandler::~RecordingFileHandler() = default;

//==============================================================================
bool RecordingFileHandler::startRecording()
{
    startFailureMessage.clear();
    lostSamples = 0;

    // The old take goes first, so that whatever happens next no save can copy it again.
    if (writer != nullptr)
        writer->stop();
    if (!tempFile.deleteFile() || tempFile.exists())
    {
        startFailureMessage = "Recording could not start: the previous recording in "
                              + tempFile.getParentDirectory().getFullPathName() + " cannot be removed.";
        juce::Logger::writeToLog ("RecordingFileHandler: no take started: cannot delete " + tempFile.getFullPathName());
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
    if (!isRecording())
        return 0;

    writer->stop();
    lostSamples = writer->getLostSamples();
    lostSampleRate = writer->getTakeSampleRate();
    return lostSamples;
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

bool RecordingFileHandler::hasTake() const
{
    if (!tempFile.existsAsFile())
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (tempFile));
    return reader != nullptr;
}

bool RecordingFileHandler::deleteRecording()
{
    if (isRecording())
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

//==============================================================================
RecordingFileHandler::SaveResult RecordingFileHandler::fail (const juce::String& userMessage,
                                                             const juce::String& logDetail) const
{
    juce::Logger::writeToLog ("RecordingFileHandler: not saved: " + logDetail);
    SaveResult result;
    result.message = userMessage;
    return result;
}

RecordingFileHandler::SaveResult RecordingFileHandler::saveRecording (juce::StringRef typedName)
{
    const juce::String typed (typedName);
    const bool ogg = hv::SettingsManager::getInstance()->getBool (oggKey);
    const juce::String extension = ogg ? ".ogg" : ".wav";

    const auto baseName = makeFileName (typed, extension);
    if (baseName.isEmpty())
        return fail ("Please type a name for the recording.", "\"" + typed + "\" cannot be a file name");

    if (!hasTake())
        return fail ("There is no recording to save.", "no readable take in " + tempFile.getFullPathName());

    const auto folder = getRecordingsFolder();
    const auto kept = " The recording is kept: try again, or choose another folder in the preferences.";
    if (!folder.isDirectory())
    {
        const auto created = folder.createDirectory();
        if (created.failed() || !folder.isDirectory())
            return fail ("The folder " + folder.getFullPathName() + " cannot be created." + kept,
                         "cannot create " + folder.getFullPathName() + " (" + created.getErrorMessage() + ")");
    }

    // Output goes to a hidden file in the folder first and becomes visible only when complete; the
    // temporary file deletes whatever is left of it.
    juce::TemporaryFile partial (folder.getChildFile (baseName + extension), juce::TemporaryFile::useHiddenFile);
    juce::String error;
    const bool written = ogg ? encodeOggTo (partial.getFile(), error) : copyTakeTo (partial.getFile(), error);
    juce::File placed;
    if (!written || !moveIntoPlace (partial.getFile(), folder, baseName, extension, placed, error))
        return fail ("The recording could not be saved in " + folder.getFullPathName() + "." + kept, error);

    SaveResult result;
    result.saved = true;
    result.file = placed;
    result.message = "Saved as " + placed.getFileName() + ".";
    return result;
}

bool RecordingFileHandler::transcodeToOgg (const juce::File& target)
{
    juce::String error = "\"" + target.getFullPathName() + "\" exists";
    juce::File placed;
    if (!target.exists())
    {
        juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);
        if (encodeOggTo (partial.getFile(), error)
            && moveIntoPlace (partial.getFile(),
                              target.getParentDirectory(),
                              target.getFileNameWithoutExtension(),
                              target.getFileExtension(),
                              placed,
                              error))
        {
            if (placed == target)
                return true;
            placed.deleteFile(); // the target appeared meanwhile: only that name was asked for
            error = "\"" + target.getFullPathName() + "\" exists";
        }
    }
    juce::Logger::writeToLog ("RecordingFileHandler: no Ogg Vorbis file: " + error);
    return false;
}

//==============================================================================
bool RecordingFileHandler::copyTakeTo (const juce::File& target, juce::String& error)
{
    juce::FileInputStream in (tempFile);
    if (!in.openedOk())
    {
        error = "cannot read " + tempFile.getFullPathName();
        return false;
    }

    juce::FileOutputStream out (target);
    if (!out.openedOk())
    {
        error = "cannot create " + target.getFullPathName() + " (" + out.getStatus().getErrorMessage() + ")";
        return false;
    }

    const auto length = in.getTotalLength();
    const auto copied = out.writeFromInputStream (in, -1);
    out.flush();
    if (copied != length || out.getStatus().failed())
    {
        error = "copying to " + target.getFullPathName() + " failed (" + out.getStatus().getErrorMessage() + ")";
        return false;
    }
    return true;
}

bool RecordingFileHandler::encodeOggTo (const juce::File& target, juce::String& error)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (tempFile));
    if (reader == nullptr)
    {
        error = "cannot read " + tempFile.getFullPathName();
        return false;
    }

    juce::FileOutputStream out (target, oggStreamBufferBytes);
    if (!out.openedOk())
    {
        error = "cannot create " + target.getFullPathName() + " (" + out.getStatus().getErrorMessage() + ")";
        return false;
    }

    juce::OggVorbisAudioFormat oggFormat;
    auto borrowed = std::make_unique<BorrowedOutputStream> (out);
    std::unique_ptr<juce::AudioFormatWriter> oggWriter (
        oggFormat.createWriterFor (borrowed.get(), reader->sampleRate, 1, 16, {}, 0));
    if (oggWriter == nullptr)
    {
        error = "no Ogg Vorbis writer at " + juce::String (reader->sampleRate) + " Hz";
        return false;
    }
    borrowed.release(); // the writer owns it now

    const bool copied = oggWriter->writeFromAudioReader (*reader, 0, reader->lengthInSamples);
    oggWriter.reset(); // writes the last pages
    out.flush();
    if (!copied || out.getStatus().failed())
    {
        error = "encoding into " + target.getFullPathName() + " failed (" + out.getStatus().getErrorMessage() + ")";
        return false;
    }
    return true;
}

bool RecordingFileHandler::moveIntoPlace (const juce::File& written,
                                          const juce::File& folder,
                                          const juce::String& baseName,
                                          const juce::String& extension,
                                          juce::File& placed,
                                          juce::String& error)
{
    if (injectedFaults.failFolderWrites)
    {
        error = "writing into " + folder.getFullPathName() + " failed (injected)";
        return false;
    }

    for (int n = 0; n <= maxClashNumber; ++n)
    {
        const auto name = (n == 0 ? baseName : baseName + "_" + juce::String (n)) + extension;
        const auto target = folder.getChildFile (name);
        if (target.getParentDirectory() != folder)
        {
            error = "\"" + name + "\" is not a file inside " + folder.getFullPathName();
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
        error = "cannot move the output to " + toPath + " (" + juce::String (std::strerror (errno)) + ")";
        return false;
    }

    error = "no free name for " + baseName + extension + " in " + folder.getFullPathName();
    return false;
}
