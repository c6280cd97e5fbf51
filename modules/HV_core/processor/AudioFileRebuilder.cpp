/*
 * Rebuilds WAV, AIFF, FLAC and Ogg Vorbis files as streams that hold just what a decoder needs,
 * with the sample data still read from the source. Each format's function walks the file's chunks,
 * blocks or pages through a Walk and checks them. The first three then write a fresh header and
 * splice it before one range of the source, while Ogg collects whole pages. A result without a
 * stream means the file was not taken; it carries a reason when there is one to tell.
 */
#include "AudioFileRebuilder.h"

#include "SplicedInputStream.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace hv
{
    namespace
    {
        using Rebuilt = AudioFileRebuilder::Rebuilt;

        /** Reads bytes at given places through a buffer, so that a walk over many small chunks costs a
            system call per buffer, not per chunk. */
        class Walk
        {
        public:
            // The source is borrowed, not owned, so it must outlive the walk's last read. A stream
            // that reports an unknown length as -1 makes every readAt fail.
            explicit Walk (juce::InputStream& source)
                : length (source.getTotalLength())
                , buffered (source, 64 * 1024)
            {
            }

            /** True when all n bytes at position were read. */
            bool readAt (juce::int64 position, void* dest, int n)
            {
                // Lengths claimed by a file reach this test unchecked, so it is what stops a walk
                // that was led past the end. Asking for 0 bytes inside the file succeeds.
                if (position < 0 || n < 0 || position + n > length || !buffered.setPosition (position))
                    return false;
                return buffered.read (dest, n) == n;
            }

            const juce::int64 length;

        private:
            juce::BufferedInputStream buffered;
        };

        juce::uint32 littleEndian32 (const unsigned char* p) noexcept
        {
            return juce::ByteOrder::littleEndianInt (p);
        }

        juce::uint16 littleEndian16 (const unsigned char* p) noexcept
        {
            return juce::ByteOrder::littleEndianShort (p);
        }

        juce::uint32 bigEndian32 (const unsigned char* p) noexcept
        {
            return juce::ByteOrder::bigEndianInt (p);
        }

        juce::uint16 bigEndian16 (const unsigned char* p) noexcept
        {
            return juce::ByteOrder::bigEndianShort (p);
        }

        bool is (const unsigned char* p, const char* name) noexcept
        {
            // Compares exactly four bytes, so p must point at four readable ones and a shorter
            // chunk name needs its trailing space, as in "fmt ".
            return std::memcmp (p, name, 4) == 0;
        }

        juce::String frameTooWide (juce::int64 bytes)
        {
            return "its frames of " + juce::String (bytes) + " bytes are wider than the reader's buffer of "
                   + juce::String (AudioFileRebuilder::readBufferBytes) + " bytes";
        }

        juce::String samplesNotDecoded (juce::uint32 bits)
        {
            return "the reader cannot decode its samples of " + juce::String (bits) + " bits";
        }

        Rebuilt refused (const juce::String& why)
        {
            return { nullptr, why };
        }

        Rebuilt spliced (std::unique_ptr<juce::InputStream> source,
                         const juce::MemoryOutputStream& header,
                         juce::int64 start,
                         juce::int64 length)
        {
            // Takes over the source; the result reads as the header's bytes followed by length
            // bytes of the source from start.
            auto stream = std::make_unique<SplicedInputStream> (std::move (source));
            stream->addBytes (header.getMemoryBlock());
            stream->addRange (start, length);
            return { std::move (stream), {} };
        }

        //==============================================================================
        struct WavFormat
        {
            bool floatingPoint = false;
            juce::uint32 channels = 0, rate = 0, bits = 0;
        };

        /** The format chunk as the framework's reader would take it; a refusal, or nothing for one it
            would not open. */
        std::optional<WavFormat> readWavFormat (const unsigned char* b, juce::uint32 length, juce::String& refusal)
        {
            constexpr int extensible = 0xfffe;
            // The framework's channel types stop at 255; discrete channels are numbered from 128.
            constexpr juce::uint32 firstUnnamedChannelCount = 128;
            static const unsigned char standardGuidTail[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                                0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
            static const unsigned char ambisonicGuidTail[12] = { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44,
                                                                 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

            // The bits per sample, the last field read from a basic chunk, end at byte 16.
            // Returning with the refusal still empty tells the caller that the format is not
            // taken, without a reason.
            if (length < 16)
                return {};

            // Tag 1 means integer samples, 3 floating point, and 0xfffe puts the real kind in a
            // GUID further on. The byte rate and block size at bytes 8 to 13 are not read, since
            // writeWavHeader works them out afresh.
            const auto tag = littleEndian16 (b);
            WavFormat format;
            format.channels = littleEndian16 (b + 2);
            format.rate = littleEndian32 (b + 4);
            format.bits = littleEndian16 (b + 14);

            if (tag == 0x674f || tag == 0x6750 || tag == 0x6751 || tag == 0x676f || tag == 0x6770 || tag == 0x6771)
            {
                refusal = "it holds Ogg Vorbis data, not WAV samples";
                return {};
            }

            if (tag == extensible)
            {
                // The GUID fills bytes 24 to 39, so a shorter chunk cannot name its sample kind.
                if (length < 40)
                    return {};
                if (format.channels >= firstUnnamedChannelCount)
                {
                    refusal = "it names 128 channels or more";
                    return {};
                }

                const auto kind = littleEndian32 (b + 24);
                // The GUID's first four bytes give the kind and the other twelve must match a
                // known tail. Integer samples may have either tail, floating-point ones just the
                // standard tail. The result is written later as a plain tag 1 or 3, so the
                // extensible form does not survive the rebuild.
                if (kind == 1
                    && (std::memcmp (b + 28, standardGuidTail, 12) == 0
                        || std::memcmp (b + 28, ambisonicGuidTail, 12) == 0))
                    format.floatingPoint = false;
                else if (kind == 3 && std::memcmp (b + 28, standardGuidTail, 12) == 0)
                    format.floatingPoint = true;
                else
                    return {};
            }
            else if (tag == 1 || tag == 3)
            {
                format.floatingPoint = tag == 3;
            }
            else
            {
                return {};
            }

            // The shared test lets 8, 16, 24 and 32 bits through, but floating point is taken at
            // 32 bits alone. A 16-bit float file passes the first test and is refused by the
            // second; a 64-bit one fails the first.
            refusal = AudioFileRebuilder::whySamplesAreRefused (format.channels, format.bits);
            if (refusal.isEmpty() && format.floatingPoint && format.bits != 32)
                refusal = samplesNotDecoded (format.bits);
            if (refusal.isNotEmpty())
                return {};

            // The reader takes the rate as a signed number and opens only above 0.
            if (format.channels == 0 || format.rate == 0 || format.rate > (juce::uint32)INT_MAX)
                return {};
            return format;
        }

        void writeWavHeader (juce::MemoryOutputStream& out, const WavFormat& format, juce::int64 dataBytes)
        {
            // Bytes per frame: two channels of 24 bits make 2 * 24 / 8 = 6. The format must have
            // passed readWavFormat, which keeps this above zero for the division further down.
            const auto blockAlign = (int)(format.channels * format.bits / 8);
            // The product is formed in 64 bits and capped, because a high rate with wide frames
            // can exceed the 32-bit field.
            const auto byteRate =
                juce::jmin ((juce::uint64)format.rate * (juce::uint64)blockAlign, (juce::uint64)0xffffffffu);
            // What follows the size field besides the samples: "WAVE", the format chunk's header
            // and body, and the data chunk's header, 36 bytes in all. For 1000 bytes of samples
            // the RIFF size is 1036. Once the sum no longer fits 32 bits, the RF64 form is
            // written.
            constexpr juce::int64 headerAfterSize = 4 + 8 + 16 + 8;
            const auto rf64 = headerAfterSize + dataBytes > (juce::int64)0xffffffffu;

            if (rf64)
            {
                constexpr juce::int64 ds64Chunk = 8 + 28;
                out.write ("RF64", 4);
                // In RF64 the 32-bit sizes hold -1 and the real ones stand in the ds64 chunk,
                // which must come directly after "WAVE". Its 28 bytes are three 64-bit numbers
                // (form size, data size, frame count) and an empty table's 32-bit length.
                out.writeInt (-1);
                out.write ("WAVEds64", 8);
                out.writeInt (28);
                out.writeInt64 (headerAfterSize + ds64Chunk + dataBytes);
                out.writeInt64 (dataBytes);
                out.writeInt64 (dataBytes / blockAlign);
                out.writeInt (0);
            }
            else
            {
                out.write ("RIFF", 4);
                out.writeInt ((int)(juce::uint32) (headerAfterSize + dataBytes));
                out.write ("WAVE", 4);
            }

            out.write ("fmt ", 4);
            out.writeInt (16);
            out.writeShort ((short)(format.floatingPoint ? 3 : 1));
            out.writeShort ((short)format.channels);
            out.writeInt ((int)format.rate);
            out.writeInt ((int)(juce::uint32)byteRate);
            out.writeShort ((short)blockAlign);
            out.writeShort ((short)format.bits);
            out.write ("data", 4);
            out.writeInt (rf64 ? -1 : (int)(juce::uint32)dataBytes);
        }

        Rebuilt rebuildWav (std::unique_ptr<juce::InputStream> file)
        {
            // Far beyond any file; the framework's reader would add it to a 64-bit position unchecked.
            constexpr juce::int64 largestDataLength = (juce::int64)1 << 62;

            Walk walk (*file);
            unsigned char head[12];
            if (!walk.readAt (0, head, 12) || !is (head + 8, "WAVE"))
                return {};

            const auto isRF64 = is (head, "RF64");
            if (!isRF64 && !is (head, "RIFF"))
                return {};

            // The container's own length bounds the walk, as it does the framework's.
            auto end = isRF64 ? walk.length : juce::jmin (walk.length, (juce::int64)8 + littleEndian32 (head + 4));
            juce::int64 position = 12;
            juce::int64 rf64DataLength = 0;

            if (isRF64)
            {
                // Holds the chunk's header and the first 20 bytes of its body, enough for the two
                // 64-bit lengths read below.
                unsigned char ds64[8 + 20];
                if (!walk.readAt (position, ds64, sizeof (ds64)) || !is (ds64, "ds64")
                    || littleEndian32 (ds64 + 4) < 28)
                    return {};

                const auto riffLength = (juce::uint64)juce::ByteOrder::littleEndianInt64 (ds64 + 8);
                rf64DataLength = (juce::int64)juce::ByteOrder::littleEndianInt64 (ds64 + 16);
                if (rf64DataLength > largestDataLength)
                    return refused ("its data chunk claims " + juce::String (rf64DataLength) + " bytes");
                // The unsigned comparison makes a huge or negative claim leave the end at the
                // file's length. A smaller one gets 8 added, as the form length leaves out the
                // first eight bytes.
                if (riffLength < (juce::uint64)walk.length)
                    end = (juce::int64)riffLength + 8;

                // Steps over the ds64 chunk by its own length, as a table may follow the fixed
                // fields. With 28 bytes the next chunk is at 12 + 8 + 28 = 48.
                const auto length = (juce::int64)littleEndian32 (ds64 + 4);
                position += 8 + length + (length & 1);
            }

            std::optional<WavFormat> format;
            std::optional<juce::Range<juce::int64>> data;
            juce::String refusal;

            // The first format and the first samples; every other chunk is stepped over unread.
            while (position + 8 <= end && !(format.has_value() && data.has_value()))
            {
                unsigned char chunk[8];
                if (!walk.readAt (position, chunk, 8))
                    break;

                const auto length = (juce::int64)littleEndian32 (chunk + 4);
                const auto body = position + 8;
                // Chunks start at even offsets, so an odd length is followed by a pad byte: a
                // 5-byte body moves the walk on by 6.
                auto next = body + length + (length & 1);

                if (is (chunk, "fmt ") && !format.has_value())
                {
                    unsigned char body40[40] = {};
                    // Takes no more than the buffer, the chunk and the file hold. The number of
                    // bytes really read goes to readWavFormat as the length, so a cut-off chunk is
                    // judged by what is there.
                    const auto got = (int)juce::jmin ((juce::int64)sizeof (body40), length, walk.length - body);
                    if (!walk.readAt (body, body40, got))
                        return {};
                    format = readWavFormat (body40, (juce::uint32)got, refusal);
                    if (!format.has_value())
                        return refusal.isNotEmpty() ? refused (refusal) : Rebuilt {};
                }
                else if (is (chunk, "data") && !data.has_value())
                {
                    // An RF64 data chunk's real length comes from ds64. If that is zero or
                    // negative, the chunk's own 32-bit length is used.
                    const auto claimed = isRF64 && rf64DataLength > 0 ? rf64DataLength : length;
                    // A claim beyond the file is cut to what is there: 1000 bytes claimed from
                    // offset 44 of a 544-byte file give the range 44 to 544.
                    data = juce::Range<juce::int64> (body, body + juce::jmin (claimed, walk.length - body));
                    // The next position uses the claimed length, not the cut one, so an overlong
                    // data chunk ends the walk. The limit on the ds64 length keeps this sum within
                    // 64 bits.
                    next = body + claimed + (claimed & 1);
                }

                position = next;
            }

            if (!format.has_value())
                return {};

            // Whole frames, and only those the file holds whatever the chunk claims.
            const auto blockAlign = (juce::int64) (format->channels * format->bits / 8);
            // Dividing and multiplying back drops a partial last frame: 100 bytes in frames of 6
            // become 96. The divisor cannot be zero, as readWavFormat rejects zero channels and
            // sample sizes below 8 bits. A file without a data chunk becomes a WAV with no
            // samples.
            const auto dataBytes = data.has_value() ? data->getLength() / blockAlign * blockAlign : 0;

            juce::MemoryOutputStream header;
            writeWavHeader (header, *format, dataBytes);
            return spliced (std::move (file), header, data.has_value() ? data->getStart() : 0, dataBytes);
        }

        //==============================================================================
        struct AiffFormat
        {
            juce::uint32 channels = 0, frames = 0, bits = 0;
            // The rate's ten bytes are kept as read and written back unchanged, so no conversion
            // can alter them.
            unsigned char rate[10] = {};
            // Empty for a plain AIFF common chunk.
            juce::String compression;
        };

        /** The common chunk as the framework's reader would take it, or nothing for one it would not
            open. */
        std::optional<AiffFormat> readAiffFormat (const unsigned char* b, juce::int64 length)
        {
            // Channels (2 bytes), frame count (4), bits (2) and the rate (10) make 18.
            if (length < 18)
                return {};

            AiffFormat format;
            format.channels = bigEndian16 (b);
            format.frames = bigEndian32 (b + 2);
            format.bits = bigEndian16 (b + 6);
            std::memcpy (format.rate, b + 8, 10);

            // The 80-bit rate as the reader converts it: it gives up on any it cannot shift.
            const int exponentHigh = format.rate[0];
            if ((exponentHigh & 0x80) != 0 || exponentHigh <= 0x3f || exponentHigh > 0x40
                || (exponentHigh == 0x40 && format.rate[1] > 0x1c))
                return {};
            // Takes the integer part from the upper half of the mantissa. For 44100 the exponent
            // field is 0x400e, or 16398, so the shift is 16 and 0xac440000 becomes 0xac44. The
            // test above limits the exponent to 0x4000 to 0x401c, which keeps the shift between 2
            // and 30.
            const auto rate = bigEndian32 (format.rate + 2) >> (16414 - bigEndian16 (format.rate));

            if (length > 18)
            {
                // Anything after the first 18 bytes must hold at least the whole four-letter
                // compression type, so lengths of 19 to 21 are rejected.
                if (length < 22)
                    return {};
                const auto* type = b + 18;
                if (!is (type, "NONE") && !is (type, "twos") && !is (type, "sowt") && !is (type, "fl32")
                    && !is (type, "FL32"))
                    return {};
                // Kept exactly as spelt, because the type also tells the reader the byte order or
                // sample kind of data that is passed on unconverted.
                format.compression = juce::String (reinterpret_cast<const char*> (type), 4);
            }

            if (format.channels == 0 || rate == 0 || rate > (juce::uint32)INT_MAX)
                return {};
            return format;
        }

        Rebuilt rebuildAiff (std::unique_ptr<juce::InputStream> file)
        {
            Walk walk (*file);
            unsigned char head[12];
            if (!walk.readAt (0, head, 12) || !is (head, "FORM") || !(is (head + 8, "AIFF") || is (head + 8, "AIFC")))
                return {};

            // The form's length leaves out its first eight bytes, and a length beyond the file is
            // cut to the file's.
            const auto end = juce::jmin (walk.length, (juce::int64)8 + bigEndian32 (head + 4));
            juce::int64 position = 12;
            std::optional<AiffFormat> format;
            std::optional<juce::Range<juce::int64>> data;

            while (position + 8 <= end && !(format.has_value() && data.has_value()))
            {
                unsigned char chunk[8];
                if (!walk.readAt (position, chunk, 8))
                    break;

                const auto length = (juce::int64)bigEndian32 (chunk + 4);
                const auto body = position + 8;

                if (is (chunk, "COMM") && !format.has_value())
                {
                    unsigned char common[22] = {};
                    const auto got = (int)juce::jmin ((juce::int64)sizeof (common), length, walk.length - body);
                    // At most 22 bytes are read, so a compression name after the type is ignored.
                    // The first common chunk decides: one that is not taken ends the rebuild, and
                    // no later one is tried.
                    if (!walk.readAt (body, common, got) || !(format = readAiffFormat (common, got)).has_value())
                        return {};
                }
                else if (is (chunk, "SSND") && !data.has_value())
                {
                    unsigned char offset[4];
                    if (!walk.readAt (body, offset, 4))
                        break;
                    // The samples start after the offset and block size, plus the offset.
                    const auto start = juce::jmin (body + 8 + (juce::int64)bigEndian32 (offset), walk.length);
                    // The chunk's length counts from its body, so body + length is where the
                    // samples must end. An offset pointing past that end gives an empty range
                    // instead of a negative length.
                    data =
                        juce::Range<juce::int64> (start, juce::jmax (start, juce::jmin (body + length, walk.length)));
                }

                position = body + length + (length & 1);
            }

            if (!format.has_value())
                return {};
            // Must come before the division below: it rejects sample sizes under 8 bits, and
            // readAiffFormat has already rejected zero channels, so the frame size is at least one
            // byte.
            if (const auto why = AudioFileRebuilder::whySamplesAreRefused (format->channels, format->bits);
                why.isNotEmpty())
                return refused (why);

            // Whole frames, no more than the common chunk counts, and a length the reader takes as a
            // signed number.
            const auto bytesPerFrame = (juce::int64) (format->channels * format->bits / 8);
            // The 64 is what the longest header adds to the form's length: 4 + 12 + 8 + 24 + 8 +
            // 8.
            constexpr juce::int64 largestForm = INT_MAX - 64;
            // The smallest of three counts wins. In 16-bit stereo a frame has 4 bytes, so 3000
            // bytes of samples give 750 frames even if the common chunk counts 1000.
            const auto frames = juce::jmin ((juce::int64)format->frames,
                                            data.has_value() ? data->getLength() / bytesPerFrame : 0,
                                            largestForm / bytesPerFrame);
            const auto dataBytes = frames * bytesPerFrame;

            juce::MemoryOutputStream header;
            // The presence of a type decides the form written, not the file's own "AIFF" or "AIFC"
            // mark. The common chunk then grows by four bytes for the type and two for an empty
            // name.
            const auto compressed = format->compression.isNotEmpty();
            const auto commonLength = compressed ? 18 + 4 + 2 : 18;
            header.write ("FORM", 4);
            // Adds up what follows this field: the form type, the version chunk of the compressed
            // form, the common chunk with its header, then the sound chunk's header, its eight
            // bytes of offset and block size, and the samples. Any part added to the header must
            // be counted here too.
            header.writeIntBigEndian (
                (int)(4 + (compressed ? 12 : 0) + 8 + commonLength + 8 + 8 + dataBytes + (dataBytes & 1)));
            header.write (compressed ? "AIFC" : "AIFF", 4);
            if (compressed)
            {
                header.write ("FVER", 4);
                header.writeIntBigEndian (4);
                header.writeIntBigEndian ((int)0xa2805140);
            }
            header.write ("COMM", 4);
            header.writeIntBigEndian (commonLength);
            header.writeShortBigEndian ((short)format->channels);
            // Writes the count worked out above, not the file's, so that it agrees with the
            // samples spliced in.
            header.writeIntBigEndian ((int)frames);
            header.writeShortBigEndian ((short)format->bits);
            header.write (format->rate, 10);
            if (compressed)
            {
                header.write (format->compression.toRawUTF8(), 4);
                header.writeShort (0); // an empty name, padded
            }
            header.write ("SSND", 4);
            header.writeIntBigEndian ((int)(8 + dataBytes));
            // The spliced range already starts past the file's own offset, so a non-zero value
            // here would skip samples twice.
            header.writeInt64 (0); // offset and block size

            return spliced (std::move (file), header, data.has_value() ? data->getStart() : 0, dataBytes);
        }

        //==============================================================================
        Rebuilt rebuildFlac (std::unique_ptr<juce::InputStream> file, double secondsUsed)
        {
            constexpr int streamInfoType = 0, streamInfoLength = 34, invalidType = 127;

            Walk walk (*file);
            juce::int64 position = 0;
            unsigned char head[10];
            if (!walk.readAt (0, head, 10))
                return {};

            // An ID3v2 tag before the stream: its size is in 7-bit bytes, a footer adds ten.
            if (std::memcmp (head, "ID3", 3) == 0)
            {
                // Each size byte carries seven bits, the highest group first. The bytes 0, 0, 2, 1
                // give 2 * 128 + 1 = 257, so without a footer the stream starts at 10 + 257 = 267.
                const auto size = ((juce::int64) (head[6] & 0x7f) << 21) | ((head[7] & 0x7f) << 14)
                                  | ((head[8] & 0x7f) << 7) | (head[9] & 0x7f);
                position = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
                // Replaces just the first four bytes of head, which is all the marker test below
                // looks at.
                if (!walk.readAt (position, head, 4))
                    return {};
            }

            if (!is (head, "fLaC"))
                return {};
            position += 4;

            unsigned char streamInfo[streamInfoLength];
            bool hasStreamInfo = false;

            // Every metadata block is stepped over but the stream information, which comes first.
            for (bool last = false; !last;)
            {
                unsigned char block[4];
                if (!walk.readAt (position, block, 4))
                    return {};

                // A block header is four bytes: the top bit of the first marks the last block, its
                // other seven bits give the type, and the remaining three bytes hold the length,
                // highest first.
                last = (block[0] & 0x80) != 0;
                const auto type = block[0] & 0x7f;
                const auto length = ((juce::int64)block[1] << 16) | (block[2] << 8) | block[3];

                // The first block must be stream information of exactly 34 bytes, so streamInfo is
                // filled before it is used below. Further blocks of that type are stepped over
                // like the rest.
                if (type == invalidType || (!hasStreamInfo && (type != streamInfoType || length != streamInfoLength)))
                    return {};
                if (type == streamInfoType && !hasStreamInfo)
                {
                    if (!walk.readAt (position + 4, streamInfo, streamInfoLength))
                        return {};
                    hasStreamInfo = true;
                }

                // Moves on by at least four bytes each round, so a file with no last block ends
                // the loop when a read fails.
                position += 4 + length;
            }

            // The last block's length was never tested by a read, so it may lead past the end and
            // would make the frames' length negative.
            if (position > walk.length)
                return {};

            auto framesLength = walk.length - position;

            if (secondsUsed > 0.0)
            {
                // The rate is 20 bits: bytes 10 and 11 and the upper half of byte 12. The bytes
                // 0x0a, 0xc4 and 0x4 in that half give 0xac44, or 44100. The next three bits are
                // the channel count less one.
                const auto rate = ((juce::int64)streamInfo[10] << 12) | (streamInfo[11] << 4) | (streamInfo[12] >> 4);
                const auto channels = (juce::int64) ((streamInfo[12] >> 1) & 7) + 1;
                // A frame starts at most 65,535 samples before the last one used; stored as they are,
                // samples take at most four bytes, and frame and subframe headers never double that.
                constexpr juce::int64 longestBlock = 65535, slack = 1 << 20;
                const auto frames = (juce::int64)std::ceil ((double)rate * secondsUsed) + longestBlock;
                // An upper bound, not an exact cut. One second of 44100 Hz stereo allows 44100 +
                // 65535 = 109635 frames, times 2 * 4 * 2 is 1,754,160, plus the slack 2,802,736
                // bytes. A shorter file is kept whole, as it is when secondsUsed is zero or less.
                framesLength = juce::jmin (framesLength, frames * channels * 4 * 2 + slack);
            }

            juce::MemoryOutputStream header;
            header.write ("fLaC", 4);
            // The top bit marks this block as the last, so the audio frames follow at once and
            // other metadata, such as pictures or seek tables, is left out. The stream information
            // itself is copied unchanged, so its total sample count stays even when the frames are
            // cut short.
            const unsigned char lastStreamInfo[4] = { 0x80 | streamInfoType, 0, 0, streamInfoLength };
            header.write (lastStreamInfo, 4);
            header.write (streamInfo, streamInfoLength);
            return spliced (std::move (file), header, position, framesLength);
        }

        //==============================================================================
        /** Where the next page's capture pattern starts at or after position, or -1. It is looked for
            in blocks that grow from a few bytes, so finding one close by costs little. */
        juce::int64 findCapture (Walk& walk, juce::int64 position, juce::HeapBlock<char>& bytes)
        {
            // The caller's buffer must hold this many bytes, since the search block doubles up to
            // that size.
            constexpr int largestBlock = 64 * 1024;
            int block = 256;

            while (position + 4 <= walk.length)
            {
                const auto n = (int)juce::jmin ((juce::int64)block, walk.length - position);
                if (!walk.readAt (position, bytes, n))
                    return -1;
                if (const auto* found = static_cast<const char*> (::memmem (bytes, (size_t)n, "OggS", 4)))
                    return position + (found - bytes.get());
                // The pattern may straddle two blocks.
                position += juce::jmax (1, n - 3);
                block = juce::jmin (block * 2, largestBlock);
            }

            return -1;
        }

        Rebuilt rebuildOgg (std::unique_ptr<juce::InputStream> file)
        {
            constexpr int beginsStream = 2, endsStream = 4;

            Walk walk (*file);
            // Ownership moves before the walk begins, but the walk still refers to the same stream
            // object, which lives on inside the spliced stream. Ranges can therefore be added
            // while pages are being read.
            auto stream = std::make_unique<SplicedInputStream> (std::move (file));
            std::optional<juce::uint32> chosen;
            juce::int64 position = 0;
            juce::HeapBlock<char> scratch (64 * 1024);

            while ((position = findCapture (walk, position, scratch)) >= 0)
            {
                unsigned char page[27];
                unsigned char lacing[255];
                // A page needs its 27-byte header, version 0 in byte 4 and as many lacing bytes as
                // byte 26 says, at most 255.
                if (!walk.readAt (position, page, 27) || page[4] != 0 || !walk.readAt (position + 27, lacing, page[26]))
                {
                    // Not a page after all: the pattern is looked for again past it.
                    ++position;
                    continue;
                }

                // The body is as long as the lacing values together. Values of 255, 255 and 10
                // make 520 bytes, and the whole page 27 + 3 + 520 = 550.
                juce::int64 bodyLength = 0;
                for (int i = 0; i < page[26]; ++i)
                    bodyLength += lacing[i];
                const auto body = position + 27 + page[26];
                const auto pageLength = 27 + page[26] + bodyLength;
                // A page running past the end of the file stops the walk and is left out; the
                // pages gathered before it are kept.
                if (body + bodyLength > walk.length)
                    break;

                const auto serial = littleEndian32 (page + 14);
                const auto flags = page[5];

                if (!chosen.has_value())
                {
                    // The first stream whose first packet is a Vorbis identification header.
                    unsigned char packet[7];
                    // Until a stream is chosen, pages that fail this test are passed over, so
                    // other streams multiplexed ahead of the Vorbis one are dropped.
                    if ((flags & beginsStream) != 0 && bodyLength >= 7 && walk.readAt (body, packet, 7)
                        && std::memcmp (packet, "\x01vorbis", 7) == 0)
                    {
                        chosen = serial;
                        stream->addRange (position, pageLength);
                    }
                }
                else if (serial == *chosen)
                {
                    // The same serial beginning again is the next stream of a chain.
                    if ((flags & beginsStream) != 0)
                        break;
                    // Pages are taken whole and unchanged, so their checksums still match. The
                    // page that ends the stream is added before the loop stops, and pages with
                    // another serial are skipped.
                    stream->addRange (position, pageLength);
                    if ((flags & endsStream) != 0)
                        break;
                }

                // Resumes after the whole page, so the capture pattern appearing by chance inside
                // a body is not taken for a page.
                position += pageLength;
            }

            if (!chosen.has_value())
                return {};
            return { std::move (stream), {} };
        }
    } // namespace

    juce::String AudioFileRebuilder::whySamplesAreRefused (juce::uint32 channels, juce::uint32 bits)
    {
        // Shared by WAV and AIFF. Both rely on it for whole bytes per sample, because their frame
        // sizes divide the bits by 8.
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return samplesNotDecoded (bits);
        // Widened to 64 bits before multiplying. A frame exactly as large as the buffer passes;
        // 65,535 channels of 32 bits would make 262,140 bytes.
        if (const auto frame = (juce::int64)channels * bits / 8; frame > readBufferBytes)
            return frameTooWide (frame);
        return {};
    }

    AudioFileRebuilder::Rebuilt
    AudioFileRebuilder::rebuild (std::unique_ptr<juce::InputStream> stream, Format format, double secondsUsed)
    {
        // Each rebuild function dereferences the stream at once, so null is turned away here.
        if (stream == nullptr)
            return {};

        switch (format)
        {
            case Format::wav:
                return rebuildWav (std::move (stream));
            case Format::aiff:
                return rebuildAiff (std::move (stream));
            case Format::flac:
                // FLAC alone makes use of secondsUsed; the other formats keep all their whole
                // frames or pages, whatever its value.
                return rebuildFlac (std::move (stream), secondsUsed);
            case Format::oggVorbis:
                return rebuildOgg (std::move (stream));
        }

        return {};
    }
} // namespace hv
