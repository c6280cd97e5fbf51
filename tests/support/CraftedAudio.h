#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testing_support
{
    /** The image of a PCM WAV file written byte by byte, as a damaged or crafted file holds it: a
        click in the first channel of the first frame, silence after. Floating point at 32 bits, the
        extensible format chunk (naming no speakers) when asked for. */
    juce::MemoryBlock
    craftedWav (int channels, int bitsPerSample, int frames, bool extensible = false, double sampleRate = 48000.0);

    /** The same as an AIFF file at 48 kHz: big-endian PCM, a click in the first channel of the first
        frame. */
    juce::MemoryBlock craftedAiff (int channels, int bitsPerSample, int frames);

    /** A WAV chunk: its type, its length (the body's own unless another is claimed), the body and the
        pad byte an odd body takes. */
    juce::MemoryBlock
    wavChunk (const char* type, const juce::MemoryBlock& body, std::optional<juce::uint32> claimed = std::nullopt);

    /** The body of a WAV format chunk, its block align derived as a writer would. */
    juce::MemoryBlock wavFormatBody (int format, int channels, int rate, int byteRate, int bitsPerSample);

    /** A RIFF WAV file of these chunks, its size covering them. */
    juce::MemoryBlock wavOf (const std::vector<juce::MemoryBlock>& chunks);

    /** An AIFF chunk: its type, a big-endian length (the body's own unless another is claimed), the body. */
    juce::MemoryBlock
    aiffChunk (const char* type, const juce::MemoryBlock& body, std::optional<juce::uint32> claimed = std::nullopt);

    /** The body of an AIFF COMM chunk at 48 kHz, PCM. */
    juce::MemoryBlock aiffCommonBody (int channels, int frames, int bitsPerSample);

    /** An AIFF file of these chunks, its size covering them. */
    juce::MemoryBlock aiffOf (const std::vector<juce::MemoryBlock>& chunks);

    /** Writes the bytes into a file of that name in this process's scratch folder; returns it. */
    juce::File writeScratchFile (const juce::String& name, const juce::MemoryBlock& bytes);

    /** Fails the test process when its scope is not left in time, so that a read which never ends
        fails the suite instead of holding it up: the line names what hung, and the process ends
        there. The bound is generous; what it guards takes milliseconds. */
    class FinishesWithin
    {
    public:
        FinishesWithin (const juce::String& what, int seconds = 120);
        ~FinishesWithin();

    private:
        std::mutex lock;
        std::condition_variable left;
        bool done = false;
        std::thread watchdog;
    };
} // namespace testing_support
