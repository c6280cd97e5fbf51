/*
 * Walks the chunks of a RIFF/WAVE file and returns its format fields, the chunk names in file
 * order and the first channel's 16-bit samples as floats. Unreadable files, wrong headers and
 * chunks that run past the end return early, before `valid` and `complete` are set. The format
 * chunk has to precede the data chunk, because the samples are decoded with its values.
 */
#include "ParsedWav.h"

namespace take_files
{
    ParsedWav parseWav (const juce::File& file)
    {
        ParsedWav wav;
        juce::MemoryBlock bytes;
        if (!file.loadFileAsData (bytes) || bytes.getSize() < 12)
            return wav;

        const auto* data = static_cast<const char*> (bytes.getData());
        const auto size = bytes.getSize();
        if (juce::String (data, 4) != "RIFF" || juce::String (data + 8, 4) != "WAVE")
            return wav;
        // The RIFF size leaves out its own eight bytes of name and size.
        const auto riffMatches = (size_t)juce::ByteOrder::littleEndianInt (data + 4) == size - 8;

        bool haveFormat = false, haveData = false, dataEndsTheFile = false;
        for (size_t pos = 12; pos + 8 <= size;)
        {
            const juce::String id (data + pos, 4);
            const auto chunkSize = (size_t)juce::ByteOrder::littleEndianInt (data + pos + 4);
            const auto* body = data + pos + 8;
            if (pos + 8 + chunkSize > size)
                return wav;
            wav.chunkIds.add (id);

            if (id == "fmt ")
            {
                wav.formatTag = juce::ByteOrder::littleEndianShort (body);
                wav.numChannels = juce::ByteOrder::littleEndianShort (body + 2);
                wav.sampleRate = (int)juce::ByteOrder::littleEndianInt (body + 4);
                wav.bitsPerSample = juce::ByteOrder::littleEndianShort (body + 14);
                haveFormat = true;
            }
            else if (id == "data" && haveFormat && wav.bitsPerSample == 16 && wav.numChannels > 0)
            {
                const auto frameBytes = (size_t)(2 * wav.numChannels);
                // Steps by whole frames and reads only the first sample of each; -32768 becomes
                // -1.0.
                for (size_t f = 0; f + frameBytes <= chunkSize; f += frameBytes)
                    wav.samples.push_back ((float)(juce::int16)juce::ByteOrder::littleEndianShort (body + f)
                                           / 32768.0f);
                haveData = true;
                dataEndsTheFile = pos + 8 + chunkSize + (chunkSize & 1) == size;
            }
            // Chunks are padded to even length: a size of 5 occupies 6 bytes.
            pos += 8 + chunkSize + (chunkSize & 1);
        }
        wav.valid = haveFormat && haveData;
        wav.complete = wav.valid && riffMatches && dataEndsTheFile;
        return wav;
    }
} // namespace take_files
