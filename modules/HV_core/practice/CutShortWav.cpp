/*
 * Detects WAV files whose data chunk size does not fit the audio behind it, and rewrites the two
 * size fields from the file's length on disk. The public functions all go through cutShortLayout,
 * which walks the RIFF chunks and yields a Layout only for a file to be mended. mend() then
 * patches the header in place and leaves the audio bytes alone. Nothing is kept between calls, so
 * each one reads the file again.
 */
#include "CutShortWav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

namespace hv
{
    namespace
    {
        struct Layout
        {
            juce::int64 dataSizeAt = 0; // where the data chunk's size field lies
            juce::int64 dataStart = 0;
            juce::int64 frames = 0;
            int blockAlign = 0;
        };

        std::uint32_t readLittleEndian32 (const char* bytes)
        {
            return juce::ByteOrder::littleEndianInt (bytes);
        }

        std::optional<Layout> cutShortLayout (juce::InputStream& file)
        {
            // Read through a buffer: a file of many small chunks costs a system call per buffer, not two
            // per chunk.
            const auto fileSize = file.getTotalLength();
            juce::BufferedInputStream in (file, 64 * 1024);
            // Fails on a range past the end of the file instead of handing back a partly filled
            // buffer.
            const auto readAt = [&in, fileSize] (juce::int64 at, char* dest, int n)
            { return at + n <= fileSize && in.setPosition (at) && in.read (dest, n) == n; };

            char header[12];
            if (!readAt (0, header, sizeof (header)) || std::memcmp (header, "RIFF", 4) != 0
                || std::memcmp (header + 8, "WAVE", 4) != 0)
                return {};

            Layout layout;
            juce::int64 position = 12;

            while (position + 8 <= fileSize)
            {
                char chunk[8];
                if (!readAt (position, chunk, sizeof (chunk)))
                    return {};

                // Widened to 64 bits so that a size near 4 GB cannot overflow the position sums
                // below.
                const auto size = (juce::int64)readLittleEndian32 (chunk + 4);
                const auto body = position + 8;

                if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16)
                {
                    char format[16];
                    if (!readAt (body, format, sizeof (format)))
                        return {};
                    // The bytes per frame, for example 6 for two channels of 24 bits.
                    layout.blockAlign = (int)juce::ByteOrder::littleEndianShort (format + 12);
                }
                else if (std::memcmp (chunk, "data", 4) == 0)
                {
                    // Only a data chunk the writer left empty, with the file's whole rest behind it,
                    // or one that claims more than that rest.
                    const auto onDisk = fileSize - body;
                    // A zero blockAlign means no usable format chunk came before the data, and
                    // refusing it here also keeps the division below from dividing by zero.
                    if (layout.blockAlign <= 0 || (size != 0 && size <= onDisk))
                        return {};
                    layout.dataSizeAt = position + 4;
                    layout.dataStart = body;
                    // Whole frames only: 1003 bytes at 4 per frame give 250 frames, and the last 3
                    // bytes are not counted.
                    layout.frames = onDisk / layout.blockAlign;
                    // An empty chunk with nothing behind it is just an empty take.
                    return layout.frames > 0 || size != 0 ? std::optional<Layout> (layout) : std::nullopt;
                }

                // Chunks start on even offsets, so an odd size is followed by a pad byte: a body
                // at 20 with size 5 puts the next chunk at 26.
                position = body + size + (size & 1);
            }

            return {};
        }

        std::optional<Layout> cutShortLayout (const juce::File& file)
        {
            if (!file.existsAsFile())
                return {};
            juce::FileInputStream in (file);
            if (!in.openedOk())
                return {};
            return cutShortLayout (in);
        }
    } // namespace

    bool CutShortWav::isCutShort (const juce::File& file)
    {
        return cutShortLayout (file).has_value();
    }

    juce::int64 CutShortWav::framesOnDisk (const juce::File& file)
    {
        const auto layout = cutShortLayout (file);
        return layout.has_value() ? layout->frames : 0;
    }

    bool CutShortWav::mend (const juce::File& file)
    {
        const auto layout = cutShortLayout (file);
        if (!layout.has_value())
            return false;

        const auto dataSize = layout->frames * layout->blockAlign;
        // The RIFF size leaves out the file's first 8 bytes: data starting at 44 with 1000 bytes
        // gives 36 + 1000 = 1036.
        const auto riffSize = layout->dataStart - 8 + dataSize + (dataSize & 1);
        // Both fields hold 32 bits, and dataSize is the smaller value, so this one test covers
        // both.
        if (riffSize > (juce::int64)0xffffffffu)
            return false;

        // Opening for reading as well as writing keeps the existing contents; out alone would
        // truncate the file.
        std::fstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::in | std::ios::out);
        if (!out)
            return false;

        const auto put = [&out] (std::streamoff at, juce::uint32 value)
        {
            const char bytes[4] = { (char)(value & 0xff),
                                    (char)((value >> 8) & 0xff),
                                    (char)((value >> 16) & 0xff),
                                    (char)((value >> 24) & 0xff) };
            out.seekp (at);
            out.write (bytes, sizeof (bytes));
        };

        put (layout->dataSizeAt, (juce::uint32)dataSize);
        put (4, (juce::uint32)riffSize);
        out.flush();
        // A failed seek, write or flush leaves the stream in a failed state, so this single test
        // reports them all.
        return (bool)out;
    }
} // namespace hv
