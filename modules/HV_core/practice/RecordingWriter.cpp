#include "RecordingWriter.h"

namespace
{
    constexpr int streamBufferBytes = 32768;
    constexpr int fifoSamples = 32768;
} // namespace

RecordingWriter::RecordingWriter()
{
    backgroundThread.startThread();
}

RecordingWriter::~RecordingWriter()
{
    stop();
    backgroundThread.stopThread (2000);
}

void RecordingWriter::setSampleRate (double newSampleRate) noexcept
{
    sampleRate.store (newSampleRate);
}

void RecordingWriter::releaseActiveWriter()
{
    {
        const juce::ScopedLock lock (writerLock);
        activeWriter.store (nullptr);
    }
    // Outside the lock: destroying the threaded writer flushes its FIFO and closes the file, which
    // the audio thread must never wait for.
    threadedWriter.reset();
}

void RecordingWriter::startRecording (const juce::File& file)
{
    releaseActiveWriter();

    const auto rate = sampleRate.load();
    if (rate <= 0.0)
        return;

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (!stream->openedOk())
        return;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    if (writer == nullptr)
        return;
    stream.release(); // the writer owns it now

    threadedWriter =
        std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), backgroundThread, fifoSamples);
    const juce::ScopedLock lock (writerLock);
    activeWriter.store (threadedWriter.get());
}

void RecordingWriter::stop()
{
    releaseActiveWriter();
}

void RecordingWriter::write (const float* const* channels, int numSamples)
{
    const juce::ScopedLock lock (writerLock);
    if (auto* writer = activeWriter.load())
        writer->write (channels, numSamples);
}
