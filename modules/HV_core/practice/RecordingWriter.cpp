#include "RecordingWriter.h"

#include "BorrowedOutputStream.h"
#include "CutShortWav.h"
#include "TakeFileStream.h"
#include "processor/OutsideAudio.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int streamBufferBytes = 32768;
    constexpr double fifoSeconds = 2.0;

    // How often the background thread looks whether the take's file is still where it was made.
    constexpr juce::uint32 placeCheckMs = 1000;
} // namespace

//==============================================================================
/** One take: the WAV writer behind a single-channel FIFO that the audio thread fills and the
    background thread drains. When the file cannot be written (the disk is full, the file or its
    folder was removed) the take stops taking audio at once and tells the owner; what reached the
    disk is kept. Destroying it writes out what the FIFO holds and closes the file, whose header
    then covers exactly the audio on disk. */
class RecordingWriter::Take : private juce::TimeSliceClient
{
public:
    Take (RecordingWriter& ownerToUse, std::unique_ptr<TakeFileStream> fileToUse, double rate, int fifoSize)
        : owner (ownerToUse)
        , file (std::move (fileToUse))
        , fifo (fifoSize)
        , samples ((size_t)fifoSize)
    {
        juce::WavAudioFormat wav;
        auto borrowed = std::make_unique<BorrowedOutputStream> (*file);
        writer.reset (wav.createWriterFor (borrowed.get(), rate, 1, 16, {}, 0));
        if (writer != nullptr)
            borrowed.release(); // the writer owns it now
    }

    /** Writes the header to the disk and hands the take to the background thread; false when no
        WAV writer could be made, or the disk refused the header (reason says why). */
    bool start (juce::String& reason)
    {
        if (writer == nullptr)
            return false;
        if (!file->writeBuffered())
        {
            reason = file->getFailure();
            return false;
        }
        owner.backgroundThread.addTimeSliceClient (this);
        return true;
    }

    ~Take() override
    {
        // Waits for a running time slice; afterwards only this thread touches the FIFO's read side.
        owner.backgroundThread.removeTimeSliceClient (this);
        while (drain() > 0)
        {
        }
        writer.reset(); // completes the header
        file->writeBuffered();

        const auto atItsName = !failed.load() || keepWhatReachedTheDisk();
        file.reset();
        owner.writeFailure = failure;

        // The header counts what the writer was given, some of which the disk may have refused.
        if (failed.load() && atItsName && hv::CutShortWav::isCutShort (fileName) && !hv::CutShortWav::mend (fileName))
            juce::Logger::writeToLog ("RecordingWriter: the header of " + fileName.getFullPathName()
                                      + " could not be mended to the audio on disk");
    }

    const juce::File& takeFile() const noexcept { return fileName; }

    /** Audio thread: copies what fits, counts the rest as lost. */
    void push (const float* data, int numSamples) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (numSamples, start1, size1, start2, size2);
        if (size1 > 0)
            std::copy (data, data + size1, samples.data() + start1);
        if (size2 > 0)
            std::copy (data + size1, data + size1 + size2, samples.data() + start2);
        fifo.finishedWrite (size1 + size2);
        owner.recordedSamples.fetch_add (size1 + size2);

        if (const auto missed = numSamples - (size1 + size2); missed > 0)
            owner.lostSamples.fetch_add (missed);
    }

