#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** Replaces a file's content as a whole: the bytes go to a hidden temporary file beside it, are
        flushed to the disk and the temporary file is renamed over the target, so a reader sees the
        old content or the new, never part of it. Missing parent folders are created.

        A target that is a symbolic link stays one: the file at the end of its links is the one
        replaced, through a temporary file in that file's folder.

        A failure leaves the target as it was, removes the temporary file and says why in the
        system's own words ("Permission denied", "No space left on device", "Is a directory"), which
        is what a user can act on. Unlike juce::TemporaryFile it does not retry a failed rename. */
    struct AtomicFileWriter
    {
        static juce::Result write (const juce::File& target, const void* data, size_t numBytes);

        /** The text as UTF-8, without a byte-order mark. */
        static juce::Result writeText (const juce::File& target, const juce::String& text);

        /** The system's text for an errno value. */
        static juce::String describeError (int errorNumber);

        /** Tests: while non-zero, every write fails with this errno once its temporary file is open,
            as a full disk fails the write (tests may run as root, which no permission stops). */
        static void failWritesForTests (int errorNumber);
    };
} // namespace hv
