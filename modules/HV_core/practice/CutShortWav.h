#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** A WAV file whose header does not cover the audio on disk. Either its writer never closed it
        (the program ended during a take: the writer puts its header down first with an empty data
        chunk and fills in the sizes only when it closes, so such a file reads as empty although its
        audio is on disk behind the header), or the disk refused part of what the writer was given
        (it filled up), and the header claims more than the file holds.

        Only those shapes are recognised (a RIFF file whose last chunk is a data chunk of size zero,
        or one longer than the rest of the file), so a complete file, however unusual, is never
        touched. */
    struct CutShortWav
    {
        /** True for a file of either shape. */
        static bool isCutShort (const juce::File& file);

        /** The whole frames on disk behind the data chunk of such a file; 0 for any other file. */
        static juce::int64 framesOnDisk (const juce::File& file);

        /** Writes the data and RIFF sizes that cover those frames; false, with the file unchanged,
            when it is no cut-short WAV or cannot be written. */
        static bool mend (const juce::File& file);
    };
} // namespace hv
