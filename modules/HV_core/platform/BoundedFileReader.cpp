/*
 * Checks a path with stat, opens it, repeats the same checks with fstat on the descriptor, then
 * reads up to end of file into a buffer that never exceeds maxBytes + 1 bytes. The second pass is
 * the one that counts, since the name may lead to another file by then. Each early exit builds its
 * Result through the small helpers, so a refused or failed read carries no bytes, even when some
 * were already read.
 */
#include "BoundedFileReader.h"

#include "AtomicFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace hv
{
    namespace
    {
        using Result = BoundedFileReader::Result;
        using Outcome = BoundedFileReader::Outcome;

        Result outcome (Outcome what, const juce::String& reason = {})
        {
            Result result;
            result.outcome = what;
            result.reason = reason;
            return result;
        }

        Result failedWith (int errorNumber)
        {
            return outcome (Outcome::failed, AtomicFileWriter::describeError (errorNumber));
        }

        /** "4 MB", "64 kB", "5.3 MB", "4097 bytes": whole units where the size is one, a tenth of a
            megabyte or gigabyte otherwise. */
        juce::String sizeText (juce::uint64 bytes)
        {
            constexpr juce::uint64 kB = 1024, MB = kB * 1024, GB = MB * 1024;

            // Largest unit first: 65536 is no whole GB or MB but 64 kB exactly, and 1536 kB gives
            // "1.5 MB". 4097 is above 1 kB but not a multiple of it, and kB gets no decimals, so
            // it falls through to the plain byte count.
            for (const auto& [unit, name] :
                 { std::pair { GB, " GB" }, std::pair { MB, " MB" }, std::pair { kB, " kB" } })
            {
                if (bytes < unit)
                    continue;

                if (bytes % unit == 0)
                    return juce::String ((juce::int64) (bytes / unit)) + name;

                if (unit > kB)
                    return juce::String ((double)bytes / (double)unit, 1) + name;
            }

            return juce::String ((juce::int64)bytes) + " bytes";
        }

        Result tooLarge (juce::uint64 size, size_t maxBytes)
        {
            return outcome (Outcome::tooLarge,
                            "it holds " + sizeText (size) + ", more than the " + sizeText (maxBytes)
                                + " this file can be");
        }

        /** The kind test on a stat result; none for a regular file. */
        std::optional<Result> refuseKind (const struct stat& info)
        {
            if (S_ISREG (info.st_mode))
                return std::nullopt;

            auto result = outcome (Outcome::notRegular, "it is " + BoundedFileReader::describeKind (info.st_mode));
            result.mode = info.st_mode;
            return result;
        }
    } // namespace

    juce::String BoundedFileReader::describeKind (unsigned int mode)
    {
        if (S_ISDIR (mode))
            return "a folder";
        if (S_ISFIFO (mode))
            return "a FIFO";
        if (S_ISCHR (mode) || S_ISBLK (mode))
            return "a device";
        if (S_ISSOCK (mode))
            return "a socket";
        if (S_ISLNK (mode))
            return "a symbolic link";
        if (S_ISREG (mode))
            return "a regular file";
        return "not a regular file";
    }

    BoundedFileReader::Result BoundedFileReader::read (const juce::File& file, size_t maxBytes)
    {
        const auto path = file.getFullPathName();
        struct stat info
        {
        };

        // The kind is known before the file is opened: opening some devices does something.
        if (::stat (path.toRawUTF8(), &info) != 0)
            return errno == ENOENT ? outcome (Outcome::missing) : failedWith (errno);

        if (auto refused = refuseKind (info))
            return *refused;

        if ((juce::uint64)info.st_size > maxBytes)
            return tooLarge ((juce::uint64)info.st_size, maxBytes);

        // Not blocking, and checked again on what was opened, in case the name was replaced meanwhile.
        const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

        // ENOENT here means the file went away after the stat above, so it still counts as
        // missing. Other errors, such as EACCES, come back as failed.
        if (fd < 0)
            return errno == ENOENT ? outcome (Outcome::missing) : failedWith (errno);

        // Closes the descriptor on every return below. It is declared after the check on fd, so it
        // never holds a negative one.
        const struct Closer
        {
            int fd;
            ~Closer() { ::close (fd); }
        } closer { fd };

        if (::fstat (fd, &info) != 0)
            return failedWith (errno);

        if (auto refused = refuseKind (info))
            return *refused;

        if ((juce::uint64)info.st_size > maxBytes)
            return tooLarge ((juce::uint64)info.st_size, maxBytes);

        // One byte beyond the limit tells a file that grew since.
        Result result;
        result.mode = info.st_mode;
        result.bytes.setSize ((size_t)info.st_size + 1);
        size_t filled = 0;

        for (;;)
        {
            // A full buffer must grow before the next read: asking for 0 bytes returns 0, which
            // would pass for the end of the file. A file of 100 bytes starts with 101, so the
            // spare byte lets the next read find the end without growing. If byte 101 arrives, the
            // buffer grows to 4298 bytes, or to maxBytes + 1 if that is less.
            if (filled == result.bytes.getSize())
            {
                if (filled > maxBytes)
                    return tooLarge (filled, maxBytes);

                result.bytes.setSize (juce::jmin (maxBytes + 1, filled * 2 + 4096));
            }

            const auto got =
                ::read (fd, static_cast<char*> (result.bytes.getData()) + filled, result.bytes.getSize() - filled);

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                return failedWith (errno);
            }

            if (got == 0)
                break;

            filled += (size_t)got;
        }

        if (filled > maxBytes)
            return tooLarge (filled, maxBytes);

        // Drops the unused tail, so the size of bytes is the file's length; an empty file gives an
        // empty block and still counts as read.
        result.bytes.setSize (filled);
        result.outcome = Outcome::read;
        return result;
    }
} // namespace hv
