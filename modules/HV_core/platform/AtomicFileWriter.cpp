#include "AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hv
{
    namespace
    {
        std::atomic<int> injectedWriteError { 0 };

        juce::Result failWith (int errorNumber)
        {
            return juce::Result::fail (AtomicFileWriter::describeError (errorNumber));
        }

        /** Writes everything, through short writes and interruptions; 0 or the errno. */
        int writeAll (int fd, const char* data, size_t numBytes)
        {
            while (numBytes > 0)
            {
                const auto written = ::write (fd, data, numBytes);

                if (written < 0)
                {
                    if (errno == EINTR)
                        continue;

                    return errno;
                }

                data += written;
                numBytes -= (size_t)written;
            }

            return 0;
        }

        // As many links in a row as the system itself follows before it gives up.
        constexpr int maxLinksFollowed = 40;

        /** Where a chain of symbolic links from the path ends: the path itself when it is no link. A
            link's relative target is taken from the link's own folder. 0, or the errno (ELOOP for a
            chain that does not end). */
        int followLinks (const juce::File& path, juce::File& end)
        {
            end = path;

            for (int hops = 0; hops < maxLinksFollowed; ++hops)
            {
                const auto name = end.getFullPathName().toStdString();
                struct stat info
                {
                };

                if (::lstat (name.c_str(), &info) != 0)
                    return errno == ENOENT ? 0 : errno; // a link to a file not made yet

                if (!S_ISLNK (info.st_mode))
                    return 0;

                std::error_code error;
                const auto target = std::filesystem::read_symlink (name, error);
                if (error)
                    return error.value();

                end = end.getParentDirectory().getChildFile (juce::String (target.string()));
            }

            return ELOOP;
        }

        /** Opens a new hidden file beside the target (umask applies to its mode, as to any new file). */
        int openTemporary (const juce::File& target, std::string& path)
        {
            juce::Random random;

            for (int attempt = 0; attempt < 100; ++attempt)
            {
                path = target
                           .getSiblingFile ("." + target.getFileName() + ".tmp-"
                                            + juce::String::toHexString (random.nextInt()))
                           .getFullPathName()
                           .toStdString();

                const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

                if (fd >= 0 || errno != EEXIST)
                    return fd;
            }

            return -1;
        }
    } // namespace

    juce::String AtomicFileWriter::describeError (int errorNumber)
    {
        return std::generic_category().message (errorNumber);
    }

    void AtomicFileWriter::failWritesForTests (int errorNumber)
    {
        injectedWriteError = errorNumber;
    }

    juce::Result AtomicFileWriter::writeText (const juce::File& target, const juce::String& text)
    {
        return write (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::Result AtomicFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
    {
        std::error_code folderError;
        std::filesystem::create_directories (target.getParentDirectory().getFullPathName().toStdString(), folderError);

        if (folderError)
            return juce::Result::fail (folderError.message());

        // A file kept as a link (a dotfile manager's) stays a link: the file it leads to is replaced,
        // from beside that file, so the rename stays within one file system.
        juce::File destination;
        if (const auto linkError = followLinks (target, destination); linkError != 0)
            return failWith (linkError);

        std::string tempPath;
        const auto fd = openTemporary (destination, tempPath);

        if (fd < 0)
            return failWith (errno);

        auto error = injectedWriteError.load();

        if (error == 0)
            error = writeAll (fd, static_cast<const char*> (data), numBytes);

        if (error == 0 && ::fsync (fd) != 0)
            error = errno;

        // close reports what a delayed write (on NFS, say) found.
        if (::close (fd) != 0 && error == 0)
            error = errno;

        if (error == 0 && ::rename (tempPath.c_str(), destination.getFullPathName().toRawUTF8()) != 0)
            error = errno;

        if (error == 0)
            return juce::Result::ok();

        ::unlink (tempPath.c_str());
        return failWith (error);
    }
} // namespace hv
