#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The file a take is written to, as the stream under its WAV writer. Where the framework's file
    stream only answers that a write failed (and, when the disk took part of it, not even why), this
    one keeps the system's reason ("No space left on device"): a write the disk takes in part is
    carried on until the disk refuses the rest. It also tells when its name no longer leads to it
    (the file or its folder was removed while the take ran, which the system lets a writer go on
    writing into unseen), and can then write what it holds at that name again.

    Buffered. One thread at a time. */
class TakeFileStream : public juce::OutputStream
{
public:
    /** Creates the file, which must not exist yet; null, and the system's reason, when it cannot be
        created. */
    static std::unique_ptr<TakeFileStream> create (const juce::File& file, size_t bufferBytes, juce::String& reason);

    /** Writes what is buffered and closes the file. */
    ~TakeFileStream() override;

    /** Writes what is buffered; false when the disk refused it. */
    bool writeBuffered();

    void flush() override { writeBuffered(); }
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

    /** True once a write failed; getFailure() says why. Later writes are still tried, so a header
        rewritten in place after the disk filled still lands. */
    bool hasFailed() const noexcept { return failure.isNotEmpty(); }
    juce::String getFailure() const { return failure; }

    /** Whether the file's name still leads to this file. */
    bool isInPlace() const;

    enum class WriteBack
    {
        written,
        partlyWritten, ///< the disk refused the rest; the start of the file is at its name
        notWritten     ///< nothing: the folder cannot be made, or another file has the name (left alone)
    };

    /** Writes everything the file holds to its name again, making its folder when needed; for a
        file that is no longer in place. Unless all was written, the reason says why. */
    WriteBack writeBackInPlace (juce::String& reason);

    const juce::File& getFile() const noexcept { return file; }

private:
    TakeFileStream (const juce::File& file, int descriptor, size_t bufferBytes);

    /** Writes all of the bytes at the descriptor's offset; false, with the reason kept, when the
        disk refuses some. */
    bool writeAll (const char* data, size_t numBytes);
    void fail (int error);

    const juce::File file;
    int fd = -1;
    juce::HeapBlock<char> buffer;
    const size_t bufferSize;
    size_t buffered = 0;
    juce::int64 position = 0;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeFileStream)
};
