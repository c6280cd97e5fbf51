#include "SingleInstance.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hv
{
    namespace
    {
        juce::String reason (int error)
        {
            return std::strerror (error);
        }

        /** The socket's address: its path, or, when that is longer than an address holds (HOMEs can be
            long), the same file reached through the open folder. */
        bool makeAddress (int folderFd, const juce::File& folder, const juce::String& name, sockaddr_un& address)
        {
            address = {};
            address.sun_family = AF_UNIX;

            auto path = folder.getChildFile (name).getFullPathName().toStdString();
            if (path.size() >= sizeof (address.sun_path))
                path = "/proc/self/fd/" + std::to_string (folderFd) + "/" + name.toStdString();
            if (path.size() >= sizeof (address.sun_path))
                return false;

            std::memcpy (address.sun_path, path.data(), path.size());
            return true;
        }

        void addProblem (juce::String& problems, const juce::String& problem)
        {
            problems << (problems.isEmpty() ? "" : "; ") << problem;
        }

        /** Why what the descriptor or name leads to may not be trusted: it belongs to another user, who
            could hold the lock or answer in this user's place; empty when it is this user's. */
        juce::String foreignOwner (const struct stat& info, const juce::File& file)
        {
            if (info.st_uid == ::geteuid())
                return {};

            return file.getFullPathName() + " belongs to another user (uid " + juce::String ((int)info.st_uid)
                   + "); not trusted";
        }
    } // namespace

    SingleInstance::SingleInstance (const juce::File& settingsFolder, const juce::File& runtimeFolder)
    {
        if (tryFolder (settingsFolder, lockFileName, socketFileName))
            return;

        // One name per settings folder, so each HOME still gets its own copy.
        const auto key =
            "Tonedial - Vesper Vovi "
            + juce::String::toHexString (settingsFolder.getFullPathName().hashCode64()).paddedLeft ('0', 16);

        if (runtimeFolder != juce::File() && tryFolder (runtimeFolder, key + ".lock", key + ".socket"))
            return;

        if (runtimeFolder == juce::File())
            addProblem (problem, "no runtime folder (XDG_RUNTIME_DIR is not set)");

        role = Role::unguarded;
    }

    SingleInstance::~SingleInstance()
    {
        closeAll();
    }

    juce::File SingleInstance::getLockFile() const
    {
        return role == Role::unguarded ? juce::File() : folder.getChildFile (lockName);
    }

    bool SingleInstance::tryFolder (const juce::File& candidate, const juce::String& lock, const juce::String& socket)
    {
        const auto made = candidate.createDirectory();
        if (made.failed())
        {
            addProblem (problem, "cannot make " + candidate.getFullPathName() + ": " + made.getErrorMessage());
            return false;
        }

        // Every descriptor closes on exec: a program the application opens (a file browser) must not
        // go on holding the lock after the application has ended.
        folderFd = ::open (candidate.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
        {
            addProblem (problem, "cannot open " + candidate.getFullPathName() + ": " + reason (errno));
            return false;
        }

        // In a folder another user owns (a runtime folder all users share), that user could put a
        // lock of the computed name there first.
        struct stat info
        {
        };
        if (::fstat (folderFd, &info) != 0)
        {
            addProblem (problem, "cannot look at " + candidate.getFullPathName() + ": " + reason (errno));
            closeAll();
            return false;
        }
        if (const auto foreign = foreignOwner (info, candidate); foreign.isNotEmpty())
        {
            addProblem (problem, foreign);
            closeAll();
            return false;
        }

        // flock works on a descriptor opened for reading, so an existing lock file serves in a folder
        // that has since become read-only.
        lockFd = ::openat (folderFd, lock.toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (lockFd < 0)
        {
            addProblem (problem,
                        "cannot open " + candidate.getChildFile (lock).getFullPathName() + ": " + reason (errno));
            closeAll();
            return false;
        }

        // Only this user's own lock file counts: another's, held open, would say a copy runs.
        if (::fstat (lockFd, &info) != 0 || !S_ISREG (info.st_mode))
        {
            addProblem (problem, candidate.getChildFile (lock).getFullPathName() + " is not a regular file");
            closeAll();
            return false;
        }
        if (const auto foreign = foreignOwner (info, candidate.getChildFile (lock)); foreign.isNotEmpty())
        {
            addProblem (problem, foreign);
            closeAll();
            return false;
        }

        folder = candidate;
        lockName = lock;
        socketName = socket;

        if (::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
        {
            role = Role::first;
            listen();
            return true;
        }

        if (errno == EWOULDBLOCK)
        {
            role = Role::alreadyRunning;
            return true;
        }

        addProblem (problem, "cannot lock " + getLockFile().getFullPathName() + ": " + reason (errno));
        closeAll();
        return false;
    }

    void SingleInstance::listen()
    {
        sockaddr_un address;
        if (!makeAddress (folderFd, folder, socketName, address))
        {
            addProblem (problem, "no socket address fits " + folder.getChildFile (socketName).getFullPathName());
            return;
        }

        listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listenFd < 0)
        {
            addProblem (problem, "cannot make a socket: " + reason (errno));
            return;
        }

        // This copy holds the lock, so a socket file there is one a copy that crashed left behind.
        ::unlinkat (folderFd, socketName.toRawUTF8(), 0);

        if (::bind (listenFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
            || ::listen (listenFd, 8) != 0)
        {
            addProblem (problem,
                        "cannot listen at " + folder.getChildFile (socketName).getFullPathName() + ": "
                            + reason (errno));
            ::close (listenFd);
            listenFd = -1;
            return;
        }

        juce::LinuxEventLoop::registerFdCallback (listenFd, [this] (int) { takeKnocks(); });
    }

    void SingleInstance::takeKnocks()
    {
        // The listening socket does not block: take every waiting knock, then stop.
        auto knocked = false;

        for (;;)
        {
            const auto connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
            {
                if (errno == EINTR)
                    continue;
                break;
            }

            // Only the same user may call the window forward.
            ucred peer {};
            socklen_t size = sizeof (peer);
            if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid())
                knocked = true;

            ::close (connection);
        }

        if (knocked && onAnotherStart)
            onAnotherStart();
    }

    bool SingleInstance::askRunningCopyToComeForward (int timeoutMs)
    {
        if (role != Role::alreadyRunning)
            return false;

        sockaddr_un address;
        if (!makeAddress (folderFd, folder, socketName, address))
        {
            problem = "no socket address fits " + folder.getChildFile (socketName).getFullPathName();
            return false;
        }

        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);

        for (;;)
        {
            // Knocks go only to this user's socket: what another user put there is not the running copy.
            struct stat info
            {
            };
            if (::fstatat (folderFd, socketName.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            {
                if (const auto foreign = foreignOwner (info, folder.getChildFile (socketName)); foreign.isNotEmpty())
                {
                    problem = foreign;
                    return false;
                }
            }

            // Not blocking: a copy too busy to take knocks must not hold this one up.
            const auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
            {
                problem = "cannot make a socket: " + reason (errno);
                return false;
            }

            const auto connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
            const auto error = errno;
            ::close (fd);

            if (connected)
                return true;

            // The holder may have taken the lock and not yet be listening.
            if (juce::Time::getMillisecondCounter() >= end)
            {
                problem = "no answer at " + folder.getChildFile (socketName).getFullPathName() + ": " + reason (error);
                return false;
            }

            juce::Thread::sleep (50);
        }
    }

    void SingleInstance::closeAll()
    {
        if (listenFd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (listenFd);
            ::close (listenFd);
            listenFd = -1;
            // Before the lock goes, so it never removes the socket of a copy started after.
            ::unlinkat (folderFd, socketName.toRawUTF8(), 0);
        }

        if (lockFd >= 0)
        {
            ::close (lockFd);
            lockFd = -1;
        }

        if (folderFd >= 0)
        {
            ::close (folderFd);
            folderFd = -1;
        }
    }
} // namespace hv
