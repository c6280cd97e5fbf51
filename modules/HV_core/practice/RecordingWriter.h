#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

/** Writes takes of the processed output to a mono 16-bit WAV file. The audio thread copies the
    first channel of each block into a FIFO of two seconds; the "Recording Thread" drains it to disk.

    The audio thread takes no lock: it reaches the current take through an atomic pointer, and a take
    is destroyed only after the audio thread has been seen outside write(). Samples that do not fit
    into the FIFO are counted, never silently dropped. When the disk refuses the file (it is full, the
    file or its folder was removed), the take stops recording at once (isRecording() turns false) and
    keeps what reached the disk; stop() then closes it and getWriteFailure() says why. */
class RecordingWriter
{
public:
    /** Starts the background thread. */
    RecordingWriter();

    /** Ends any take, then stops the background thread. */
    ~RecordingWriter();

    /** Rate of the next take; 0 (unprepared) means no take can start. A rate other than the running
        take's ends that take here, as stop() would, so a file never mixes rates; see
        takeEndedByRateChange(). Called where the processor is prepared, never from the audio callback. */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Ends the current take, then starts a new one into the file, replacing it. Returns false and
        writes one diagnostic line when no take started: the rate is unknown, or the file cannot be
        created. Message thread. */
    bool startRecording (const juce::File& file);

    /** Why the last start failed, for the user; empty after a start that worked. */
    juce::String getStartFailureReason() const { return startFailureReason; }

    /** Ends the current take and closes its file; the file is complete when this returns. A take
        that lost audio writes one diagnostic line. Nothing happens while idle. Message thread. */
    void stop();

    /** True while a take is being written. Audio thread. */
    bool isRecording() const noexcept { return activeTake.load() != nullptr; }

    /** True from a start until stop(), also once the disk refused the take: it waits to be closed.
        Message thread. */
    bool hasTake() const noexcept { return take != nullptr; }

    /** Why the last take stopped recording before stop(): the system's reason its file could not be
        written ("No space left on device"); empty when it did not. Read it after stop(). */
    juce::String getWriteFailure() const { return writeFailure; }

    /** Hands a block to the active take; only the first channel is kept. Audio thread: no lock, no
        allocation. What does not fit into the FIFO is counted as lost. */
    void write (const float* const* channels, int numSamples) noexcept;

    /** True once after a rate change ended a take (until the next start): the exchange clears it. */
    bool takeEndedByRateChange() noexcept { return rateChangeEndedTake.exchange (false); }

    /** The audio device stopped by itself: a running take ends here, as stop() would, keeping what
        it holds (see takeEndedByDeviceStop()), and no take starts until the processor is prepared
        again (setSampleRate). Message thread. */
    void deviceStopped();

    /** True once after the device's stop ended a take (until the next start). */
    bool takeEndedByDeviceStop() noexcept { return deviceStopEndedTake.exchange (false); }

    /** Samples of the current or last take that reached its FIFO so far. */
    juce::int64 getRecordedSamples() const noexcept { return recordedSamples.load(); }

    /** Samples of the current or last take that the FIFO had no room for. Read it after stop(). */
    juce::int64 getLostSamples() const noexcept { return lostSamples.load(); }

    /** Rate of the current or last take (0 before the first). */
    double getTakeSampleRate() const noexcept { return takeSampleRate; }

    /** The frames of audio the file at a take's name holds, for the line said after a take stopped
        by a failure: read as any outside file is, since the disk may hold less than was written and
        another file may have taken the name meanwhile. 0 when the name holds no WAV file. */
    static juce::int64 framesKept (const juce::File& takeFile);

    const juce::TimeSliceThread& getBackgroundThread() const noexcept { return backgroundThread; }

    /** Test hook: while held, the background thread writes nothing, so the FIFO fills up as it would
        behind a stalled disk. stop() still writes out what the FIFO holds. */
    void holdBackgroundWritesForTests (bool shouldHold) noexcept { holdBackgroundWrites.store (shouldHold); }

private:
    class Take;

    /** Detaches the take from the audio thread; call it holding writerLock. */
    std::unique_ptr<Take> detachTake();
    /** Closes a detached take once the audio thread can no longer reach it. */
    void finishTake (std::unique_ptr<Take> ended);
    void releaseTake();
    /** The background thread's word that the take's file refused its audio. */
    void takeStoppedByFailure (Take& failed) noexcept;

    std::atomic<double> sampleRate { 0.0 };
    juce::TimeSliceThread backgroundThread { "Recording Thread" };
    std::unique_ptr<Take> take;
    // Serialises start and stop; the audio thread never takes it.
    juce::CriticalSection writerLock;
    std::atomic<Take*> activeTake { nullptr };
    // How many calls of write() are running; a take is destroyed only once this was seen at 0 after
    // activeTake was cleared.
    std::atomic<int> writersInside { 0 };
    std::atomic<juce::int64> lostSamples { 0 };
    std::atomic<juce::int64> recordedSamples { 0 };
    std::atomic<bool> holdBackgroundWrites { false };
    std::atomic<bool> rateChangeEndedTake { false };
    std::atomic<bool> deviceStopEndedTake { false };
    double takeSampleRate = 0.0;
    juce::String startFailureReason;
    juce::String writeFailure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingWriter)
};
