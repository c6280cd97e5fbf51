// Outside audio reaches a reader only as a file made anew of its format and samples: it reads as the
// original would, and opening it costs about its size whatever its headers claim.
#include "processor/AudioFileRebuilder.h"
#include "processor/OutsideAudio.h"
#include "processor/SplicedInputStream.h"
#include "support/AllocationCounter.h"
#include "support/CountingInputStream.h"
#include "support/CraftedAudio.h"
#include "support/HostileAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <unistd.h>

using namespace testing_support;

namespace
{
    // Writes the low byte first by shifting, so the result does not depend on the machine's byte
    // order: 0x01020304 becomes 04 03 02 01. The caller must own four writable bytes at that
    // address.
    void putLittleEndian32 (juce::uint32 value, juce::uint8* at) noexcept
    {
        for (int i = 0; i < 4; ++i)
            at[i] = (juce::uint8) (value >> (8 * i));
    }

    // The phase grows with the square of the frame number, so the pitch rises along the signal and
    // a shifted frame shows up. The channel number is added to the phase, so swapped channels
    // differ too. Values stay between -0.3 and 0.5, which keeps them clear of clipping in integer
    // formats.
    juce::AudioBuffer<float> sweep (int channels, int frames)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                audio.setSample (ch, i, 0.4f * std::sin (0.001f * (float)i * (float)i / 64.0f + (float)ch) + 0.1f);
        return audio;
    }

    // Encodes the sweep in memory with the framework's own writer. If the format refuses the
    // settings there is no writer and the block holds no audio, which the caller notices when no
    // reader can be made from it.
    juce::MemoryBlock written (juce::AudioFormat& format, int channels, int bits, int frames, double rate = 44100.0)
    {
        juce::MemoryBlock block;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            new juce::MemoryOutputStream (block, false), rate, (unsigned int)channels, bits, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (sweep (channels, frames), 0, frames);
        // The writer owns the stream, and destroying it completes the headers and trims the block
        // to the bytes written. Returning the block before this would give an unfinished file.
        writer.reset();
        return block;
    }

    /** An AIFF-C file of 16-bit samples in the given compression ("sowt": little-endian) or 32-bit
        floating point ("fl32"), 44.1 kHz, holding the sweep. */
    juce::MemoryBlock aifc (const char* compression, int channels, int frames)
    {
        const auto floating = juce::String (compression) == "fl32";
        const auto audio = sweep (channels, frames);
        juce::MemoryOutputStream samples;
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < channels; ++ch)
            {
                // Samples are interleaved, frame by frame. writeShort is little-endian, which is
                // what "sowt" means; floating-point samples go out big-endian and unscaled. A
                // value of 0.1 becomes 3277 as a 16-bit sample.
                const auto value = audio.getSample (ch, i);
                if (floating)
                    samples.writeFloatBigEndian (value);
                else
                    samples.writeShort ((short)juce::roundToInt (value * 32767.0f));
            }

        // The COMM body is channels, frames, bits and rate, then the two fields AIFF-C adds: the
        // compression type and its name.
        juce::MemoryOutputStream common;
        common.writeShortBigEndian ((short)channels);
        common.writeIntBigEndian (frames);
        common.writeShortBigEndian ((short)(floating ? 32 : 16));
        // An 80-bit extended float: the exponent 0x400e less the bias 16383 is 15, so the leading
        // mantissa bits 0xac44 are the whole number 44,100 with no fraction.
        const unsigned char rate[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }; // 44,100
        common.write (rate, sizeof (rate));
        common.write (compression, 4);
        // An empty compression name: a length byte of zero and one byte of padding to keep the
        // body even.
        common.writeShort (0);

        // The SSND body starts with a 32-bit offset and a 32-bit block size. Both are zero here,
        // so the samples follow directly after these eight bytes.
        juce::MemoryOutputStream sound;
        sound.writeInt64 (0);
        sound << samples.getMemoryBlock();

        juce::MemoryOutputStream version;
        version.writeIntBigEndian ((int)0xa2805140);

        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        const auto chunks = juce::MemoryBlock (aiffOf ({ aiffChunk ("FVER", version.getMemoryBlock()),
                                                         aiffChunk ("COMM", common.getMemoryBlock()),
                                                         aiffChunk ("SSND", sound.getMemoryBlock()) }));
        // aiffOf writes "AIFF": the same chunks under "AIFC".
        auto bytes = chunks;
        // The form type sits after "FORM" and the 32-bit size. The replacement is also four bytes
        // long, so the sizes already written remain right.
        std::memcpy (juce::addBytesToPointer (bytes.getData(), 8), "AIFC", 4);
        return bytes;
    }

    // Holds the whole length in memory and casts it to int, so it suits only the short files here;
    // the RF64 test reads just the first frames of its large file.
    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> audio ((int)reader.numChannels, (int)reader.lengthInSamples);
        reader.read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    // The manager is static, so the returned reference stays valid between calls, and the count
    // check registers the formats once only. The extension must belong to one of the basic
    // formats, as the result is dereferenced unchecked.
    juce::AudioFormat& formatFor (const juce::String& extension)
    {
        static juce::AudioFormatManager formats;
        if (formats.getNumKnownFormats() == 0)
            formats.registerBasicFormats();
        return *formats.findFormatForFileExtension (extension);
    }
} // namespace

