#include "RecordingWriter.h"

#include <cmath>
#include <thread>
#include <vector>

namespace
{
    constexpr int streamBufferBytes = 32768;
    constexpr double fifoSeconds = 2.0;
} // namespace

//==============================================================================
/** One take: the WAV writer behind a single-channel FIFO that the audio thread fills and the
    background thread drains. Destroying it writes out what the FIFO holds and closes the file. */
class RecordingWriter::Take : private juce::TimeSliceClient
{
public:
    Take (RecordingWriter& ownerToUse, std::unique_ptr<juce::AudioFormatWriter> writerToUse, int fifoSize)
        : owner (ownerToUse)
        , writer (std::move (writerToUse))
        , fifo (fifoSize)
        , samples ((size_t)fifoSize)
    {
        owner.backgroundThread.addTimeSliceClient (this);
    }

    ~Take() override
    {
        // Waits for a running time slice; afterwards only this thread touches the FIFO's read side.
        owner.backgroundThread.removeTimeSliceClient (this);
        while (drain() > 0)
        {
        }
        writer.reset(); // completes the header and closes the file
    }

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
        if (owner.holdBackgroundWrites.load())
            return 5;
        return drain() > 0 ? 0 : 10;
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
        if (numSamples <= 0)
            return;
        const float* channel = samples.data() + start;
        if (!writer->writeFromFloatArrays (&channel, 1, numSamples))
            owner.lostSamples.fetch_add (numSamples); // the disk refused them
    }

    RecordingWriter& owner;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AbstractFifo fifo;
    std::vector<float> samples;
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
    ended.reset();

    if (const auto lost = lostSamples.load(); lost > 0)
        juce::Logger::writeToLog ("RecordingWriter: the take lost " + juce::String (lost) + " samples ("
                                  + juce::String ((double)lost / takeSampleRate, 2)
                                  + " s): the disk could not keep up");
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

    // A stream opened on an existing file would append to it.
    if (file.isDirectory() || !file.deleteFile() || file.exists())
        return refuse ("the file " + file.getFullPathName() + " cannot be replaced",
                       "cannot delete " + file.getFullPathName());

    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (!stream->openedOk())
        return refuse ("the file " + file.getFullPathName() + " cannot be written",
                       "cannot create " + file.getFullPathName() + " (" + stream->getStatus().getErrorMessage() + ")");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> wavWriter (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    if (wavWriter == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return refuse ("the rate " + juce::String (rate) + " Hz cannot be recorded",
                       "no WAV writer at " + juce::String (rate) + " Hz");
    }
    stream.release(); // the writer owns it now

    const auto fifoSize = (int)std::ceil (fifoSeconds * rate) + 1; // one slot of the FIFO stays free
    auto newTake = std::make_unique<Take> (*this, std::move (wavWriter), fifoSize);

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

void RecordingWriter::write (const float* const* channels, int numSamples) noexcept
{
    writersInside.fetch_add (1);
    if (auto* current = activeTake.load())
        if (channels != nullptr && channels[0] != nullptr && numSamples > 0)
            current->push (channels[0], numSamples);
    writersInside.fetch_sub (1);
}
