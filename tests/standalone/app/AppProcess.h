#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace app_test
{
    /** The built standalone application (or another program), started as a child process with an
        environment of the test's choosing (its own HOME, the dummy audio device); a variable given
        an empty value is left out. It starts as from a terminal: SIGHUP does what the program makes
        of it, whatever the test run ignores. Killed on destruction if it still runs; only this
        process is ever signalled. */
    class AppProcess
    {
    public:
        /** A fileSizeLimit above 0 makes every file the program writes stop taking data at that size,
            as a full disk would ("File too large" in place of "No space left on device"). */
        AppProcess (const juce::File& executable,
                    const juce::StringPairArray& environment,
                    const juce::File& log,
                    juce::int64 fileSizeLimit = 0);
        ~AppProcess();

        bool isRunning();
        bool sendSignal (int signalNumber);

        /** Waits for the process to end; its exit code, or -1 when it did not end in time or was
            ended by a signal. */
        int waitForExit (int timeoutMs);

        pid_t getPid() const noexcept { return pid; }

    private:
        pid_t pid = -1;
        bool reaped = false;
        int status = 0;
    };
} // namespace app_test