// Opens the same bytes twice, with the format's own reader and through OutsideAudio::open, and
// takes the first as the truth for the second.
TEST (AudioFileRebuilder, AWellMadeFileReadsAsItsOwnReaderReadsIt)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    // RIFF pads an odd chunk body to an even length. Code that stepped over 7 bytes instead of 8
    // would miss the "fmt " chunk that follows.
    const auto withChunkBeforeData = [] (const juce::MemoryBlock& file, const char* type, int bodyBytes)
    {
        // The writer's file with one more chunk, of an odd length, first after "WAVE".
        const auto* bytes = static_cast<const char*> (file.getData());
        juce::MemoryOutputStream out;
        // The first 12 bytes are "RIFF", the size and "WAVE"; the new chunk goes between them and
        // the writer's own chunks.
        out.write (bytes, 12);
        out << wavChunk (type, juce::MemoryBlock ((size_t)bodyBytes, true));
        out.write (bytes + 12, file.getSize() - 12);
        auto image = out.getMemoryBlock();
        // The RIFF size counts what follows its first 8 bytes, so it has to grow with the inserted
        // chunk.
        putLittleEndian32 ((juce::uint32) (image.getSize() - 8), static_cast<juce::uint8*> (image.getData()) + 4);
        return image;
    };

    // Each case refers to one of the format objects above, which must outlive the array. With 3001
    // frames, 8-bit mono also gives an odd number of sample bytes.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::AudioFormat& format;
    } cases[] = {
        { "WAV, 8 bits, mono", written (wav, 1, 8, 3001), wav },
        { "WAV, 16 bits, stereo", written (wav, 2, 16, 3001), wav },
        { "WAV, 24 bits, six channels", written (wav, 6, 24, 2000), wav },
        { "WAV, 32-bit floating point, stereo", written (wav, 2, 32, 3001), wav },
        { "WAV, extensible, 16 bits, 4 channels", craftedWav (4, 16, 1000, true), wav },
        { "WAV, extensible, 32-bit floating point", craftedWav (2, 32, 1000, true), wav },
        { "WAV with a chunk of odd length before its data",
          withChunkBeforeData (written (wav, 2, 16, 3001), "junk", 7),
          wav },
        { "AIFF, 8 bits, mono", written (aiff, 1, 8, 3001), aiff },
        { "AIFF, 16 bits, stereo", written (aiff, 2, 16, 3001), aiff },
        { "AIFF, 24 bits, stereo", written (aiff, 2, 24, 3001), aiff },
        { "AIFF-C, little-endian 16 bits", aifc ("sowt", 2, 3001), aiff },
        { "AIFF-C, 32-bit floating point", aifc ("fl32", 1, 3001), aiff },
        { "FLAC, 16 bits, stereo", written (flac, 2, 16, 30001), flac },
        { "FLAC, 24 bits, mono", written (flac, 1, 24, 30001), flac },
        { "Ogg Vorbis, stereo", written (ogg, 2, 16, 30001), ogg },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The stream refers to the case's bytes without copying them, and the final true has the
        // stream deleted if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> own (
            c.format.createReaderFor (new juce::MemoryInputStream (c.bytes, false), true));
        ASSERT_NE (own, nullptr);

        // Opening a well-made file must succeed without logging anything.
        ScopedLogCapture log;
        const auto opened =
            hv::OutsideAudio::open (std::make_unique<juce::MemoryInputStream> (c.bytes, false), c.format, "A file");
        ASSERT_NE (opened.reader, nullptr) << opened.refusal;
        EXPECT_TRUE (log.lines().isEmpty()) << log.lines().joinIntoString ("\n");

        const auto& rebuilt = *opened.reader;
        EXPECT_EQ (rebuilt.numChannels, own->numChannels);
        EXPECT_EQ (rebuilt.sampleRate, own->sampleRate);
        EXPECT_EQ (rebuilt.bitsPerSample, own->bitsPerSample);
        EXPECT_EQ (rebuilt.usesFloatingPointData, own->usesFloatingPointData);
        // The loop below indexes both buffers by the expected length, so a difference must stop
        // the test here. The check for more than zero frames keeps an empty result from passing.
        ASSERT_EQ (rebuilt.lengthInSamples, own->lengthInSamples);
        ASSERT_GT (rebuilt.lengthInSamples, 0);

        const auto expected = readAll (*own);
        const auto got = readAll (*opened.reader);
        // Compared exactly, with no tolerance: rebuilding must not alter a sample. The first
        // difference ends the test rather than reporting thousands.
        for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (got.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", frame " << i;
    }
}

