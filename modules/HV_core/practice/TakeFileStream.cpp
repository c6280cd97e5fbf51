/*
 * Writes a file through a memory buffer and keeps the system's reason for the first write that
 * failed. Bytes collect in the buffer until writeBuffered() hands them to writeAll(), which writes
 * at the descriptor's own offset; a block larger than the buffer goes there directly. The position
 * includes buffered bytes, so it runs ahead of that offset by what is still buffered, and after a
 * refused write it is read back from the descriptor. When the name no longer leads to the open
 * file, writeBackInPlace() copies the content there through a second descriptor.
 */
#include "TakeFileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
    constexpr mode_t fileMode = 0644; // as the framework's own file streams create files

    juce::String reasonFor (int error)
    {
        // The text strerror gives, without its shared buffer.
        return std::generic_category().message (error);
    }
} // namespace

std::unique_ptr<TakeFileStream>
TakeFileStream::create (const juce::File& file, size_t bufferBytes, juce::String& reason)
{
    // O_EXCL makes an existing file an error instead of overwriting it. Reading is needed as well
    // as writing, because writeBackInPlace() reads the content back through this descriptor.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
    if (fd < 0)
    {
        reason = reasonFor (errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. From here the object owns
    // the descriptor and closes it.
    return std::unique_ptr<TakeFileStream> (new TakeFileStream (file, fd, bufferBytes));
}

TakeFileStream::TakeFileStream (const juce::File& fileToUse, int descriptor, size_t bufferBytes)
    : file (fileToUse)
    , fd (descriptor)
    , buffer (juce::jmax<size_t> (1, bufferBytes))
    , bufferSize (juce::jmax<size_t> (1, bufferBytes))
{
}

TakeFileStream::~TakeFileStream()
{
    writeBuffered();
    ::close (fd);
}

void TakeFileStream::fail (int error)
{
    // Only the first reason is kept, so later failures do not hide what stopped the take.
    if (failure.isEmpty())
        failure = reasonFor (error);
}

bool TakeFileStream::writeAll (const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        // The disk may take only part: of 100 bytes it might take 60, and the next round then
        // offers the other 40, which either fit or bring the error that says why.
        const auto written = ::write (fd, data, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A regular file that takes nothing without an error has nowhere to put it.
            fail (written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        numBytes -= (size_t)written;
    }
    return true;
}

bool TakeFileStream::writeBuffered()
{
    if (buffered == 0)
        return true;

    const auto ok = writeAll (buffer.get(), buffered);
    // Emptied even after a failure, so refused bytes are not written again later at another place
    // in the file.
    buffered = 0;
    if (!ok)
    {
        // What the disk refused is gone; the position is where the disk stopped.
        const auto reached = ::lseek (fd, 0, SEEK_CUR);
        if (reached >= 0)
            position = reached;
    }
    return ok;
}

bool TakeFileStream::setPosition (juce::int64 newPosition)
{
    if (newPosition == position)
        return true;

    // Buffered bytes belong at the old offset, so they must go out before the seek. A failure here
    // does not prevent the seek.
    writeBuffered();
    const auto reached = ::lseek (fd, (off_t)newPosition, SEEK_SET);
    if (reached >= 0)
        position = reached;
    return reached == newPosition;
}

bool TakeFileStream::write (const void* data, size_t numBytes)
{
    if (buffered + numBytes <= bufferSize)
    {
        memcpy (buffer.get() + buffered, data, numBytes);
        buffered += numBytes;
        position += (juce::int64)numBytes;
        return true;
    }

    if (!writeBuffered())
        return false;

    // The buffer is empty now, so this call goes no deeper than the copy above. With a buffer of 8
    // holding 6, a write of 4 first sends out the 6, then buffers the 4.
    if (numBytes <= bufferSize)
        return write (data, numBytes);

    if (!writeAll (static_cast<const char*> (data), numBytes))
    {
        const auto reached = ::lseek (fd, 0, SEEK_CUR);
        if (reached >= 0)
            position = reached;
        return false;
    }
    position += (juce::int64)numBytes;
    return true;
}

bool TakeFileStream::isInPlace() const
{
    struct stat written = {};
    struct stat named = {};
    if (::fstat (fd, &written) != 0 || ::stat (file.getFullPathName().toRawUTF8(), &named) != 0)
        return false;
    // An inode number is unique only within its device, so both must match. Another file that took
    // the name fails this test.
    return written.st_nlink > 0 && written.st_dev == named.st_dev && written.st_ino == named.st_ino;
}

TakeFileStream::WriteBack TakeFileStream::writeBackInPlace (juce::String& reason)
{
    writeBuffered();

    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory())
    {
        const auto made = folder.createDirectory();
        if (made.failed() || !folder.isDirectory())
        {
            reason = made.failed() ? made.getErrorMessage() : reasonFor (ENOTDIR);
            return WriteBack::notWritten;
        }
    }

    const auto out = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
    if (out < 0)
    {
        reason = reasonFor (errno);
        return WriteBack::notWritten;
    }

    char chunk[65536];
    off_t offset = 0;
    auto ok = true;
    for (;;)
    {
        // pread takes its own offset and leaves the descriptor's where it was, so position stays
        // valid after the copy.
        const auto n = ::pread (fd, chunk, sizeof (chunk), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            reason = reasonFor (errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;

        for (ssize_t done = 0; done < n;)
        {
            const auto written = ::write (out, chunk + done, (size_t)(n - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                reason = reasonFor (written < 0 ? errno : ENOSPC);
                ok = false;
                break;
            }
            done += written;
        }
        if (!ok)
            break;
        offset += n;
    }

    // A copy the disk cut short stays: its header is mended like that of any take cut short.
    ::close (out);
    return ok ? WriteBack::written : WriteBack::partlyWritten;
}
