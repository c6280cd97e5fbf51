#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Why a custom impulse response was refused, as the processor's error flags tell it, and the
    messages that tell the user. Plain values; knows nothing of the editor or the processor.
*/
struct CustomIrLoadError
{
    /** In the order the flags rank: the user may not read the file, the file did not open, could not
        be read, holds no signal, is too long. */
    enum class Reason
    {
        none,
        noPermission,
        notLoaded,
        unreadable,
        silent,
        tooLong
    };

    /** A file that was stepped over, and why. */
    struct Skipped
    {
        juce::String path;
        Reason reason;
    };

    /** The first raised flag by rank. */
    static Reason
    fromFlags (bool loadFailed, bool readFailed, bool silent, bool tooLong, bool noPermission = false) noexcept;

    /** The message for one refused file: a file that did not open or may not be read is named, a file
        too long is told the limit (in seconds). Empty for Reason::none. */
    static juce::String message (Reason reason, const juce::String& failedPath, double longestSeconds);

    /** The message for files stepped over on the way to another: every one named with its reason, a
        line each under a heading when there are several. Empty when none was skipped. */
    static juce::String skippedMessage (const std::vector<Skipped>& skipped, double longestSeconds);

    /** The message for a listed file that is no longer there: its full path, to look for it by. */
    static juce::String notFoundMessage (const juce::String& path);

private:
    static juce::String reasonText (Reason reason, double longestSeconds);
};
