#pragma once

#include <juce_core/juce_core.h>

#include <functional>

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

        Each function returns whether `xdg-open` was started. A refused target, a missing `xdg-open` or
        one that ends with a failure writes one line to the log. Given an onFailure, the caller also
        hears why, in words for the user: at once when nothing was started, or on the message thread
        when `xdg-open` ends with a failing status (its status is watched through a pipe from the
        process that waits for it, so the host still never becomes the launcher's parent). Message
        thread. */
    struct ExternalOpener
    {
        /** Why the target was not opened, e.g. "xdg-open found no program to open it (exit status 3)". */
        using OnFailure = std::function<void (const juce::String& reason)>;

        /** A well-formed https address with a host name. */
        static bool openUrl (const juce::URL& url, OnFailure onFailure = nullptr);

        /** An absolute path to an existing directory. */
        static bool openFolder (const juce::File& folder, OnFailure onFailure = nullptr);

        /** An absolute path to an existing regular, non-executable file named "*.pdf". */
        static bool openManual (const juce::File& manual, OnFailure onFailure = nullptr);

        /** The reason given for a wait status of `xdg-open` that is a failure, or an empty string
            for a success. Its exit statuses: 1 a bad command line, 2 the target not found, 3 no
            program for it, 4 that program failed. */
        static juce::String describeLauncherStatus (int waitStatus);

        /** Why a target would be refused, or an empty string when it is acceptable. These are the
            checks the open functions make before starting anything. */
        static juce::String checkUrl (const juce::URL& url);
        static juce::String checkFolder (const juce::File& folder);
        static juce::String checkManual (const juce::File& manual);

        /** The first executable `xdg-open` on PATH, or a non-existent File when there is none. */
        static juce::File findLauncher();
    };
} // namespace hv
