/*
 * Runs a jackd of its own for a test, with the dummy driver and a name unique to the process.
 * Constructing the object points JACK_DEFAULT_SERVER at that name; start() then spawns the daemon
 * and waits until its playback port is listed. serverPid is the shared state: it is negative
 * whenever no child is left to signal or reap, and isRunning() brings it up to date. Destruction
 * ends the clients before the server and then removes leftover semaphores.
 */
#include "PrivateJackServer.h"

#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. start() hands it to the spawned daemon.
extern char** environ;

namespace testing_support
{
    // An empty string means everything was found; otherwise it names the first thing missing.
    juce::String PrivateJackServer::whyUnavailable()
    {
        for (const auto* program : { "jackd", "jack_lsp", "jack_connect", "jack_metro" })
        {
            juce::ChildProcess which;
            juce::StringArray command ("sh", "-c");
            // The shell's command -v prints nothing for an unknown program, so empty output is the
            // sign that it is absent.
            command.add (juce::String ("command -v ") + program);
            if (!which.start (command) || which.readAllProcessOutput().trim().isEmpty())
                return juce::String ("no ") + program + " (Debian's jackd2)";
        }

        // Loaded once and kept: unloading it would drop what the library allocates as it loads,
        // which the leak checker then reports against the tests.
        static const bool hasLibrary = dlopen ("libjack.so.0", RTLD_LAZY) != nullptr;
        return hasLibrary ? juce::String() : juce::String ("no JACK library (libjack.so.0)");
    }

    // The process id keeps test programs running side by side apart, and the suffix separates
    // servers within one of them. No server is started here.
    PrivateJackServer::PrivateJackServer (const juce::String& suffix, int rate, int periodSize)
        : name ("tonedial-test-" + juce::String ((int)::getpid()) + "-" + suffix)
        , sampleRate (rate)
        , period (periodSize)
        , defaultServer ("JACK_DEFAULT_SERVER", name)
    {
    }

    // Copies the old value before setenv, which may invalidate the pointer getenv returned.
    PrivateJackServer::Variable::Variable (const char* nameToSet, const juce::String& value)
        : name (nameToSet)
    {
        if (const auto* old = std::getenv (nameToSet))
            previous = old;
        ::setenv (nameToSet, value.toRawUTF8(), 1);
    }

    // A variable that was unset is removed again, not left behind as an empty one.
    PrivateJackServer::Variable::~Variable()
    {
        if (previous.has_value())
            ::setenv (name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    // SIGKILL gives a server no chance to clean up. If the last one went that way and none has
    // been started since, another is started under the same name, so that stop() can end it with
    // SIGTERM.
    PrivateJackServer::~PrivateJackServer()
    {
        for (auto* client : clients)
            client->kill();

        if (killed && serverPid < 0)
            start();
        stop();

        // Clients that lost the server (ALSA's JACK device among them) leave their semaphores behind.
        for (const auto& semaphore :
             juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack_sem.*_" + name + "_*"))
            semaphore.deleteFile();
    }

    // Any earlier server is stopped first, as the name can serve one at a time. True means the
    // port is there, not merely that the process was spawned.
    bool PrivateJackServer::start()
    {
        stop();

        const juce::StringArray command ("jackd",
                                         "-n",
                                         name,
                                         "--no-realtime",
                                         "-d",
                                         "dummy",
                                         "-r",
                                         juce::String (sampleRate),
                                         "-p",
                                         juce::String (period));
        std::vector<std::string> words;
        for (const auto& word : command)
            words.push_back (word.toStdString());
        // argv points into the strings in words, so it is filled after words has stopped growing;
        // a reallocation would leave the pointers dangling. The list must end in a null pointer.
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);

        // Its output is thrown away: on a busy machine it reports every late period, and a pipe nobody
        // reads would fill and stop it.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const auto spawned = posix_spawnp (&serverPid, "jackd", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        if (spawned != 0)
        {
            // A failed spawn leaves the pid unspecified, and a stray value could later be
            // signalled.
            serverPid = -1;
            return false;
        }

        return waitForPort ("system:playback_1");
    }

    // waitpid returns 0 while the child runs. Otherwise the child has been reaped, and the pid is
    // forgotten because the system may give it to another process.
    bool PrivateJackServer::isRunning()
    {
        if (serverPid < 0)
            return false;
        int status = 0;
        if (waitpid (serverPid, &status, WNOHANG) == 0)
            return true;
        serverPid = -1;
        return false;
    }

    void PrivateJackServer::stop()
    {
        if (!isRunning())
            return;
        ::kill (serverPid, SIGTERM);
        // Allows 20 seconds for an orderly exit, polling through isRunning() so that the child is
        // reaped, then resorts to SIGKILL.
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (isRunning() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (20);
        if (isRunning())
            kill();
        killed = false;
    }

    void PrivateJackServer::kill()
    {
        if (!isRunning())
            return;
        ::kill (serverPid, SIGKILL);
        int status = 0;
        // Waits without WNOHANG, so the process is gone by the time this returns.
        waitpid (serverPid, &status, 0);
        serverPid = -1;
        killed = true;
    }

    // An empty optional means the tool did not start, finish in time or exit with 0; an empty
    // string is a success that printed nothing.
    std::optional<juce::String> PrivateJackServer::runTool (const juce::StringArray& command, int timeoutMs)
    {
        juce::ChildProcess tool;
        if (!tool.start (command, juce::ChildProcess::wantStdOut))
            return std::nullopt;
        // Read before waiting, since a tool blocked on a full pipe would not exit.
        const auto output = tool.readAllProcessOutput();
        if (!tool.waitForProcessToFinish (timeoutMs) || tool.getExitCode() != 0)
            return std::nullopt;
        return output;
    }

    bool PrivateJackServer::startClient (const juce::StringArray& command)
    {
        auto client = std::make_unique<juce::ChildProcess>();
        // With no stream flags the client's output is not captured, so no unread pipe can fill and
        // stall it.
        if (!client->start (command, 0))
            return false;
        clients.add (client.release());
        return true;
    }

    // Looks at least once, even with a timeout of 0. It gives up early if the server has died, and
    // the port must match a whole line of the listing.
    bool PrivateJackServer::waitForPort (const juce::String& port, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        do
        {
            if (!isRunning())
                return false;
            // jack_lsp is given no server name; it finds this one through JACK_DEFAULT_SERVER. A
            // failed run counts as an empty list and is tried again.
            if (juce::StringArray::fromLines (runTool ({ "jack_lsp" }).value_or ("")).contains (port))
                return true;
            juce::Thread::sleep (100);
        } while (juce::Time::getMillisecondCounter() < end);
        return false;
    }
} // namespace testing_support