// A chain of streams reads as its first stream alone.
TEST (AudioFileRebuilder, AChainReadsAsItsFirstStream)
{
    juce::OggVorbisAudioFormat ogg;
    const auto one = chainedOggVorbis (1, 480);
    std::unique_ptr<juce::AudioFormatReader> own (ogg.createReaderFor (new juce::MemoryInputStream (one, false), true));
    // The chain is a temporary, so this stream is told to keep its own copy; the reference above
    // can refer to a named block.
    const auto opened = hv::OutsideAudio::open (
        std::make_unique<juce::MemoryInputStream> (chainedOggVorbis (3, 480), true), ogg, "A chain");
    ASSERT_NE (own, nullptr);
    ASSERT_NE (opened.reader, nullptr);
    const auto expected = readAll (*own);
    const auto got = readAll (*opened.reader);
    for (int i = 0; i < expected.getNumSamples(); ++i)
        ASSERT_EQ (got.getSample (0, i), expected.getSample (0, i)) << "frame " << i;
}

// RF64 files: a small one read whole, and one whose samples pass 4 GB (a sparse file), whose new
// header must be RF64 too.
TEST (AudioFileRebuilder, AnRf64FileKeepsAllItsFrames)
{
    // The size claimed and the samples written are separate arguments, so the header can announce
    // more data than follows it.
    const auto rf64 = [] (juce::int64 dataBytes, const juce::MemoryBlock& samples)
    {
        juce::MemoryOutputStream out;
        out.write ("RF64", 4);
        // In RF64 a 32-bit size of -1 means that the true size is in the ds64 chunk; the data
        // chunk below does the same.
        out.writeInt (-1);
        out.write ("WAVEds64", 8);
        // Three 64-bit sizes and a 32-bit table count: 3 * 8 + 4 = 28.
        out.writeInt (28);
        // "WAVE", the ds64 chunk (8 + 28), the fmt chunk (8 + 16), the data header and the data:
        // 8072 when 8000 bytes are claimed.
        out.writeInt64 (4 + 36 + 8 + 16 + 8 + dataBytes);
        out.writeInt64 (dataBytes);
        // A frame is two 16-bit samples, so 4 bytes.
        out.writeInt64 (dataBytes / 4);
        out.writeInt (0);
        out << wavChunk ("fmt ", wavFormatBody (1, 2, 48000, 192000, 16));
        out.write ("data", 4);
        out.writeInt (-1);
        out << samples;
        return out.getMemoryBlock();
    };

    juce::MemoryOutputStream samples;
    // The largest value is 1999 * 13 = 25987, which fits 16 bits, so each sample is distinct and
    // tells its own position.
    for (int i = 0; i < 2000; ++i)
        samples.writeShort ((short)(i * 13));

    juce::WavAudioFormat wav;
    {
        // The header claims 8000 bytes, or 2000 frames, but 2000 samples of 2 bytes make only
        // 4000. The opened reader must therefore report the 1000 frames present, not the number
        // claimed.
        const auto small = rf64 (8000, samples.getMemoryBlock());
        std::unique_ptr<juce::AudioFormatReader> own (
            wav.createReaderFor (new juce::MemoryInputStream (small, false), true));
        const auto opened =
            hv::OutsideAudio::open (std::make_unique<juce::MemoryInputStream> (small, false), wav, "A file");
        ASSERT_NE (own, nullptr);
        ASSERT_NE (opened.reader, nullptr);
        ASSERT_EQ (opened.reader->lengthInSamples, 1000);
        const auto expected = readAll (*own);
        const auto got = readAll (*opened.reader);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (got.getSample (ch, i), expected.getSample (ch, i));
    }

    // 4.5 GB of frames, of which only the first few hold anything.
    constexpr juce::int64 dataBytes = ((juce::int64)9 << 29) / 4 * 4;
    // The claimed size is 4,831,838,208 bytes, above the 4,294,967,296 that 32 bits can count, and
    // rounded to whole frames. Only 4000 bytes of samples are written at first.
    const auto file = writeScratchFile ("large.wav", rf64 (dataBytes, samples.getMemoryBlock()));
    const auto header = file.getSize() - (juce::int64)samples.getDataSize();
    // Extends the file to its claimed length; the added part reads as zeros and needs no writing.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), header + dataBytes), 0);

    const auto opened = hv::OutsideAudio::open (file.createInputStream(), wav, "A file");
    ASSERT_NE (opened.reader, nullptr);
    EXPECT_EQ (opened.reader->lengthInSamples, dataBytes / 4);
    juce::AudioBuffer<float> first (2, 3);
    ASSERT_TRUE (opened.reader->read (&first, 0, 3, 0, true, true));
    // Frame 2 of the right channel is interleaved sample 2 * 2 + 1 = 5, hence 5 * 13.
    EXPECT_EQ (first.getSample (1, 2), (float)(5 * 13) / 32768.0f);
    file.deleteFile();
}