private:
    int useTimeSlice() override
    {
        if (failed.load())
            return 100;
        if (owner.holdBackgroundWrites.load())
            return 5;

        if (const auto now = juce::Time::getMillisecondCounter(); now - lastPlaceCheck >= placeCheckMs)
        {
            lastPlaceCheck = now;
            // The system lets a writer go on into a file whose folder was removed, and the take would
            // vanish when it closes.
            if (!file->isInPlace())
            {
                fail (std::generic_category().message (ENOENT));
                return 100;
            }
        }
        return drain() > 0 ? 0 : 10;
    }

    /** Background thread: the take takes no more audio; the owner is told. */
    void fail (const juce::String& reason)
    {
        if (failed.load())
            return;
        failure = reason;
        failed.store (true);
        owner.takeStoppedByFailure (*this);
    }

    /** A file no longer in place is written at its name again, else its audio would go with it.
        True when the name holds the take (or the part of it the disk took). */
    bool keepWhatReachedTheDisk()
    {
        if (file->isInPlace())
            return true;

        juce::String reason;
        const auto path = fileName.getFullPathName();
        const auto outcome = file->writeBackInPlace (reason);
        const juce::String what = outcome == TakeFileStream::WriteBack::written ? "what was recorded is written"
                                  : outcome == TakeFileStream::WriteBack::partlyWritten
                                      ? "a part of what was recorded is written"
                                      : "nothing could be written";
        juce::Logger::writeToLog ("RecordingWriter: " + path + " was removed during the take; " + what + " there again"
                                  + (reason.isEmpty() ? juce::String() : " (" + reason + ")"));
        return outcome != TakeFileStream::WriteBack::notWritten;
    }

    /** Writes everything the FIFO holds; returns how many samples that was. */
    int drain()
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
        writeChunk (start1, size1);
        writeChunk (start2, size2);
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    void writeChunk (int start, int numSamples)
    {
        if (numSamples <= 0 || failed.load())
            return;
        const float* channel = samples.data() + start;
        if (!writer->writeFromFloatArrays (&channel, 1, numSamples))
            fail (file->hasFailed() ? file->getFailure() : juce::String ("the file could not be written"));
    }

    RecordingWriter& owner;
    // Declared before the writer, which writes through it until it goes.
    std::unique_ptr<TakeFileStream> file;
    const juce::File fileName { file->getFile() };
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AbstractFifo fifo;
    std::vector<float> samples;
    std::atomic<bool> failed { false };
    juce::String failure;
    juce::uint32 lastPlaceCheck = juce::Time::getMillisecondCounter();
};

//==============================================================================
RecordingWriter::RecordingWriter()
{
    backgroundThread.startThread();
}

RecordingWriter::~RecordingWriter()
{
    stop();
    backgroundThread.stopThread (2000);
}

void RecordingWriter::setSampleRate (double newSampleRate)
{
    std::unique_ptr<Take> ended;
    double endedRate = 0.0;
    {
        const juce::ScopedLock lock (writerLock);
        sampleRate.store (newSampleRate);
        // Blocks at the new rate must not go on into a file whose header names the old one.
        if (take != nullptr && newSampleRate != takeSampleRate)
        {
            endedRate = takeSampleRate;
            ended = detachTake();
        }
    }
    if (ended == nullptr)
        return;

    finishTake (std::move (ended));
    rateChangeEndedTake.store (true);
    juce::Logger::writeToLog ("RecordingWriter: the take ended: the sample rate changed from "
                              + juce::String (endedRate) + " Hz to " + juce::String (newSampleRate) + " Hz");
}

void RecordingWriter::deviceStopped()
{
    std::unique_ptr<Take> ended;
    {
        const juce::ScopedLock lock (writerLock);
        sampleRate.store (0.0);
        ended = detachTake();
    }
    if (ended == nullptr)
        return;

    finishTake (std::move (ended));
    deviceStopEndedTake.store (true);
    juce::Logger::writeToLog ("RecordingWriter: the take ended: the audio device stopped");
}

std::unique_ptr<RecordingWriter::Take> RecordingWriter::detachTake()
{
    activeTake.store (nullptr);
    return std::move (take);
}

void RecordingWriter::releaseTake()
{
    std::unique_ptr<Take> ended;
    {
        const juce::ScopedLock lock (writerLock);
        ended = detachTake();
    }
    finishTake (std::move (ended));
}

void RecordingWriter::finishTake (std::unique_ptr<Take> ended)
{
    if (ended == nullptr)
        return;

    // The audio thread may still be inside write() with the pointer it loaded before the swap;
    // once it has been seen outside, it can no longer reach this take. That wait is a block copy at
    // most; the file is flushed afterwards, by this thread, holding nothing the audio thread needs.
    while (writersInside.load() != 0)
        std::this_thread::yield();
    const auto file = ended->takeFile();
    ended.reset(); // sets writeFailure

    if (writeFailure.isNotEmpty())
    {
        const auto kept = framesKept (file);
        juce::Logger::writeToLog ("RecordingWriter: the take stopped: " + file.getFullPathName()
                                  + " cannot be written (" + writeFailure + "); "
                                  + juce::String ((double)kept / takeSampleRate, 2) + " s of it are kept");
    }

    if (const auto lost = lostSamples.load(); lost > 0)
        juce::Logger::writeToLog ("RecordingWriter: the take lost " + juce::String (lost) + " samples ("
                                  + juce::String ((double)lost / takeSampleRate, 2)
                                  + " s): the disk could not keep up");
}

