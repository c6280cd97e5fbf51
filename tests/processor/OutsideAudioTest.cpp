// The checks every audio file from outside passes before the framework's readers see it.
#include "processor/OutsideAudio.h"
#include "support/CraftedAudio.h"
#include "support/HostileAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace testing_support;

namespace
{
    juce::MemoryBlock bytesOf (const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock zeros (size_t bytes)
    {
        return juce::MemoryBlock (bytes, true);
    }

    juce::MemoryBlock encoded (juce::AudioFormat& format, int channels, int bits, int quality)
    {
        // No negative samples: the framework's FLAC reader shifts samples left, which the sanitizer
        // build stops at for negative ones.
        juce::AudioBuffer<float> audio (channels, 4800);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.5f * std::exp (-(float)i / 400.0f));
        juce::MemoryBlock block;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                new juce::MemoryOutputStream (block, false), 48000.0, (unsigned int)channels, bits, {}, quality));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return block;
    }

    juce::String wideFrames (int bytes)
    {
        return "its frames of " + juce::String (bytes) + " bytes are wider than the reader's buffer of 5760 bytes";
    }
} // namespace

TEST (OutsideAudio, HeadersTheFrameworksReadersCannotTakeNeverReachThem)
{
    const auto goodFormat = wavChunk ("fmt ", wavFormatBody (1, 2, 48000, 192000, 16));
    const auto fourFrames = wavChunk ("data", zeros (16));
    const auto goodAiff = craftedAiff (2, 16, 4);
    // The chunks of a good AIFF file after its "FORM", length and "AIFF".
    const juce::MemoryBlock goodAiffChunks (juce::addBytesToPointer (goodAiff.getData(), 12), goodAiff.getSize() - 12);

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::AudioFormat& format;
        juce::String refusal; // empty: it opens and reads
    } cases[] = {
        { "1,440 channels of 32 bits: a frame as wide as the buffer", craftedWav (1440, 32, 2), wav, {} },
        // The reader's turn holds no whole frame: it reads nothing, for ever.
        { "3,000 channels of 32 bits", craftedWav (3000, 32, 1), wav, wideFrames (12000) },
        // Only the first format chunk is taken.
        { "a second format chunk after the data, 3,000 channels wide",
          wavOf ({ goodFormat, fourFrames, wavChunk ("fmt ", wavFormatBody (3, 3000, 48000, 0, 32)) }),
          wav,
          {} },
        // Above 64 bits a sample, the reader took its frame from the byte rate, dividing by the rate.
        { "a frame of 6,000 bytes set by the byte rate",
          wavOf ({ wavChunk ("fmt ", wavFormatBody (1, 1500, 48000, 48000 * 6000, 72)),
                   wavChunk ("data", zeros (12000)) }),
          wav,
          "the reader cannot decode its samples of 72 bits" },
        { "a byte rate its rate cannot divide",
          wavOf ({ wavChunk ("fmt ", wavFormatBody (1, 1, -1, INT_MIN, 72)), fourFrames }),
          wav,
          "the reader cannot decode its samples of 72 bits" },
        { "162 extensible channels", craftedWav (162, 16, 1, true), wav, "it names 128 channels or more" },
        // No chunk but the format and the samples is read, whatever it claims or holds.
        { "a list of cue labels claiming more than the file holds",
          wavOf ({ goodFormat, fourFrames, wavChunk ("LIST", juce::MemoryBlock ("adtlnote", 8), 100) }),
          wav,
          {} },
        // The reader stops at the file's end in an information list.
        { "an information list claiming more than the file holds",
          wavOf ({ goodFormat, fourFrames, wavChunk ("LIST", juce::MemoryBlock ("INFOINAM", 8), 100) }),
          wav,
          {} },
        // The framework's reader parses these chunks' text as XML: bytes that are not UTF-8 took its
        // parser past the text's end, and deep nesting past the stack's.
        { "an iXML chunk whose text is not UTF-8",
          wavOf ({ goodFormat, wavChunk ("iXML", juce::MemoryBlock ("< ......tcaf\xfc", 13)), fourFrames }),
          wav,
          {} },
        { "an axml chunk nested 100,000 deep",
          wavOf ({ goodFormat,
                   wavChunk ("axml",
                             []
                             {
                                 const auto text = juce::String::repeatedString ("<a>", 100000);
                                 return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
                             }()),
                   fourFrames }),
          wav,
          {} },
        { "an iXML chunk of plain metadata",
          wavOf ({ goodFormat,
                   fourFrames,
                   wavChunk ("iXML", juce::MemoryBlock ("<BWFXML><PROJECT>riff</PROJECT></BWFXML>", 40)) }),
          wav,
          {} },
        { "Ogg Vorbis data in a WAV file",
          wavOf ({ wavChunk ("fmt ", wavFormatBody (0x674f, 2, 48000, 192000, 16)), fourFrames }),
          wav,
          "it holds Ogg Vorbis data, not WAV samples" },
        // The reader opens these and copies nothing: the caller would read whatever memory held.
        { "samples of 12 bits",
          wavOf ({ wavChunk ("fmt ", wavFormatBody (1, 1, 48000, 48000, 12)), fourFrames }),
          wav,
          "the reader cannot decode its samples of 12 bits" },
        // The reader adds this length to a 64-bit position (undefined behaviour).
        { "an RF64 data length near 2^63",
          bytesOf (
              [&] (juce::MemoryOutputStream& out)
              {
                  out.write ("RF64", 4);
                  out.writeInt (-1);
                  out.write ("WAVEds64", 8);
                  out.writeInt (28);
                  out.writeInt64 (200);
                  out.writeInt64 (LLONG_MAX);
                  out.writeInt64 (4);
                  out.writeInt (0);
                  out << goodFormat;
                  out << wavChunk ("data", zeros (16), 0xffffffffu);
              }),
          wav,
          "its data chunk claims 9223372036854775807 bytes" },

        { "an AIFF file", craftedAiff (2, 16, 4), aiff, {} },
        { "an AIFF frame as wide as the buffer", craftedAiff (1440, 32, 2), aiff, {} },
        { "an AIFF file of 3,000 channels of 32 bits", craftedAiff (3000, 32, 1), aiff, wideFrames (12000) },
        // The framework's reader allocated it at that length.
        { "an AIFF instrument chunk claiming 4 GB",
          aiffOf ({ goodAiffChunks, aiffChunk ("INST", zeros (20), 0xffffffffu) }),
          aiff,
          {} },
        // Its frame is set after the data, at no bytes: the reader divides by it (SIGFPE).
        { "AIFF samples of 4 bits",
          aiffOf ({ aiffChunk ("SSND", zeros (16)), aiffChunk ("COMM", aiffCommonBody (1, 4, 4)) }),
          aiff,
          "the reader cannot decode its samples of 4 bits" },

        { "a FLAC file", encoded (flac, 2, 24, 5), flac, {} },
        { "an Ogg Vorbis file", encoded (ogg, 2, 16, 4), ogg, {} },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const FinishesWithin bound (juce::String ("opening and reading ") + c.name);
        const auto refused = c.refusal.isNotEmpty();
        const auto file = writeScratchFile (juce::String ("crafted") + c.format.getFileExtensions()[0], c.bytes);

        // From memory with one format, and from a file by its extension.
        for (auto byExtension : { false, true })
        {
            ScopedLogCapture log;
            auto opened =
                byExtension ? hv::OutsideAudio::open (file, formats, "The test file")
                            : hv::OutsideAudio::open (
                                std::make_unique<juce::MemoryInputStream> (c.bytes, false), c.format, "The test file");

            EXPECT_EQ (opened.refusal, c.refusal);
            EXPECT_EQ (opened.reader == nullptr, refused);
            EXPECT_EQ (log.lines(),
                       refused ? juce::StringArray ("Error: The test file was refused: " + c.refusal)
                               : juce::StringArray());

            if (opened.reader != nullptr)
            {
                const auto frames = hv::OutsideAudio::framesHeld (*opened.reader, (juce::int64)c.bytes.getSize());
                EXPECT_GT (frames, 0);
                juce::AudioBuffer<float> read (2, (int)frames);
                EXPECT_TRUE (opened.reader->read (&read, 0, (int)frames, 0, true, true));
            }
        }
    }
}