// Each file once cost the framework's readers, or the codec libraries behind them, far more than its
// size. Opening it and reading its first second now costs a few reads of it, in calls of many
// bytes, and holds little more than it.
TEST (AudioFileRebuilder, OpeningAHostileFileCostsAboutItsSize)
{
    for (const auto& file : hostileAudioFiles())
    {
        SCOPED_TRACE (file.name);
        const FinishesWithin bound ("opening " + file.name);
        const auto size = (juce::int64)file.bytes.getSize();
        // Keeps the files small, so that the fixed allowances in the limits below stay meaningful.
        ASSERT_LT (size, 1000 * 1000);

        auto counting = std::make_unique<CountingInputStream> (file.bytes);
        // Taken before the stream is moved away. It is valid only while the opened reader keeps
        // the stream alive, so the counts are copied out before the inner scope ends.
        const auto& cost = *counting;
        juce::int64 bytesRead = 0, calls = 0, held = 0;
        {
            ScopedLogCapture log;
            ScopedHeapPeak heap;
            auto opened = hv::OutsideAudio::open (std::move (counting), formatFor (file.extension), "A file", 1.0);
            ASSERT_NE (opened.reader, nullptr) << log.lines().joinIntoString ("\n");
            auto& reader = *opened.reader;
            EXPECT_EQ (reader.sampleRate, file.sampleRate);
            EXPECT_EQ (reader.numChannels, 1u);
            EXPECT_EQ (hv::OutsideAudio::framesHeld (reader, size), file.frames);

            // One second at most, or the whole file if it is shorter.
            juce::AudioBuffer<float> audio (1, (int)juce::jmin (file.frames, (juce::int64)reader.sampleRate));
            ASSERT_TRUE (reader.read (&audio, 0, audio.getNumSamples(), 0, true, false));
            EXPECT_NEAR (audio.getSample (0, 0), 0.5f, 0.01f);

            bytesRead = cost.bytesRead;
            calls = cost.calls;
            held = heap.peak();
        }

        // A 100,000-byte file may cost 562,144 bytes of reading: three passes and a fixed 256 KB.
        EXPECT_LE (bytesRead, 3 * size + 256 * 1024);
        // Limits the number of calls as well as bytes, since reading byte by byte could stay
        // within the byte limit and still be slow.
        EXPECT_LE (calls, 1000);
        // The decoders' own buffers, and never more than a few copies of the file.
        EXPECT_LE (held, 2 * size + 8 * 1024 * 1024);
    }
}

