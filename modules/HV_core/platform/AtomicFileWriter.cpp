#include "AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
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

        std::string tempPath;
        const auto fd = openTemporary (target, tempPath);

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

        if (error == 0 && ::rename (tempPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
            error = errno;

        if (error == 0)
            return juce::Result::ok();

        ::unlink (tempPath.c_str());
        return failWith (error);
    }
} // namespace hv
