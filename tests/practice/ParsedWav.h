#pragma once

// Reading a WAV file back byte by byte, without the framework's reader. Needs juce_core only, so the
// end-to-end tests, which do not link the product, use it too.
#include <juce_core/juce_core.h>

#include <vector>

namespace take_files
{
    /** A WAV file taken apart chunk by chunk. */
    struct ParsedWav
    {
        bool valid = false;
        // The header's lengths match the file: the RIFF size is the file size less 8, and the data
        // chunk (with its pad byte) ends where the file does.
        bool complete = false;
        int formatTag = 0, numChannels = 0, sampleRate = 0, bitsPerSample = 0;
        juce::StringArray chunkIds;
        std::vector<float> samples; // the first channel, 16-bit samples scaled to -1 .. 1
    };

    ParsedWav parseWav (const juce::File& file);
} // namespace take_files
