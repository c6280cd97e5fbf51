#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace testing_support
{
    /** A JACK server of the test's own: jackd's dummy back end, no real-time priority, named after the
        process and a suffix so that tests running side by side never meet. While the object lives,
        JACK clients of this process and of the programs it starts reach this server
        (JACK_DEFAULT_SERVER). The server is killed when the object goes. */
    class PrivateJackServer
    {
    public:
        /** Why no JACK server can run here (no jackd, no JACK library), or empty. */
        static juce::String whyUnavailable();

        explicit PrivateJackServer (const juce::String& suffix, int sampleRate = 48000, int period = 256);
        ~PrivateJackServer();

        /** Starts the server and waits until its system ports are listed; false when it did not come up. */
        bool start();

        bool isRunning();

        /** Stops the server as its user would (SIGTERM) and waits for it to be gone. */
        void stop();

        /** Kills the server, as a crash or kill -9 would end it, and waits for it to be gone. A killed
            server leaves its entry in JACK's machine-wide registry of servers, which has room for eight,
            until a server of the same name starts again: the destructor starts one and stops it, unless
            the test did. */
        void kill();

        /** Runs a JACK tool against the server and waits for it; its output, or nothing when it failed. */
        std::optional<juce::String> runTool (const juce::StringArray& command, int timeoutMs = 20000);

        /** Starts a JACK client program that runs until the server goes or this object does. */
        bool startClient (const juce::StringArray& command);

        /** Waits until the server lists this port; false when it did not appear in time. */
        bool waitForPort (const juce::String& port, int timeoutMs = 20000);

        const juce::String name;

    private:
        const int sampleRate, period;
        bool killed = false;
        pid_t serverPid = -1;
        /** Sets one environment variable for its lifetime, then puts back what was there. */
        struct Variable
        {
            Variable (const char* name, const juce::String& value);
            ~Variable();
            const std::string name;
            std::optional<std::string> previous;
        };

        const Variable defaultServer;
        // No client of the test starts a server of its own (with the machine's devices) by accident.
        const Variable noAutostart { "JACK_NO_START_SERVER", "1" };
        juce::OwnedArray<juce::ChildProcess> clients;
    };
} // namespace testing_support
