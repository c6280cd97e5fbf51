#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** The desktop's "user-dirs.dirs": lines such as XDG_DOCUMENTS_DIR="$HOME/Documents" that name the
        user's folders, in the configuration folder.

        The framework reads it again at every question about a user folder, from whatever the name
        leads to: as a FIFO no program gets past its first question, as a link to /dev/zero memory
        fills. Here it is read only when it is a regular file of a sane size, and once for each
        version of it: a file that changes is read again, one that is refused says why in one line.

        Any thread. */
    struct UserDirsFile
    {
        /** More than a hundred times a real one. */
        static constexpr size_t maxBytes = 64 * 1024;

        /** The folder the file names under that key ("XDG_DOCUMENTS_DIR"), "$HOME" expanded, when it
            names an absolute path; a non-existent File otherwise, or when the file is missing or
            refused. */
        static juce::File lookUp (const juce::File& userDirsFile, const juce::String& key);

        /** Forgets what was read, so the next lookUp reads and reports again. */
        static void forgetForTests();
    };
} // namespace hv