TEST (OutsideAudio, ACompressedFileHoldsTheFramesItsDecoderCounts)
{
    // Compressed, the file is far smaller than its frames would be as PCM; a WAV file's frames are
    // what its bytes hold, whatever its header claims.
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::AudioFormat& format;
        juce::int64 frames;
    } cases[] = {
        { "FLAC", encoded (flac, 2, 24, 5), flac, 4800 },
        { "Ogg Vorbis", encoded (ogg, 2, 16, 4), ogg, 4800 },
        { "WAV", craftedWav (2, 16, 4800), wav, 4800 },
        // What its bytes hold behind the header, whole frames only.
        { "WAV cut to 100 frames", juce::MemoryBlock (craftedWav (2, 16, 4800).getData(), 44 + 100 * 4), wav, 100 },
        { "WAV cut inside a frame", juce::MemoryBlock (craftedWav (2, 16, 4800).getData(), 44 + 42), wav, 10 },
        { "AIFF cut inside a frame", juce::MemoryBlock (craftedAiff (2, 16, 4800).getData(), 54 + 42), aiff, 10 },
        // The first stream of a chain, not the chain.
        { "three chained Ogg Vorbis streams", chainedOggVorbis (3, 480), ogg, 480 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto opened =
            hv::OutsideAudio::open (std::make_unique<juce::MemoryInputStream> (c.bytes, false), c.format, "A test");
        ASSERT_NE (opened.reader, nullptr);
        EXPECT_EQ (hv::OutsideAudio::framesHeld (*opened.reader, (juce::int64)c.bytes.getSize()), c.frames);
    }
}
