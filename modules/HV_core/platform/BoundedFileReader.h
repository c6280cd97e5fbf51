#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** Reads a file that comes from outside the program (a settings file, a configuration file of the
        desktop) whole into memory, within bounds.

        Only a regular file is read, a link to one included: opening a FIFO blocks for ever, and a
        device such as /dev/zero never ends. Its size is checked before any of it is read, so a file
        of gigabytes costs no more than a small one; one that grows while it is read is cut at the
        limit and refused all the same.

        @code
        const auto read = hv::BoundedFileReader::read (file, 64 * 1024);
        if (read.outcome == hv::BoundedFileReader::Outcome::read)
            parse (read.bytes);
        else
            log (file.getFullPathName() + " was not read: " + read.reason);
        @endcode
    */
    struct BoundedFileReader
    {
        enum class Outcome
        {
            read,       ///< bytes holds the whole file
            missing,    ///< nothing of that name (or a link to nothing)
            notRegular, ///< a folder, FIFO, socket or device
            tooLarge,   ///< more than the limit
            failed      ///< it could not be opened or read
        };

        struct Result
        {
            Outcome outcome = Outcome::failed;
            juce::MemoryBlock bytes;
            /** Why it was not read, in words for a diagnostic line ("it is a FIFO", "it holds 5 MB,
                more than 4 MB", "Permission denied"); empty when read or missing. */
            juce::String reason;
            /** The type and permission bits stat gives, when the file was found. */
            unsigned int mode = 0;
        };

        static Result read (const juce::File& file, size_t maxBytes);

        /** What a file of that mode is, for a line: "a folder", "a FIFO", "a device", ... */
        static juce::String describeKind (unsigned int mode);
    };
} // namespace hv
