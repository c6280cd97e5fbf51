/*
 * Builds small WAV and AIFF images in memory, field by field, and guards a scope with a time
 * limit. The WAV builder for ordinary files writes its headers in one pass, while the AIFF one is
 * assembled from the same chunk functions that callers can combine themselves. Those functions
 * measure the bytes they are given, so a false length enters only where a caller claims one. Both
 * builders share one sample writer, which takes the byte order as an argument. The time limit runs
 * on a thread of its own, which the guard's destructor wakes and joins.
 */
#include "CraftedAudio.h"

#include "TestHelpers.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace testing_support
{
    namespace
    {
        /** The first frame's first sample at half scale, every other sample zero, in the given order. */
        void writeClickFrames (juce::MemoryOutputStream& out, int channels, int bits, int frames, bool bigEndian)
        {
            const auto bytes = bits / 8;
            for (int frame = 0; frame < frames; ++frame)
                for (int channel = 0; channel < channels; ++channel)
                {
                    const bool click = frame == 0 && channel == 0;
                    // Only little-endian 32-bit samples are floats; big-endian ones of that width
                    // stay integers and take the byte loop below.
                    if (bits == 32 && !bigEndian)
                    {
                        out.writeFloat (click ? 0.5f : 0.0f);
                        continue;
                    }

                    // Integer samples: half scale is the top byte 0x40.
                    for (int b = 0; b < bytes; ++b)
                    {
                        // The top byte comes first in big-endian order and last in little-endian.
                        // At 16 bits the click is 40 00 or 00 40, both 0x4000, or 16384 of 32768.
                        const bool top = bigEndian ? b == 0 : b == bytes - 1;
                        out.writeByte (click && top ? (char)0x40 : (char)0);
                    }
                }
        }

        /** An IEEE 754 80-bit extended number, as AIFF stores its rate. */
        void writeExtended (juce::MemoryOutputStream& out, double value)
        {
            int exponent = 0;
            const auto mantissa = std::frexp (value, &exponent); // value = mantissa * 2^exponent, 0.5 <= mantissa < 1
            // The format's bias is 16383 for a significand from 1 to 2; frexp's is half that,
            // hence 16382. For 48000, frexp gives 0.732421875 and 16, so 16398 (0x400e) is
            // written.
            out.writeShortBigEndian ((short)(16382 + exponent));
            // This format stores its leading 1 bit explicitly. A positive value's mantissa is at
            // least 0.5, so scaling by 2^64 sets the top bit: 48000 gives 0xbb80 followed by
            // zeros.
            const auto bits = (juce::uint64) (mantissa * 18446744073709551616.0); // mantissa * 2^64
            out.writeInt64BigEndian ((juce::int64)bits);
        }
    } // namespace

    juce::MemoryBlock craftedWav (int channels, int bitsPerSample, int frames, bool extensible, double sampleRate)
    {
        const auto blockAlign = channels * bitsPerSample / 8;
        const auto dataBytes = blockAlign * frames;
        const auto formatBytes = extensible ? 40 : 16;

        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // Counts everything after this field: "WAVE", two chunk headers and their bodies. Two
        // channels of 16 bits and 100 frames make 400 data bytes, so 436 here and 444 for the
        // file.
        out.writeInt (4 + 8 + formatBytes + 8 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (formatBytes);
        // 0xfffe defers the sample type to the sub-format below; otherwise 3 means float and 1
        // integer PCM.
        out.writeShort ((short)(extensible ? 0xfffe : (bitsPerSample == 32 ? 3 : 1)));
        out.writeShort ((short)channels);
        out.writeInt ((int)sampleRate);
        out.writeInt ((int)sampleRate * blockAlign);
        out.writeShort ((short)blockAlign);
        out.writeShort ((short)bitsPerSample);
        if (extensible)
        {
            // The extension's size: 2 bytes of valid bits, 4 of speaker mask and 16 of sub-format.
            // With the 16 basic bytes and this field itself, that makes the 40 declared above.
            out.writeShort (22);
            out.writeShort ((short)bitsPerSample);
            out.writeInt (0); // no speaker positions
            // The PCM (or IEEE float) sub-format.
            const unsigned char guid[16] = { (unsigned char)(bitsPerSample == 32 ? 3 : 1),
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             0x10,
                                             0,
                                             0x80,
                                             0,
                                             0,
                                             0xaa,
                                             0,
                                             0x38,
                                             0x9b,
                                             0x71 };
            out.write (guid, sizeof (guid));
        }
        out.write ("data", 4);
        out.writeInt (dataBytes);
        writeClickFrames (out, channels, bitsPerSample, frames, false);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock craftedAiff (int channels, int bitsPerSample, int frames)
    {
        juce::MemoryOutputStream sound;
        // These two fields belong to the SSND body, so its chunk length includes their 8 bytes.
        sound.writeIntBigEndian (0); // offset
        sound.writeIntBigEndian (0); // block size
        writeClickFrames (sound, channels, bitsPerSample, frames, true);
        return aiffOf ({ aiffChunk ("COMM", aiffCommonBody (channels, frames, bitsPerSample)),
                         aiffChunk ("SSND", sound.getMemoryBlock()) });
    }

    juce::MemoryBlock wavChunk (const char* type, const juce::MemoryBlock& body, std::optional<juce::uint32> claimed)
    {
        juce::MemoryOutputStream out;
        out.write (type, 4);
        // A claim changes this field alone. The body is still written whole, and the pad byte
        // follows its real size, so the next chunk starts at an even offset from this one.
        out.writeInt ((int)claimed.value_or ((juce::uint32)body.getSize()));
        out << body;
        if (body.getSize() % 2 != 0)
            out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock wavFormatBody (int format, int channels, int rate, int byteRate, int bitsPerSample)
    {
        juce::MemoryOutputStream out;
        out.writeShort ((short)format);
        out.writeShort ((short)channels);
        out.writeInt (rate);
        // Taken as given, not derived, so a caller can make it disagree with the rate and block
        // align.
        out.writeInt (byteRate);
        out.writeShort ((short)(channels * bitsPerSample / 8));
        out.writeShort ((short)bitsPerSample);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock wavOf (const std::vector<juce::MemoryBlock>& chunks)
    {
        juce::MemoryBlock body ("WAVE", 4);
        for (const auto& c : chunks)
            body.append (c.getData(), c.getSize());
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // Sums the bytes really present, whatever lengths the chunks claim: a lone 24-byte chunk
        // gives 28 with "WAVE".
        out.writeInt ((int)body.getSize());
        out << body;
        return out.getMemoryBlock();
    }

    juce::MemoryBlock aiffChunk (const char* type, const juce::MemoryBlock& body, std::optional<juce::uint32> claimed)
    {
        juce::MemoryOutputStream out;
        out.write (type, 4);
        out.writeIntBigEndian ((int)claimed.value_or ((juce::uint32)body.getSize()));
        out << body;
        if (body.getSize() % 2 != 0)
            out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock aiffCommonBody (int channels, int frames, int bitsPerSample)
    {
        juce::MemoryOutputStream out;
        out.writeShortBigEndian ((short)channels);
        out.writeIntBigEndian (frames);
        out.writeShortBigEndian ((short)bitsPerSample);
        // The 10-byte rate brings the body to 18 bytes.
        writeExtended (out, 48000.0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock aiffOf (const std::vector<juce::MemoryBlock>& chunks)
    {
        juce::MemoryBlock body ("AIFF", 4);
        for (const auto& c : chunks)
            body.append (c.getData(), c.getSize());
        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int)body.getSize());
        out << body;
        return out.getMemoryBlock();
    }

    juce::File writeScratchFile (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = scratchFile (name);
        // Replaces a file already there; for an empty block JUCE deletes it instead, so none is
        // left.
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    FinishesWithin::FinishesWithin (const juce::String& what, int seconds)
    {
        // Started in the body, once the mutex, condition and flag it uses exist.
        watchdog = std::thread (
            [this, what, seconds]
            {
                std::unique_lock<std::mutex> held (lock);
                // The predicate covers a scope left before this wait begins, as well as spurious
                // wake-ups.
                if (left.wait_for (held, std::chrono::seconds (seconds), [this] { return done; }))
                    return;

                std::cerr << "FAILED: " << what << " did not finish within " << seconds << " s" << std::endl;
                // Ends the process without running destructors or exit handlers, which could block
                // on the hung thread's work; endl has already flushed the message.
                std::_Exit (1);
            });
    }

    FinishesWithin::~FinishesWithin()
    {
        {
            // The inner scope releases the mutex before the join; held any longer, it would keep
            // the watchdog from waking and the join would never return.
            const std::lock_guard<std::mutex> held (lock);
            done = true;
        }
        left.notify_all();
        // The thread uses this object's members, so it must end before they are destroyed.
        watchdog.join();
    }
} // namespace testing_support
