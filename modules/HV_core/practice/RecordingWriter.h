#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

/** Writes takes of the processed output to a mono 16-bit WAV file. The audio thread hands blocks to
    a threaded writer's FIFO; the "Recording Thread" drains it to disk. */
class RecordingWriter
{
public:
    /** Starts the background thread. */
    RecordingWriter();

    /** Ends any take, then stops the background thread. */
    ~RecordingWriter();

    /** Rate of the next take; 0 (unprepared) means no take can start. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Ends the current take, then starts a new one into the file, replacing it. Stays idle when
        the rate is unknown or the file cannot be written. Message thread. */
    void startRecording (const juce::File& file);

    /** Ends the current take and closes its file; the file is complete when this returns. */
    void stop();

    /** True while a take is being written. Audio thread. */
    bool isRecording() const noexcept { return activeWriter.load() != nullptr; }

    /** Hands a block to the active take; only the first channel is kept. Audio thread; takes the
        recorder's lock, never allocates. A block that does not fit into the FIFO is dropped. */
    void write (const float* const* channels, int numSamples);

    const juce::TimeSliceThread& getBackgroundThread() const noexcept { return backgroundThread; }

private:
    void releaseActiveWriter();

    std::atomic<double> sampleRate { 0.0 };
    juce::TimeSliceThread backgroundThread { "Recording Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    juce::CriticalSection writerLock;
    std::atomic<juce::AudioFormatWriter::ThreadedWriter*> activeWriter { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingWriter)
};