juce::int64 RecordingWriter::framesKept (const juce::File& takeFile)
{
    // A FIFO or a device put at the name would hold the open up.
    std::error_code error;
    if (!std::filesystem::is_regular_file (takeFile.getFullPathName().toStdString(), error))
        return 0;

    // What is on disk now, read as any outside file is: the disk may hold less than was written.
    juce::WavAudioFormat wav;
    const auto opened =
        hv::OutsideAudio::open (takeFile.createInputStream(), wav, "The take in " + takeFile.getFullPathName());
    return opened.reader != nullptr ? hv::OutsideAudio::framesHeld (*opened.reader, takeFile.getSize()) : 0;
}

bool RecordingWriter::startRecording (const juce::File& file)
{
    releaseTake();

    const auto refuse = [this] (const juce::String& reason, const juce::String& detail)
    {
        startFailureReason = reason;
        juce::Logger::writeToLog ("RecordingWriter: no take started: " + detail);
        return false;
    };

    const auto rate = sampleRate.load();
    if (!(rate > 0.0))
        return refuse ("the audio device is not running", "the sample rate is unknown (not prepared)");

    // Made anew: whatever lies at the name (a file, a link) is removed, never written through. A name
    // with nothing at it, or no folder to hold it, leaves the reason to the creation below.
    const auto path = file.getFullPathName();
    if (::unlink (path.toRawUTF8()) != 0 && errno != ENOENT && errno != ENOTDIR)
    {
        const auto reason = std::generic_category().message (errno);
        return refuse ("the file " + path + " cannot be replaced (" + reason + ")",
                       "cannot delete " + path + " (" + reason + ")");
    }

    juce::String reason;
    auto stream = TakeFileStream::create (file, streamBufferBytes, reason);
    if (stream == nullptr)
        return refuse ("the file " + path + " cannot be written (" + reason + ")",
                       "cannot create " + path + " (" + reason + ")");

    const auto fifoSize = (int)std::ceil (fifoSeconds * rate) + 1; // one slot of the FIFO stays free
    auto newTake = std::make_unique<Take> (*this, std::move (stream), rate, fifoSize);

    // The header goes to the disk now: a disk that takes nothing says so here, not seconds later.
    if (!newTake->start (reason))
    {
        newTake.reset();
        file.deleteFile();
        if (reason.isEmpty())
            return refuse ("the rate " + juce::String (rate) + " Hz cannot be recorded",
                           "no WAV writer at " + juce::String (rate) + " Hz");
        return refuse ("the file " + path + " cannot be written (" + reason + ")",
                       "cannot write " + path + " (" + reason + ")");
    }

    const juce::ScopedLock lock (writerLock);
    if (sampleRate.load() != rate)
    {
        // The processor was prepared at another rate meanwhile; the new take would name the old one.
        newTake.reset();
        return refuse ("the audio device changed its sample rate", "the sample rate changed while starting");
    }
    rateChangeEndedTake.store (false);
    deviceStopEndedTake.store (false);
    lostSamples.store (0);
    recordedSamples.store (0);
    takeSampleRate = rate;
    startFailureReason.clear();
    take = std::move (newTake);
    activeTake.store (take.get());
    return true;
}

void RecordingWriter::stop()
{
    releaseTake();
}

void RecordingWriter::takeStoppedByFailure (Take& failed) noexcept
{
    // Only this take: a newer one may have taken its place meanwhile.
    auto* expected = &failed;
    activeTake.compare_exchange_strong (expected, nullptr);
}

void RecordingWriter::write (const float* const* channels, int numSamples) noexcept
{
    writersInside.fetch_add (1);
    if (auto* current = activeTake.load())
        if (channels != nullptr && channels[0] != nullptr && numSamples > 0)
            current->push (channels[0], numSamples);
    writersInside.fetch_sub (1);
}
