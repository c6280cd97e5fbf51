#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace hv
{
    /** Keeps one running copy of the application per settings folder: per user, and per HOME.

        The first copy takes a lock file in the settings folder (or, when that folder cannot hold one,
        in the user's runtime folder under a name made from the settings folder's path) and listens on
        a local socket beside it. A later copy finds the lock taken, knocks on that socket and ends; the
        knock reaches the first copy's onAnotherStart on the message thread. Nothing lives in a
        machine-wide folder, so another user's or another HOME's copy never stands in the way, and the
        kernel lets go of the lock however the holder ends. A folder, lock file or socket another user
        owns is not trusted (that user could hold the lock or answer in this user's place): the next
        folder is tried, and without one the copy runs unguarded.

        Build it on the message thread, once the message loop exists, and destroy it there. */
    class SingleInstance
    {
    public:
        enum class Role
        {
            first,          ///< this copy holds the lock
            alreadyRunning, ///< another copy holds it
            unguarded       ///< no folder could hold the lock; this copy runs without one
        };

        SingleInstance (const juce::File& settingsFolder, const juce::File& runtimeFolder);
        ~SingleInstance();

        Role getRole() const noexcept { return role; }

        /** What went wrong setting up the lock or the socket, with the system's reason; empty when
            nothing did. */
        const juce::String& getProblem() const noexcept { return problem; }

        /** The lock file taken or found taken; a non-existent File when unguarded. */
        juce::File getLockFile() const;

        /** For a copy that found another running: asks that one to come forward, trying for up to the
            given time while it may still be starting. False, with the reason in getProblem, when it
            could not be reached. */
        bool askRunningCopyToComeForward (int timeoutMs);

        /** The first copy's: called on the message thread when a later start of the same user knocks. */
        std::function<void()> onAnotherStart;

        static constexpr auto lockFileName = "Instance.lock";
        static constexpr auto socketFileName = "Instance.socket";

    private:
        bool tryFolder (const juce::File& folder, const juce::String& lockName, const juce::String& socketName);
        void listen();
        void takeKnocks();
        void closeAll();

        Role role = Role::unguarded;
        juce::String problem;
        juce::File folder;
        juce::String lockName, socketName;
        int folderFd = -1, lockFd = -1, listenFd = -1;

        JUCE_DECLARE_NON_COPYABLE (SingleInstance)
    };
} // namespace hv
