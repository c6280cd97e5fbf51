#include "OutsideAudio.h"

#include "ExternalXmlReader.h"
#include "OutsideText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace hv
{
    namespace
    {
        int tag (const char* name) noexcept
        {
            return (int)juce::ByteOrder::littleEndianInt (name);
        }

        /** For the chunk types this file names, whose four bytes are text. */
        juce::String chunkName (int type)
        {
            char name[5] = {};
            for (int i = 0; i < 4; ++i)
                name[i] = (char)(((juce::uint32)type >> (8 * i)) & 0xff);
            return "its \"" + juce::String (name) + "\" chunk";
        }

        juce::String claimsTooMuch (int type)
        {
            return chunkName (type) + " claims more bytes than the file holds";
        }

        juce::String frameTooWide (juce::int64 bytes)
        {
            return "its frames of " + juce::String (bytes) + " bytes are wider than the reader's buffer of "
                   + juce::String (OutsideAudio::readBufferBytes) + " bytes";
        }

        // Bytes left in the stream after its position.
        juce::int64 remaining (juce::InputStream& stream)
        {
            return stream.getTotalLength() - stream.getPosition();
        }

        bool isOggVorbisInWav (int format) noexcept
        {
            // The WAV reader hands these to the Ogg Vorbis reader, from the file's first byte.
            return format == 0x674f || format == 0x6750 || format == 0x6751 || format == 0x676f || format == 0x6770
                   || format == 0x6771;
        }

        /** The reader hands the text of these chunks to the framework's XML parser, which walks past
            the end of text that is not UTF-8 and recurses once per nesting level: their text must pass
            the checks any outside XML passes. */
        juce::String whyXmlChunkIsRefused (juce::InputStream& wav, int type, juce::uint32 length)
        {
            juce::MemoryBlock text;
            wav.readIntoMemoryBlock (text, (ssize_t)juce::jmin ((juce::int64)length, remaining (wav)));
            // As the reader makes its string: the bytes up to the first zero byte.
            if (OutsideText::isValidUtf8 (text.getData(), text.getSize())
                && ExternalXmlReader::check (text.toString()).verdict == ExternalXmlReader::Verdict::accepted)
                return {};

            return chunkName (type) + " holds text the XML parser cannot read safely";
        }

        /** Walks the chunks as the framework's WAV reader does, with the types it gives them. */
        juce::String whyWavIsRefused (juce::InputStream& wav)
        {
            // The framework's channel types stop at 255; discrete channels are numbered from 128.
            constexpr int firstUnnamedChannelCount = 128;
            constexpr int extensibleFormat = 0xfffe;
            // Far beyond any file; the reader adds it to a 64-bit position unchecked.
            constexpr juce::int64 largestDataLength = (juce::int64)1 << 62;

            juce::uint64 end = 0;
            juce::int64 rf64DataLength = 0;
            const auto container = wav.readInt();
            const bool isRF64 = container == tag ("RF64");

            if (isRF64)
                wav.skipNextBytes (4);
            else if (container == tag ("RIFF"))
                end = (juce::uint64) (juce::uint32)wav.readInt() + (juce::uint64)wav.getPosition();
            else
                return {};

            const auto startOfRiff = wav.getPosition();
            if (wav.readInt() != tag ("WAVE"))
                return {};

            if (isRF64 && wav.readInt() == tag ("ds64"))
            {
                const auto length = (juce::uint32)wav.readInt();
                if (length < 28)
                    return {};

                const auto chunkEnd = wav.getPosition() + length + (length & 1);
                end = (juce::uint64)wav.readInt64() + (juce::uint64)startOfRiff;
                rf64DataLength = wav.readInt64();
                if (rf64DataLength > largestDataLength)
                    return "its data chunk claims " + juce::String (rf64DataLength) + " bytes";
                wav.setPosition (chunkEnd);
            }

            // The chunk types the framework reads: it steps over an empty one of these, and stops at any
            // other that does not move it on. The first five it allocates at the length they claim.
            const int known[] = { tag ("bext"), tag ("smpl"), tag ("inst"), tag ("INST"), tag ("cue "), tag ("fmt "),
                                  tag ("data"), tag ("axml"), tag ("iXML"), tag ("LIST"), tag ("acid"), tag ("Trkn") };
            const auto isKnown = [&known] (int type, size_t count)
            { return std::find (known, known + count, type) != known + count; };
            constexpr size_t allocatedAtTheirLength = 5;

            // The frame the reader reads samples by, as the last format chunk sets it.
            int bytesPerFrame = 0;

            while ((juce::uint64)wav.getPosition() < end && !wav.isExhausted())
            {
                const auto type = wav.readInt();
                const auto length = (juce::uint32)wav.readInt();
                auto chunkEnd = wav.getPosition() + length + (length & 1);

                // The framework allocates these chunks at the length they claim before reading them.
                if (isKnown (type, allocatedAtTheirLength) && (juce::int64)length > remaining (wav))
                    return claimsTooMuch (type);

                if (type == tag ("fmt "))
                {
                    // Read with the reader's own types: a count above 32,767 becomes a huge one there.
                    const auto format = (int)(juce::uint16)wav.readShort();
                    const auto channels = (juce::uint32)wav.readShort();
                    const auto rate = wav.readInt();
                    const auto bytesPerSecond = wav.readInt();
                    wav.skipNextBytes (2);
                    const auto bits = (juce::uint32) (int)wav.readShort();

                    if (isOggVorbisInWav (format))
                        return "it holds Ogg Vorbis data, not WAV samples";

                    if (format == extensibleFormat && (channels & 0xffff) >= firstUnnamedChannelCount)
                        return "it names 128 channels or more";

                    if (bits > 64 && rate != 0)
                    {
                        if (rate == -1 && bytesPerSecond == INT_MIN)
                            return "its byte rate cannot be divided by its sample rate";
                        bytesPerFrame = bytesPerSecond / rate;
                    }
                    else
                    {
                        bytesPerFrame = (int)(channels * bits / 8);
                    }

                    // Formats the reader does not decode leave it no frame: it does not open.
                    if ((format == extensibleFormat && length < 40)
                        || (format != 1 && format != 3 && format != extensibleFormat))
                        bytesPerFrame = 0;
                }
                else if (type == tag ("data"))
                {
                    if (isRF64 && rf64DataLength > 0)
                        chunkEnd = wav.getPosition() + rf64DataLength + (rf64DataLength & 1);
                }
                else if (type == tag ("iXML") || type == tag ("axml"))
                {
                    if (const auto why = whyXmlChunkIsRefused (wav, type, length); why.isNotEmpty())
                        return why;
                }
                else if (type == tag ("LIST"))
                {
                    // The reader walks a list of cue labels until the position reaches the list's end, which
                    // it never does in a file that ends first.
                    if (wav.readInt() == tag ("adtl") && chunkEnd > wav.getTotalLength())
                        return claimsTooMuch (type);
                }
                else if (!isKnown (type, std::size (known)) && chunkEnd <= wav.getPosition())
                {
                    break;
                }

                wav.setPosition (chunkEnd);
            }

            if (bytesPerFrame > OutsideAudio::readBufferBytes)
                return frameTooWide (bytesPerFrame);

            return {};
        }

        /** Walks the chunks as the framework's AIFF reader does. */
        juce::String whyAiffIsRefused (juce::InputStream& aiff)
        {
            if (aiff.readInt() != tag ("FORM"))
                return {};

            const auto length = aiff.readIntBigEndian();
            const auto end = aiff.getPosition() + length;
            const auto form = aiff.readInt();
            if (form != tag ("AIFF") && form != tag ("AIFC"))
                return {};

            bool hasVersion = false, hasData = false, hasFormat = false;
            int bytesPerFrame = 0;

            while (aiff.getPosition() < end)
            {
                const auto type = aiff.readInt();
                const auto chunkLength = (juce::uint32)aiff.readIntBigEndian();
                const auto chunkEnd = aiff.getPosition() + chunkLength;

                if (type == tag ("FVER"))
                {
                    hasVersion = true;
                    const auto version = aiff.readIntBigEndian();
                    if (version != 0 && version != (int)0xa2805140)
                        break;
                }
                else if (type == tag ("COMM"))
                {
                    hasFormat = true;
                    const auto channels = (juce::uint32)aiff.readShortBigEndian();
                    aiff.readIntBigEndian();
                    const auto bits = (juce::uint32)aiff.readShortBigEndian();
                    bytesPerFrame = (int)((channels * bits) >> 3);

                    // The reader gives up here on a rate it cannot convert; the frame stays set.
                    unsigned char rate[10] = {};
                    aiff.read (rate, sizeof (rate));
                    if ((rate[0] & 0x80) != 0 || rate[0] <= 0x3f || rate[0] > 0x40
                        || (rate[0] == 0x40 && rate[1] > 0x1c))
                        break;

                    // Nor does it go on past a compression it does not know.
                    if (chunkLength > 18)
                    {
                        const auto compression = aiff.readInt();
                        if (compression != tag ("NONE") && compression != tag ("twos") && compression != tag ("sowt")
                            && compression != tag ("fl32") && compression != tag ("FL32"))
                            break;
                    }
                }
                else if (type == tag ("SSND"))
                {
                    hasData = true;
                }
                else if (type == tag ("INST"))
                {
                    // Allocated at the length it claims before it is read.
                    if ((juce::int64)chunkLength > remaining (aiff))
                        return claimsTooMuch (type);
                }
                else if (type == tag ("MARK") || type == tag ("COMT") || type == tag ("basc") || type == tag ("cate"))
                {
                }
                else if ((hasVersion && hasData && hasFormat) || chunkEnd < aiff.getPosition() || aiff.isExhausted())
                {
                    break;
                }

                aiff.setPosition (chunkEnd + (chunkEnd & 1));
            }

            if (bytesPerFrame > OutsideAudio::readBufferBytes)
                return frameTooWide (bytesPerFrame);

            return {};
        }

        enum class Kind
        {
            wav,
            aiff,
            flac,
            oggVorbis,
            other
        };

        Kind kindOf (const juce::String& formatName)
        {
            if (formatName == "WAV file")
                return Kind::wav;
            if (formatName == "AIFF file")
                return Kind::aiff;
            if (formatName == "FLAC file")
                return Kind::flac;
            if (formatName == "Ogg-Vorbis file")
                return Kind::oggVorbis;
            return Kind::other;
        }
    } // namespace

    juce::String OutsideAudio::whyRefused (juce::InputStream& stream, const juce::AudioFormat& format)
    {
        switch (kindOf (format.getFormatName()))
        {
            case Kind::wav:
                return whyWavIsRefused (stream);
            case Kind::aiff:
                return whyAiffIsRefused (stream);
            case Kind::flac:
            case Kind::oggVorbis:
                // Their decoders bound what they read and keep by the stream itself.
                return {};
            case Kind::other:
                break;
        }
        return "no check is known for its format (" + format.getFormatName() + ")";
    }

    juce::String OutsideAudio::whyRefused (const juce::AudioFormatReader& reader)
    {
        const auto kind = kindOf (reader.getFormatName());
        if (kind == Kind::other)
            return "no check is known for its format (" + reader.getFormatName() + ")";

        if (reader.numChannels == 0)
            return "it has no channels";
        if (!(reader.sampleRate > 0.0) || !std::isfinite (reader.sampleRate))
            return "it has no usable sample rate";
        if (reader.lengthInSamples < 0)
            return "it claims a negative length";

        if (kind == Kind::wav || kind == Kind::aiff)
        {
            // The readers copy only these; samples of any other size would be left as the memory held them.
            const auto bits = reader.bitsPerSample;
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return "the reader cannot decode its samples of " + juce::String (bits) + " bits";

            const auto frame = (juce::int64)reader.numChannels * bits / 8;
            if (frame > readBufferBytes)
                return frameTooWide (frame);
        }

        return {};
    }

    OutsideAudio::Opened OutsideAudio::open (std::unique_ptr<juce::InputStream> stream,
                                             juce::AudioFormat& format,
                                             const juce::String& source)
    {
        Opened opened;
        if (stream == nullptr)
            return opened;

        const auto start = stream->getPosition();
        opened.refusal = whyRefused (*stream, format);

        if (opened.refusal.isEmpty())
        {
            if (!stream->setPosition (start))
                return opened;
            opened.reader.reset (format.createReaderFor (stream.release(), true));
            if (opened.reader == nullptr)
                return opened;
            opened.refusal = whyRefused (*opened.reader);
        }

        if (opened.refusal.isNotEmpty())
        {
            opened.reader.reset();
            juce::Logger::writeToLog ("Error: " + source + " was refused: " + opened.refusal);
        }

        return opened;
    }

    OutsideAudio::Opened
    OutsideAudio::open (const juce::File& file, juce::AudioFormatManager& formats, const juce::String& source)
    {
        for (auto* format : formats)
        {
            if (!format->canHandleFile (file))
                continue;

            auto opened = open (file.createInputStream(), *format, source);
            if (opened.reader != nullptr || opened.refusal.isNotEmpty())
                return opened;
        }

        return {};
    }

    juce::int64 OutsideAudio::framesHeld (const juce::AudioFormatReader& reader, juce::int64 byteCount) noexcept
    {
        const auto kind = kindOf (reader.getFormatName());
        if (kind != Kind::wav && kind != Kind::aiff)
            return juce::jmax ((juce::int64)0, reader.lengthInSamples);

        const auto bytesPerFrame =
            (juce::int64)juce::jmax (1u, reader.numChannels) * (juce::int64)juce::jmax (1u, reader.bitsPerSample / 8);
        return juce::jmax ((juce::int64)0, juce::jmin (reader.lengthInSamples, byteCount / bytesPerFrame));
    }
} // namespace hv
