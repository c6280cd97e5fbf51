#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace hv
{
    /** Carries diagnostic lines from the audio thread to juce::Logger.

        post() copies a line into a fixed ring of slots: it takes no lock, allocates nothing and
        never waits; when the ring is full the line is dropped and counted. Any number of threads
        may post. drain() runs on the message thread and writes the queued lines, oldest first and
        with the same text, through juce::Logger::writeToLog.

        Audio code posts to the process-wide log from getInstance(), which a timer drains every
        50 ms on the message thread. Separate instances are for code that drains them itself.
    */
    class AudioThreadLog
    {
    public:
        /** Longer lines are cut to this many bytes (at a character boundary). */
        static constexpr int maximumLineLength = 255;
        static constexpr int defaultCapacity = 256;
        static constexpr int drainIntervalMs = 50;

        /** The capacity is a number of lines, rounded up to a power of two (2 at least). */
        explicit AudioThreadLog (int capacityInLines = defaultCapacity);
        ~AudioThreadLog();

        //==============================================================================
        /** Any thread, real-time safe: queues a copy of a null-terminated UTF-8 line.
            Returns false when the queue was full and the line was dropped.
        */
        bool post (const char* line) noexcept;

        /** Message thread: writes every queued line to juce::Logger in the order posted.
            Returns the number of lines written.
        */
        int drain();

        /** How many lines were dropped because the queue was full, since construction. */
        int getNumDropped() const noexcept { return numDropped.load (std::memory_order_relaxed); }

        int getCapacity() const noexcept { return (int)(mask + 1); }

        //==============================================================================
        /** The process-wide log.

            It is created on the first call and never destroyed, so an audio thread that posts late
            during shutdown still finds it. Call this once on the message thread before audio
            starts (the bypass mixer's constructor does), so that the audio thread never creates it.
            A call on the message thread also starts the drain timer when it isn't running; the
            timer stops and drains what is left when JUCE shuts down.
        */
        static AudioThreadLog& getInstance();

    private:
        struct Slot
        {
            std::atomic<std::size_t> sequence { 0 };
            char text[maximumLineLength + 1] {};
        };

        class DrainTimer;

        // A bounded multi-producer queue: each slot's sequence tells whose turn it is, so writers
        // claim a slot with one compare-and-swap and the reader never waits for a writer.
        std::unique_ptr<Slot[]> slots;
        std::size_t mask = 0;
        alignas (64) std::atomic<std::size_t> writePosition { 0 };
        alignas (64) std::atomic<std::size_t> readPosition { 0 };
        std::atomic<int> numDropped { 0 };

        AudioThreadLog (const AudioThreadLog&) = delete;
        AudioThreadLog& operator= (const AudioThreadLog&) = delete;
    };
} // namespace hv
