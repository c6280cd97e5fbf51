#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** A WAV file whose writer never closed it: the program ended during a take. The writer puts its
        header down first with an empty data chunk and fills in the sizes only when it closes, so such
        a file reads as empty although its audio is on disk behind the header.

        Only that exact shape is recognised (a RIFF file whose last chunk is a data chunk of size
        zero), so a complete file, however unusual, is never touched. */
    struct CutShortWav
    {
        /** The whole frames on disk behind the empty data chunk; 0 for any other file. */
        static juce::int64 framesOnDisk (const juce::File& file);

        /** Writes the data and RIFF sizes that cover those frames; false, with the file unchanged,
            when it is no cut-short WAV or cannot be written. */
        static bool mend (const juce::File& file);
    };
} // namespace hv
