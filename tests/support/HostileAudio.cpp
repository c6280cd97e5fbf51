#include "HostileAudio.h"

#include <array>
#include <cmath>
#include <cstring>

namespace testing_support
{
    namespace
    {
        constexpr double rate = 48000.0;
        constexpr int toneFrames = 4800;

        juce::AudioBuffer<float> tone (int frames)
        {
            // No negative samples: the framework's FLAC reader shifts samples left, which the
            // sanitizer build stops at for negative ones.
            juce::AudioBuffer<float> audio (1, frames);
            for (int i = 0; i < frames; ++i)
                audio.setSample (0, i, 0.5f * std::exp (-(float)i / 400.0f));
            return audio;
        }

        juce::MemoryBlock encoded (juce::AudioFormat& format, int frames, int bits)
        {
            juce::MemoryBlock block;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (new juce::MemoryOutputStream (block, false), rate, 1, bits, {}, 0));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (tone (frames), 0, frames);
            writer.reset();
            return block;
        }

        void wavChunkHeader (juce::MemoryOutputStream& out, const char* type, juce::uint32 length)
        {
            out.write (type, 4);
            out.writeInt ((int)length);
        }

        void aiffChunkHeader (juce::MemoryOutputStream& out, const char* type, juce::uint32 length)
        {
            out.write (type, 4);
            out.writeIntBigEndian ((int)length);
        }

        /** The samples of plainWav's file, from its data chunk. */
        juce::MemoryBlock toneSamples (bool bigEndian)
        {
            const auto audio = tone (toneFrames);
            juce::MemoryOutputStream out;
            for (int i = 0; i < toneFrames; ++i)
            {
                const auto sample = (short)juce::roundToInt (audio.getSample (0, i) * 32767.0f);
                bigEndian ? out.writeShortBigEndian (sample) : out.writeShort (sample);
            }
            return out.getMemoryBlock();
        }

        /** A WAV file: 16-bit mono format, whatever comes between, then the tone's samples. */
        juce::MemoryBlock wavAround (const juce::MemoryBlock& between)
        {
            const auto samples = toneSamples (false);
            juce::MemoryOutputStream out;
            out.write ("RIFF", 4);
            out.writeInt ((int)(4 + 8 + 16 + between.getSize() + 8 + samples.getSize()));
            out.write ("WAVE", 4);
            wavChunkHeader (out, "fmt ", 16);
            out.writeShort (1);
            out.writeShort (1);
            out.writeInt ((int)rate);
            out.writeInt ((int)rate * 2);
            out.writeShort (2);
            out.writeShort (16);
            out << between;
            wavChunkHeader (out, "data", (juce::uint32)samples.getSize());
            out << samples;
            return out.getMemoryBlock();
        }

        /** An AIFF file: 16-bit mono common chunk, whatever comes between, then the tone's samples. */
        juce::MemoryBlock aiffAround (const juce::MemoryBlock& between)
        {
            const auto samples = toneSamples (true);
            juce::MemoryOutputStream out;
            out.write ("FORM", 4);
            out.writeIntBigEndian ((int)(4 + 8 + 18 + between.getSize() + 8 + 8 + samples.getSize()));
            out.write ("AIFF", 4);
            aiffChunkHeader (out, "COMM", 18);
            out.writeShortBigEndian (1);
            out.writeIntBigEndian (toneFrames);
            out.writeShortBigEndian (16);
            // 48,000 as an 80-bit extended number: 2^15 * 1.46484375.
            const unsigned char rateBytes[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
            out.write (rateBytes, sizeof (rateBytes));
            out << between;
            aiffChunkHeader (out, "SSND", (juce::uint32) (8 + samples.getSize()));
            out.writeInt64 (0);
            out << samples;
            return out.getMemoryBlock();
        }

        juce::MemoryBlock repeated (const juce::MemoryBlock& unit, size_t count)
        {
            juce::MemoryOutputStream out;
            for (size_t i = 0; i < count; ++i)
                out << unit;
            return out.getMemoryBlock();
        }

        juce::MemoryBlock chunkOf (void (*header) (juce::MemoryOutputStream&, const char*, juce::uint32),
                                   const char* type,
                                   juce::uint32 claimed,
                                   const juce::MemoryBlock& body)
        {
            juce::MemoryOutputStream out;
            header (out, type, claimed);
            out << body;
            return out.getMemoryBlock();
        }

        void putLittleEndian32 (juce::uint32 value, juce::uint8* at) noexcept
        {
            for (int i = 0; i < 4; ++i)
                at[i] = (juce::uint8) (value >> (8 * i));
        }

        juce::uint32 oggCrc (const unsigned char* data, size_t size)
        {
            static const auto table = []
            {
                std::array<juce::uint32, 256> t {};
                for (juce::uint32 i = 0; i < 256; ++i)
                {
                    auto r = i << 24;
                    for (int bit = 0; bit < 8; ++bit)
                        r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
                    t[i] = r;
                }
                return t;
            }();

            juce::uint32 crc = 0;
            for (size_t i = 0; i < size; ++i)
                crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
            return crc;
        }

        /** The FLAC file with the total of samples in its stream information cleared (unknown, so a
            reader counts them by decoding), followed by zeros up to size. */
        juce::MemoryBlock flacOfUnknownLengthThenZeros (size_t size)
        {
            juce::FlacAudioFormat flac;
            auto bytes = encoded (flac, toneFrames, 16);
            auto* b = static_cast<unsigned char*> (bytes.getData());
            // "fLaC", the block header, then 13 bytes in: the low 4 bits and 4 bytes of the count.
            if (bytes.getSize() > 8 + 34)
            {
                b[8 + 13] &= 0xf0;
                for (int i = 14; i < 18; ++i)
                    b[8 + i] = 0;
            }
            if (bytes.getSize() < size)
                bytes.append (juce::MemoryBlock (size - bytes.getSize(), true).getData(), size - bytes.getSize());
            return bytes;
        }
    } // namespace

