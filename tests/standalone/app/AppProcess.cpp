/*
 * Starts a program with fork and execve, its output going to a log file, and follows it until it
 * ends. The constructor prepares the environment and launches; after that the state lives in pid,
 * reaped and status, which isRunning brings up to date. Signalling, waiting and destruction all go
 * through isRunning, so a process id already collected, which the system may hand out again, is
 * not signalled.
 */
#include "AppProcess.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace app_test
{
    AppProcess::AppProcess (const juce::File& executable,
                            const juce::StringPairArray& environment,
                            const juce::File& log,
                            juce::int64 fileSizeLimit)
    {
        // Everything the child needs is built before fork: after it, only exec-safe calls.
        std::vector<std::string> entries;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            const auto name = entry.upToFirstOccurrenceOf ("=", false, false);
            if (!environment.containsKey (name) && name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME")
                entries.push_back (entry.toStdString());
        }
        // An empty value removes a variable: the loop above has already dropped the inherited one,
        // and nothing is added here.
        for (const auto& key : environment.getAllKeys())
            if (environment[key].isNotEmpty())
                entries.push_back ((key + "=" + environment[key]).toStdString());

        std::vector<char*> envp;
        // These point into the strings of entries, which must not grow or change from here to
        // execve.
        for (auto& e : entries)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        const auto path = executable.getFullPathName().toStdString();
        const auto logPath = log.getFullPathName().toStdString();
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };

        // If fork fails, pid is -1: isRunning then says false and waitForExit gives -1.
        pid = fork();
        if (pid == 0)
        {
            const auto fd = open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                dup2 (fd, STDOUT_FILENO);
                dup2 (fd, STDERR_FILENO);
                close (fd);
            }

            // An ignored signal stays ignored across execve, unlike a handled one, so this is
            // reset by hand.
            signal (SIGHUP, SIG_DFL);
            if (fileSizeLimit > 0)
            {
                // Ignored, the signal that would end the program lets the write fail instead.
                signal (SIGXFSZ, SIG_IGN);
                const rlimit limit { (rlim_t)fileSizeLimit, (rlim_t)fileSizeLimit };
                setrlimit (RLIMIT_FSIZE, &limit);
            }
            execve (path.c_str(), argv, envp.data());
            // Reached only when execve failed. Unlike exit, this runs none of the test run's exit
            // handlers in the copy; waitForExit then gives 127.
            _exit (127);
        }
    }

    AppProcess::~AppProcess()
    {
        if (pid > 0 && isRunning())
        {
            kill (pid, SIGKILL);
            waitForExit (10000);
        }
    }

    bool AppProcess::isRunning()
    {
        if (pid <= 0 || reaped)
            return false;

        // Gives 0 while the child runs and its pid once it has ended, which also fills status.
        // That answer comes once, so reaped remembers it.
        const auto result = waitpid (pid, &status, WNOHANG);
        if (result == pid)
            reaped = true;
        return !reaped;
    }

    bool AppProcess::sendSignal (int signalNumber)
    {
        return isRunning() && kill (pid, signalNumber) == 0;
    }

    int AppProcess::waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (isRunning() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (20);

        // After a timeout a later call can still collect the exit code.
        if (!reaped || !WIFEXITED (status))
            return -1;
        return WEXITSTATUS (status);
    }
} // namespace app_test
