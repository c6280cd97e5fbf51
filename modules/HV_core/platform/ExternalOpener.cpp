#include "ExternalOpener.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

        /** Starts the launcher with one argument, detached: an intermediate child starts it and exits at
            once, so the launcher is adopted by the system and never becomes the host's zombie. Only the
            intermediate is waited for, on a thread of its own; it lives for the length of one fork. */
        bool launchDetached (const juce::File& launcher, const juce::String& argument)
        {
            // Everything the children touch is prepared here: between fork and exec only
            // async-signal-safe calls are allowed.
            const std::string program = launcher.getFullPathName().toStdString();
            const std::string target = argument.toStdString();
            char* const argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (target.c_str()), nullptr };
            const auto openMax = ::sysconf (_SC_OPEN_MAX);
            const auto lastDescriptor = (int)std::clamp (openMax > 0 ? openMax : 1024L, 3L, 65536L);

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
                const auto launcherProcess = ::fork();

                if (launcherProcess == 0)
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

                    const auto devNull = ::open ("/dev/null", O_RDONLY);

                    if (devNull >= 0)
                    {
                        ::dup2 (devNull, STDIN_FILENO);

                        if (devNull != STDIN_FILENO)
                            ::close (devNull);
                    }

                    // The host's own files (audio devices, sockets, project files) must not stay open
                    // in a browser or viewer that outlives it.
#if defined(SYS_close_range)
                    if (::syscall (SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
                        for (int descriptor = 3; descriptor < lastDescriptor; ++descriptor)
                            ::close (descriptor);

                    ::execve (argv[0], argv, environ);
                    ::_exit (127);
                }

                ::_exit (launcherProcess < 0 ? 1 : 0);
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

        bool open (const juce::String& kind, const juce::String& target, const juce::String& problem)
        {
            if (problem.isNotEmpty())
            {
                juce::Logger::writeToLog ("ExternalOpener: not opening " + kind + " " + forLog (target) + ": "
                                          + problem);
                return false;
            }

            // Every accepted target starts with '/' or "https:"; never let one read as an option.
            if (target.startsWithChar ('-'))
                return false;

            const auto launcher = ExternalOpener::findLauncher();

            if (!launcher.existsAsFile())
            {
                juce::Logger::writeToLog ("ExternalOpener: xdg-open was not found on PATH; cannot open " + kind + " "
                                          + forLog (target));
                return false;
            }

            return launchDetached (launcher, target);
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

    bool ExternalOpener::openUrl (const juce::URL& url)
    {
        return open ("address", url.toString (true), checkUrl (url));
    }

    bool ExternalOpener::openFolder (const juce::File& folder)
    {
        return open ("folder", folder.getFullPathName(), checkFolder (folder));
    }

    bool ExternalOpener::openManual (const juce::File& manual)
    {
        return open ("manual", manual.getFullPathName(), checkManual (manual));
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
