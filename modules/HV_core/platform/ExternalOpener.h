#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** The one way the product hands a web page, a folder or its manual to the desktop.

        Each target is checked first, then `xdg-open` (looked up on PATH) is started with the target as
        its single argument: an argument vector, never a shell, so quotes, `$(...)` or backticks in a
        name are just characters. The argument is always an absolute path or an https address, so it
        can never read as an option. Nothing here ever executes the target itself.

        The launcher is detached (it runs under an intermediate process that exits at once, so the
        system, not the host, becomes its parent); the intermediate is reaped on a short-lived
        background thread. No call blocks on the opened program.

        Each function returns whether `xdg-open` was started. A refused target or a missing `xdg-open`
        writes one line to the log. Message thread. */
    struct ExternalOpener
    {
        /** A well-formed https address with a host name. */
        static bool openUrl (const juce::URL& url);

        /** An absolute path to an existing directory. */
        static bool openFolder (const juce::File& folder);

        /** An absolute path to an existing regular, non-executable file named "*.pdf". */
        static bool openManual (const juce::File& manual);

        /** Why a target would be refused, or an empty string when it is acceptable. These are the
            checks the open functions make before starting anything. */
        static juce::String checkUrl (const juce::URL& url);
        static juce::String checkFolder (const juce::File& folder);
        static juce::String checkManual (const juce::File& manual);

        /** The first executable `xdg-open` on PATH, or a non-existent File when there is none. */
        static juce::File findLauncher();
    };
} // namespace hv