// A FLAC file of unknown length is counted by decoding all of it, and its decoder searches every byte
// after its last frame for another: only as much as its first second can take is handed to it.
TEST (AudioFileRebuilder, AFlacFileIsReadOnlyAsFarAsTheSecondsUsedCanReach)
{
    // The file must be far larger than the 3 MB limit below, or staying under that limit would
    // prove nothing.
    const auto files = hostileAudioFiles (16 * 1000 * 1000);
    const auto flac = std::find_if (files.begin(), files.end(), [] (const auto& f) { return f.extension == "flac"; });
    ASSERT_NE (flac, files.end());

    // With 1.0 the reading is bounded; 0.0 sets no bound, and the whole file is then read. The
    // frame count must be the same both ways.
    for (const auto seconds : { 1.0, 0.0 })
    {
        SCOPED_TRACE (seconds);
        auto counting = std::make_unique<CountingInputStream> (flac->bytes);
        const auto& cost = *counting;
        const auto opened = hv::OutsideAudio::open (std::move (counting), formatFor ("flac"), "A file", seconds);
        ASSERT_NE (opened.reader, nullptr);
        EXPECT_EQ (opened.reader->lengthInSamples, flac->frames);

        // A second of mono samples at 48 kHz, and a frame's worth more, at most 8 bytes each, and
        // 1 MB: about 2 MB. Without a bound, the whole file.
        const auto whole = (juce::int64)flac->bytes.getSize();
        if (seconds > 0.0)
            EXPECT_LT (cost.bytesRead, 3 * 1000 * 1000);
        else
            EXPECT_GE (cost.bytesRead, whole);
    }
}

TEST (SplicedInputStream, ReadsItsPiecesAsOneStreamFromAnyPosition)
{
    juce::MemoryBlock source (4096);
    // Neighbouring bytes differ and a value returns only after 256 positions, so a read that is
    // off by a few bytes cannot match.
    for (size_t i = 0; i < source.getSize(); ++i)
        source[i] = (char)(i * 7 + 3);
    const juce::MemoryBlock header ("HEADER-BYTES", 12);

    hv::SplicedInputStream spliced (std::make_unique<juce::MemoryInputStream> (source, false));
    spliced.addBytes (header);
    spliced.addRange (100, 300);
    spliced.addRange (400, 100); // follows the range before: joined
    spliced.addRange (10, 20);

    // The same pieces joined by hand: 12 + 400 + 20 = 432 bytes, with the two adjoining ranges as
    // one.
    juce::MemoryOutputStream expected;
    expected.write (header.getData(), header.getSize());
    expected.write (juce::addBytesToPointer (source.getData(), 100), 400);
    expected.write (juce::addBytesToPointer (source.getData(), 10), 20);
    const auto whole = expected.getMemoryBlock();
    ASSERT_EQ (spliced.getTotalLength(), (juce::int64)whole.getSize());

    // A fixed seed gives the same positions on each run, so a failure can be repeated.
    std::mt19937 random (7);
    for (int i = 0; i < 500; ++i)
    {
        // Positions run from 0 to 441, up to 9 past the end, and a wanted length of zero can
        // occur.
        const auto at = (int)(random() % (whole.getSize() + 10));
        const auto wanted = (int)(random() % 200);
        ASSERT_TRUE (spliced.setPosition (at));
        juce::HeapBlock<char> got (wanted + 1);
        const auto n = spliced.read (got, wanted);
        // A position past the end counts as the end: from 440 nothing is read. From 400, a request
        // for 100 bytes gets the remaining 32.
        const auto from = juce::jmin ((size_t)at, whole.getSize());
        ASSERT_EQ (n, (int)juce::jmin ((size_t)wanted, whole.getSize() - from));
        ASSERT_EQ (std::memcmp (got, juce::addBytesToPointer (whole.getData(), from), (size_t)n), 0) << at;
        // The stream is exhausted as soon as its last byte has been read, without waiting for a
        // read that returns nothing.
        EXPECT_EQ (spliced.isExhausted(), from + (size_t)n >= whole.getSize());
    }

    // A source that ends early (a file cut while open) ends the stream there.
    hv::SplicedInputStream cut (std::make_unique<juce::MemoryInputStream> (source, false));
    // The range asks for 500 bytes from 4000, but the source has 4096, so 96 arrive.
    cut.addRange (4000, 500);
    char bytes[500];
    EXPECT_EQ (cut.read (bytes, 500), 96);
    EXPECT_TRUE (cut.isExhausted());
}
