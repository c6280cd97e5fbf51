#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
    /** A stream over bytes in memory that counts what its reader costs: the bytes it reads and the
        calls it makes. A reader that reads the file again and again, or a few bytes a call, shows it
        here whatever the machine's speed. */
    class CountingInputStream : public juce::InputStream
    {
    public:
        explicit CountingInputStream (const juce::MemoryBlock& bytes)
            : source (bytes, false)
        {
        }

        juce::int64 getTotalLength() override { return source.getTotalLength(); }
        bool isExhausted() override { return source.isExhausted(); }
        juce::int64 getPosition() override { return source.getPosition(); }

        bool setPosition (juce::int64 position) override
        {
            ++calls;
            return source.setPosition (position);
        }

        int read (void* dest, int bytes) override
        {
            ++calls;
            const auto got = source.read (dest, bytes);
            bytesRead += juce::jmax (0, got);
            return got;
        }

        juce::int64 bytesRead = 0, calls = 0;

    private:
        juce::MemoryInputStream source;
    };
} // namespace testing_support
