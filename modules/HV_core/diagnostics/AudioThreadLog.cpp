#include "AudioThreadLog.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstring>

namespace hv
{
    /** Drains the process-wide log on the message thread. JUCE deletes it at shutdown, before the
        message manager goes, and a later getInstance() on the message thread makes a new one. */
    class AudioThreadLog::DrainTimer final : private juce::Timer, public juce::DeletedAtShutdown
    {
    public:
        static void ensureRunning (AudioThreadLog& log)
        {
            if (current == nullptr)
                current = new DrainTimer (log);
        }

        ~DrainTimer() override
        {
            stopTimer();
            log.drain();
            current = nullptr;
        }

    private:
        explicit DrainTimer (AudioThreadLog& logToDrain)
            : log (logToDrain)
        {
            startTimer (drainIntervalMs);
        }

        void timerCallback() override { log.drain(); }

        AudioThreadLog& log;

        // Touched on the message thread only.
        static inline DrainTimer* current = nullptr;
    };

    //==============================================================================
    AudioThreadLog::AudioThreadLog (int capacityInLines)
    {
        // Two slots at least: with one, a full slot and a free one would look the same.
        const auto capacity = (std::size_t)juce::nextPowerOfTwo (juce::jmax (2, capacityInLines));
        slots.reset (new Slot[capacity]);
        mask = capacity - 1;

        for (std::size_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    AudioThreadLog::~AudioThreadLog() = default;

    bool AudioThreadLog::post (const char* line) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);
        Slot* slot = nullptr;

        for (;;)
        {
            slot = &slots[position & mask];
            const auto sequence = slot->sequence.load (std::memory_order_acquire);
            const auto turn = (std::intptr_t)sequence - (std::intptr_t)position;

            if (turn == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (turn < 0)
            {
                // The slot still holds a line from one lap ago: the queue is full.
                numDropped.fetch_add (1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }

        std::size_t length = line != nullptr ? ::strnlen (line, maximumLineLength + 1) : 0;

        if (length > (std::size_t)maximumLineLength)
        {
            length = maximumLineLength;

            // Don't leave half a UTF-8 sequence at the cut.
            while (length > 0 && (((unsigned char)line[length]) & 0xc0) == 0x80)
                --length;
        }

        if (length > 0)
            std::memcpy (slot->text, line, length);

        slot->text[length] = 0;
        slot->sequence.store (position + 1, std::memory_order_release);
        return true;
    }

    int AudioThreadLog::drain()
    {
        int numWritten = 0;
        char line[maximumLineLength + 1];

        for (;;)
        {
            auto position = readPosition.load (std::memory_order_relaxed);
            auto& slot = slots[position & mask];
            const auto sequence = slot.sequence.load (std::memory_order_acquire);
            const auto turn = (std::intptr_t)sequence - (std::intptr_t) (position + 1);

            if (turn < 0)
                break; // empty, or the next writer hasn't finished its copy yet

            if (turn > 0 || !readPosition.compare_exchange_strong (position, position + 1, std::memory_order_relaxed))
                continue;

            std::memcpy (line, slot.text, sizeof (line));
            slot.sequence.store (position + mask + 1, std::memory_order_release);

            juce::Logger::writeToLog (juce::String::fromUTF8 (line));
            ++numWritten;
        }

        return numWritten;
    }

    AudioThreadLog& AudioThreadLog::getInstance()
    {
        // Leaked on purpose: it must outlive every audio thread, including those of a host that
        // tears down static objects before stopping its devices.
        static auto* const instance = new AudioThreadLog();

        if (juce::MessageManager::existsAndIsCurrentThread())
            DrainTimer::ensureRunning (*instance);

        return *instance;
    }
} // namespace hv