    juce::MemoryBlock plainWav (int frames, double sampleRate)
    {
        juce::WavAudioFormat wav;
        juce::MemoryBlock block;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), sampleRate, 1, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (tone (frames), 0, frames);
        writer.reset();
        return block;
    }

    juce::MemoryBlock chainedOggVorbis (int links, int frames)
    {
        juce::OggVorbisAudioFormat ogg;
        const auto link = encoded (ogg, frames, 16);
        const auto* bytes = static_cast<const unsigned char*> (link.getData());
        juce::MemoryOutputStream out;

        for (int l = 0; l < links; ++l)
        {
            // Each page again under a serial number of this link's, with its checksum made anew.
            for (size_t at = 0; at + 27 <= link.getSize();)
            {
                const auto segments = bytes[at + 26];
                size_t length = 27 + segments;
                for (int s = 0; s < segments; ++s)
                    length += bytes[at + 27 + (size_t)s];
                if (at + length > link.getSize())
                    break;

                juce::HeapBlock<unsigned char> page (length);
                std::memcpy (page, bytes + at, length);
                putLittleEndian32 (0x1000 + (juce::uint32)l, (juce::uint8*)page.get() + 14);
                putLittleEndian32 (0, (juce::uint8*)page.get() + 22);
                putLittleEndian32 (oggCrc (page, length), (juce::uint8*)page.get() + 22);
                out.write (page, length);
                at += length;
            }
        }

        return out.getMemoryBlock();
    }

    std::vector<HostileAudio> hostileAudioFiles (size_t targetBytes)
    {
        const auto room = targetBytes - juce::jmin (targetBytes, (size_t)16 * 1024);
        std::vector<HostileAudio> files;

        // A list of labels, each claiming 4 GB: the framework's reader adds the length and its pad
        // byte in 32 bits (0) and reads the rest of the file as each label's text.
        {
            juce::MemoryOutputStream labels;
            labels.write ("adtl", 4);
            for (size_t i = 0; i < (room - 12) / 8; ++i)
                wavChunkHeader (labels, "labl", 0xffffffffu);
            files.push_back (
                { "WAV labels claiming 4 GB each",
                  "wav",
                  wavAround (
                      chunkOf (wavChunkHeader, "LIST", (juce::uint32)labels.getDataSize(), labels.getMemoryBlock())),
                  toneFrames,
                  rate });
        }

        // Empty sampler chunks: the framework's reader allocates and reads each.
        files.push_back ({ "WAV of empty sampler chunks",
                           "wav",
                           wavAround (repeated (chunkOf (wavChunkHeader, "smpl", 0, {}), room / 8)),
                           toneFrames,
                           rate });

        // An axml chunk nested so deep that a parser recursing per level runs out of stack.
        {
            const auto text = juce::String::repeatedString ("<a>", (int)(room / 3 - 4));
            files.push_back ({ "WAV of an axml chunk nested deep",
                               "wav",
                               wavAround (chunkOf (wavChunkHeader,
                                                   "axml",
                                                   (juce::uint32)text.getNumBytesAsUTF8(),
                                                   juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()))),
                               toneFrames,
                               rate });
        }

        // Comments and markers that claim 2 bytes but announce 65,535 entries: the framework's reader
        // reads the chunks after them again as entries, a system call each.
        for (const auto* type : { "COMT", "MARK" })
        {
            juce::MemoryOutputStream announcing;
            announcing.writeShort (-1);
            files.push_back (
                { juce::String ("AIFF of ") + type + " chunks announcing 65,535 entries",
                  "aiff",
                  aiffAround (repeated (chunkOf (aiffChunkHeader, type, 2, announcing.getMemoryBlock()), room / 10)),
                  toneFrames,
                  rate });
        }

        // A chain of streams: the codec library recurses once per link as it opens the file.
        {
            constexpr int linkFrames = 480;
            const auto oneLink = chainedOggVorbis (1, linkFrames).getSize();
            const auto links = (int)juce::jmax ((size_t)2, room / juce::jmax ((size_t)1, oneLink));
            files.push_back ({ "Ogg Vorbis chain of " + juce::String (links) + " streams",
                               "ogg",
                               chainedOggVorbis (links, linkFrames),
                               linkFrames,
                               rate });
        }

        // A stream of unknown length: a reader counts its samples by decoding all the file holds, and
        // its decoder searches every byte after the last frame for another.
        files.push_back (
            { "FLAC of unknown length, then zeros", "flac", flacOfUnknownLengthThenZeros (room), toneFrames, rate });

        return files;
    }
} // namespace testing_support
