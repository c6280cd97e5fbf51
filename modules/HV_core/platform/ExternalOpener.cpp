#include "ExternalOpener.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace hv
{
    namespace
    {
        /** A target as it may appear in a log line: one line, control characters shown as '?'. */
        juce::String forLog (const juce::String& text)
        {
            juce::String shown;

            for (auto character : text)
                shown += character < 0x20 || character == 0x7f ? juce::juce_wchar ('?') : character;

            return shown.quoted();
        }

        bool statPath (const juce::String& path, struct stat& info)
        {
            return ::stat (path.toRawUTF8(), &info) == 0;
        }

        juce::String checkAbsolute (const juce::File& file)
        {
            const auto path = file.getFullPathName();

            if (path.isEmpty())
                return "no path";

            if (!path.startsWithChar ('/'))
                return "not an absolute path";

            return {};
        }

        bool isHexDigit (juce::juce_wchar c)
        {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }

        /** Only the characters an address may hold unescaped, and well-formed escapes. */
        bool hasOnlyAddressCharacters (const juce::String& text)
        {
            static const juce::String allowed ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                               "-._~:/?#[]@!$&'()*+,;=%");

            for (int i = 0; i < text.length(); ++i)
            {
                const auto c = text[i];

                if (!allowed.containsChar (c))
                    return false;

                if (c == '%' && !(isHexDigit (text[i + 1]) && isHexDigit (text[i + 2])))
                    return false;
            }

            return true;
        }

        /** A host name ("example.com", optionally with ":port"); no user part, no bare address forms. */
        bool isPlainHost (const juce::String& authority)
        {
            const auto host = authority.upToFirstOccurrenceOf (":", false, false);
            const auto port = authority.fromFirstOccurrenceOf (":", false, false);

            if (host.isEmpty() || host.startsWithChar ('-') || host.startsWithChar ('.') || host.contains (".."))
                return false;

            if (!host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
                return false;

            if (authority.containsChar (':') && (port.isEmpty() || !port.containsOnly ("0123456789")))
                return false;

            return true;
        }

        /** In a freshly forked child: the default signal handling and an empty signal mask, as a new
            program expects them (the host may ignore SIGCHLD or block signals in its threads). */
        void resetSignals()
        {
            sigset_t none;
            ::sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);

            struct sigaction standard
            {
            };
            standard.sa_handler = SIG_DFL;
            ::sigemptyset (&standard.sa_mask);

            for (auto signalNumber : { SIGCHLD, SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM })
                ::sigaction (signalNumber, &standard, nullptr);
        }

        /** In a freshly forked child: input from /dev/null, and no descriptor from `first` on. The
            host's own files (audio devices, sockets, project files) must not stay open in a browser or
            viewer that outlives it. */
        void detachDescriptors (int first, int lastDescriptor)
        {
            const auto devNull = ::open ("/dev/null", O_RDONLY);

            if (devNull >= 0)
            {
                ::dup2 (devNull, STDIN_FILENO);

                if (devNull != STDIN_FILENO)
                    ::close (devNull);
            }

#if defined(SYS_close_range)
            if (::syscall (SYS_close_range, (unsigned)first, ~0u, 0u) != 0)
#endif
                for (int descriptor = first; descriptor < lastDescriptor; ++descriptor)
                    ::close (descriptor);
        }

        /** Reads the launcher's wait status when its watcher writes it, then reports a failure. */
        void watchStatus (int statusPipe, juce::String target, ExternalOpener::OnFailure onFailure)
        {
            juce::LinuxEventLoop::registerFdCallback (
                statusPipe,
                [target = std::move (target), onFailure = std::move (onFailure)] (int descriptor)
                {
                    int status = 0;
                    ssize_t got = 0;

                    do
                        got = ::read (descriptor, &status, sizeof (status));
                    while (got < 0 && errno == EINTR);

                    juce::LinuxEventLoop::unregisterFdCallback (descriptor);
                    ::close (descriptor);

                    // Without a status (the watcher was killed) there is nothing to tell.
                    if (got != (ssize_t)sizeof (status))
                        return;

                    const auto reason = ExternalOpener::describeLauncherStatus (status);

                    if (reason.isEmpty())
                        return;

                    juce::Logger::writeToLog ("ExternalOpener: " + target + ": " + reason);
                    onFailure (reason);
                },
                POLLIN);
        }

        /** Starts the launcher with one argument, detached: an intermediate child starts it and exits at
            once, so the launcher is adopted by the system and never becomes the host's zombie. Only the
            intermediate is waited for, on a thread of its own; it lives for the length of one fork.
            With a statusPipe (the write end of a pipe), the intermediate starts a watcher instead,
            which starts the launcher, waits for it and writes its wait status into the pipe. */
        bool launchDetached (const juce::File& launcher, const juce::String& argument, int statusPipe)
        {
            // Everything the children touch is prepared here: between fork and exec only
            // async-signal-safe calls are allowed.
            const std::string program = launcher.getFullPathName().toStdString();
            const std::string target = argument.toStdString();
            char* const argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (target.c_str()), nullptr };
            const auto openMax = ::sysconf (_SC_OPEN_MAX);
            const auto lastDescriptor = (int)std::clamp (openMax > 0 ? openMax : 1024L, 3L, 65536L);

            const auto startLauncher = [&]
            {
                const auto launcherProcess = ::fork();

                if (launcherProcess == 0)
                {
                    resetSignals();
                    detachDescriptors (3, lastDescriptor);
                    ::execve (argv[0], argv, environ);
                    ::_exit (127);
                }

                return launcherProcess;
            };

            const auto intermediate = ::fork();

            if (intermediate < 0)
            {
                juce::Logger::writeToLog ("ExternalOpener: could not start xdg-open ("
                                          + juce::String (std::strerror (errno)) + ")");
                return false;
            }

            if (intermediate == 0)
            {
                ::setsid();

                if (statusPipe < 0)
                    ::_exit (startLauncher() < 0 ? 1 : 0);

                const auto watcher = ::fork();

                if (watcher == 0)
                {
                    // The watcher keeps only the pipe, as descriptor 3.
                    resetSignals();
                    if (statusPipe != 3)
                        ::dup2 (statusPipe, 3);
                    detachDescriptors (4, lastDescriptor);

                    int status = 127 << 8; // as if it had ended with 127: it never started
                    const auto launcherProcess = startLauncher();

                    if (launcherProcess > 0)
                        while (::waitpid (launcherProcess, &status, 0) < 0 && errno == EINTR)
                        {
                        }

                    [[maybe_unused]] const auto written = ::write (3, &status, sizeof (status));
                    ::_exit (0);
                }

                ::_exit (watcher < 0 ? 1 : 0);
            }

            const auto reap = [intermediate]
            {
                int status = 0;

                while (::waitpid (intermediate, &status, 0) < 0 && errno == EINTR)
                {
                }
            };

            try
            {
                std::thread (reap).detach();
            }
            catch (const std::system_error&)
            {
                // No thread to spare: the intermediate exits as soon as it has forked, so wait here.
                reap();
            }

            return true;
        }

        bool open (const juce::String& kind,
                   const juce::String& target,
                   const juce::String& problem,
                   const ExternalOpener::OnFailure& onFailure)
        {
            const auto fail = [&] (const juce::String& reason)
            {
                if (onFailure)
                    onFailure (reason);
                return false;
            };

            if (problem.isNotEmpty())
            {
                juce::Logger::writeToLog ("ExternalOpener: not opening " + kind + " " + forLog (target) + ": "
                                          + problem);
                return fail ("it was refused (" + problem + ")");
            }

            // Every accepted target starts with '/' or "https:"; never let one read as an option.
            if (target.startsWithChar ('-'))
                return fail ("it was refused (it reads as an option)");

            const auto launcher = ExternalOpener::findLauncher();

            if (!launcher.existsAsFile())
            {
                juce::Logger::writeToLog ("ExternalOpener: xdg-open was not found on PATH; cannot open " + kind + " "
                                          + forLog (target));
                return fail ("xdg-open was not found");
            }

            if (!onFailure)
                return launchDetached (launcher, target, -1);

            int statusPipe[2] = { -1, -1 };

            if (::pipe2 (statusPipe, O_CLOEXEC) != 0)
            {
                // Still opened; only a failure would go unheard.
                juce::Logger::writeToLog ("ExternalOpener: cannot watch xdg-open ("
                                          + juce::String (std::strerror (errno)) + ")");
                return launchDetached (launcher, target, -1);
            }

            const auto started = launchDetached (launcher, target, statusPipe[1]);
            ::close (statusPipe[1]);

            if (!started)
            {
                ::close (statusPipe[0]);
                return fail ("xdg-open could not be started");
            }

            watchStatus (statusPipe[0], kind + " " + forLog (target), onFailure);
            return true;
        }
    } // namespace

    juce::String ExternalOpener::checkUrl (const juce::URL& url)
    {
        const auto text = url.toString (true);
        const juce::String prefix ("https://");

        if (!text.startsWithIgnoreCase (prefix) || !url.getScheme().equalsIgnoreCase ("https"))
            return "only https addresses are opened";

        if (!hasOnlyAddressCharacters (text))
            return "not a well-formed address";

        const auto rest = text.substring (prefix.length());
        const auto authority =
            rest.substring (0, rest.indexOfAnyOf ("/?#") < 0 ? rest.length() : rest.indexOfAnyOf ("/?#"));

        if (!isPlainHost (authority))
            return "not a well-formed address";

        return {};
    }

    juce::String ExternalOpener::checkFolder (const juce::File& folder)
    {
        if (auto problem = checkAbsolute (folder); problem.isNotEmpty())
            return problem;

        struct stat info
        {
        };

        if (!statPath (folder.getFullPathName(), info) || !S_ISDIR (info.st_mode))
            return "not an existing folder";

        return {};
    }

    juce::String ExternalOpener::checkManual (const juce::File& manual)
    {
        if (auto problem = checkAbsolute (manual); problem.isNotEmpty())
            return problem;

        if (!manual.getFileName().endsWithIgnoreCase (".pdf"))
            return "not a PDF file";

        struct stat info
        {
        };

        if (!statPath (manual.getFullPathName(), info) || !S_ISREG (info.st_mode))
            return "not an existing file";

        if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
            return "an executable file";

        return {};
    }

    bool ExternalOpener::openUrl (const juce::URL& url, OnFailure onFailure)
    {
        return open ("address", url.toString (true), checkUrl (url), onFailure);
    }

    bool ExternalOpener::openFolder (const juce::File& folder, OnFailure onFailure)
    {
        return open ("folder", folder.getFullPathName(), checkFolder (folder), onFailure);
    }

    bool ExternalOpener::openManual (const juce::File& manual, OnFailure onFailure)
    {
        return open ("manual", manual.getFullPathName(), checkManual (manual), onFailure);
    }

    juce::String ExternalOpener::describeLauncherStatus (int waitStatus)
    {
        if (WIFSIGNALED (waitStatus))
            return "xdg-open was stopped by signal " + juce::String (WTERMSIG (waitStatus));

        if (!WIFEXITED (waitStatus))
            return {};

        const auto code = WEXITSTATUS (waitStatus);
        const auto status = " (exit status " + juce::String (code) + ")";

        switch (code)
        {
            case 0:
                return {};
            case 1:
                return "xdg-open did not accept the request" + status;
            case 2:
                return "xdg-open did not find it" + status;
            case 3:
                return "xdg-open found no program to open it" + status;
            case 4:
                return "the program xdg-open chose could not open it" + status;
            default:
                return "xdg-open failed" + status;
        }
    }

    juce::File ExternalOpener::findLauncher()
    {
        const auto* pathVariable = std::getenv ("PATH");
        const auto searchPath = juce::String (pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin");

        for (const auto& directory : juce::StringArray::fromTokens (searchPath, ":", {}))
        {
            // Empty and relative entries would search the working folder: skip them.
            if (!directory.startsWithChar ('/'))
                continue;

            const auto candidate = directory.trimCharactersAtEnd ("/") + "/xdg-open";
            struct stat info
            {
            };

            if (statPath (candidate, info) && S_ISREG (info.st_mode) && ::access (candidate.toRawUTF8(), X_OK) == 0)
                return juce::File (candidate);
        }

        return {};
    }
} // namespace hv
