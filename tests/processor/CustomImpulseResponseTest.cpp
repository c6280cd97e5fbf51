// Loading a user's impulse-response file, its checks and its error flags.
#include "ProcessorTestHelpers.h"
#include "editor/CustomIrLoadError.h"
#include "modules/cab/CabProcessor.h"
#include "modules/cab/ImpulseResponsePreparation.h"
#include "processor/ImpulseResponseFile.h"
#include "support/CraftedAudio.h"
#include "support/HostileAudio.h"
#include "support/TestHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>

using namespace testing_support;

namespace
{
    enum class Flag
    {
        none,
        file,
        read,
        silent,
        tooLong
    };

    /** The state of a processor playing a response of its own. */
    std::unique_ptr<juce::XmlElement> stateWithAResponse()
    {
        ToneDialProcessor source;
        if (!source.setCustomIRPath (writeWavFile (scratchFile ("saved.wav"), 1, 2000, 48000.0).getFullPathName()))
            return {};
        juce::MemoryBlock saved;
        source.getStateInformation (saved);
        return juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    }

    /** An older project's state (no version) naming a response file. */
    juce::MemoryBlock olderStateNaming (const juce::String& path)
    {
        juce::XmlElement old ("MYPLUGINSETTINGS");
        old.setAttribute ("cabIrValue", 2);
        old.setAttribute ("customIrPath", path);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (old, block);
        return block;
    }

    /** A saved state whose embedded response is the given bytes. */
    juce::MemoryBlock stateEmbedding (const juce::XmlElement& saved, const juce::MemoryBlock& wav)
    {
        juce::XmlElement document (saved);
        document.setAttribute ("customIrWavData", wav.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (document, block);
        return block;
    }

    Flag raisedFlag (const ToneDialProcessorBase& p)
    {
        if (p.irFileError.load())
            return Flag::file;
        if (p.irReadError.load())
            return Flag::read;
        if (p.irSilentError.load())
            return Flag::silent;
        if (p.irTooLongError.load())
            return Flag::tooLong;
        return Flag::none;
    }
} // namespace

TEST (CustomImpulseResponse, FileTable)
{
    constexpr double rate = 8000.0;
    const auto fifo = scratchFile ("pipe.wav");
    fifo.deleteFile();
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    scratchFile ("text.wav").replaceWithText ("not audio at all");

    // A level alternating in sign, with one click of another level (none when at is negative); a
    // second channel, when asked for, carries a full-scale click.
    const auto levelFile =
        [] (const char* name, int samples, float level, int at = -1, float click = 0.0f, int channels = 1)
    {
        juce::AudioBuffer<float> audio (channels, samples);
        audio.clear();
        for (int i = 0; i < samples; ++i)
            audio.setSample (0, i, (i % 2 == 0 ? level : -level));
        if (at >= 0)
            audio.setSample (0, at, click);
        if (channels > 1)
            audio.setSample (1, 10, 1.0f);
        return writeWavFile (scratchFile (name), audio, rate).getFullPathName();
    };
    constexpr auto silentLine = "Error: IR holds no signal (every kept sample below -80 dBFS)";

    // A 16-bit PCM file whose header claims more than it holds: its channel count and the data
    // chunk's length are written as given, then the samples that are really there (full scale).
    const auto claimingFile = [] (const char* name, int claimedChannels, juce::uint32 claimedBytes, int heldBytes)
    {
        juce::MemoryOutputStream wav;
        const auto blockAlign = claimedChannels * 2;
        wav.write ("RIFF", 4);
        wav.writeInt (36 + heldBytes);
        wav.write ("WAVEfmt ", 8);
        wav.writeInt (16);
        wav.writeShort (1);
        wav.writeShort ((short)claimedChannels);
        wav.writeInt ((int)rate);
        wav.writeInt ((int)rate * blockAlign);
        wav.writeShort ((short)blockAlign);
        wav.writeShort (16);
        wav.write ("data", 4);
        wav.writeInt ((int)claimedBytes);
        for (int i = 0; i < heldBytes / 2; ++i)
            wav.writeShort (i % 2 == 0 ? 32767 : -32767);
        const auto file = scratchFile (name);
        file.replaceWithData (wav.getData(), wav.getDataSize());
        return file.getFullPathName();
    };

    struct Case
    {
        juce::String path;
        bool accepted;
        Flag flag;
        int channels, samples;
        const char* line;
    };

    const Case cases[] = {
        { writeWavFile (scratchFile ("half-second-stereo.wav"), 2, 4000, rate).getFullPathName(),
          true,
          Flag::none,
          2,
          4000,
          nullptr },
        { writeWavFile (scratchFile ("six-channels.wav"), 6, 800, rate).getFullPathName(),
          true,
          Flag::none,
          2,
          800,
          nullptr },
        { writeWavFile (scratchFile ("three-seconds.wav"), 1, 24000, rate).getFullPathName(),
          true,
          Flag::none,
          1,
          8000,
          nullptr },
        { writeWavFile (scratchFile ("fifteen-seconds.wav"), 1, 120000, rate).getFullPathName(),
          true,
          Flag::none,
          1,
          8000,
          nullptr },
        { writeWavFile (scratchFile ("just-over.wav"), 1, 120800, rate).getFullPathName(),
          false,
          Flag::tooLong,
          0,
          0,
          "Error: IR too long: 120800 samples, 15.1 seconds" },
        { writeWavFile (scratchFile ("empty.wav"), 1, 0, rate).getFullPathName(),
          false,
          Flag::read,
          0,
          0,
          "Error: Unable to read IR file" },
        // A rate a saved project could not bring back.
        { writeWavFile (scratchFile ("500-hz.wav"), 1, 200, 500.0).getFullPathName(),
          false,
          Flag::read,
          0,
          0,
          "Error: Unable to read IR file" },
        // A header claiming a second of 2000 channels in a file of a kilobyte: what is read is bounded
        // by the file, not by the header (which once stalled the cabinet for minutes).
        { claimingFile ("thousands-of-channels.wav", 2000, 8000u * 2000u * 2u, 1000),
          false,
          Flag::read,
          0,
          0,
          "Error: Unable to read IR file" },
        // Frames of 3840 channels are wider than the reader's buffer: refused before it opens.
        { claimingFile ("frames-too-wide.wav", 3840, 8000u * 3840u * 2u, 1000),
          false,
          Flag::file,
          0,
          0,
          "Error: the impulse response was refused: its frames of 7680 bytes are wider than the reader's buffer "
          "of 5760 bytes" },
        // The cabinet cuts everything below -80 dBFS from a response: silence, a hiss at -86 dBFS and
        // a click at -100 dBFS would leave it nothing to play. One sample at -74 dBFS is a response.
        { levelFile ("silence.wav", 4000, 0.0f), false, Flag::silent, 0, 0, silentLine },
        { levelFile ("hiss.wav", 4000, 5.0e-5f), false, Flag::silent, 0, 0, silentLine },
        { levelFile ("faint-click.wav", 4000, 0.0f, 100, 1.0e-5f), false, Flag::silent, 0, 0, silentLine },
        { levelFile ("quiet-click.wav", 4000, 0.0f, 100, 2.0e-4f), true, Flag::none, 1, 4000, nullptr },
        // One level decides both: a sample at it is kept, one just under it is not.
        { levelFile ("at-trim-level.wav", 4000, 0.0f, 100, ImpulseResponsePreparation::trimLevel),
          true,
          Flag::none,
          1,
          4000,
          nullptr },
        { levelFile (
              "under-trim-level.wav", 4000, 0.0f, 100, std::nextafter (ImpulseResponsePreparation::trimLevel, 0.0f)),
          false,
          Flag::silent,
          0,
          0,
          silentLine },
        // The cabinet plays the first channel alone: a signal only in the second is not heard.
        { levelFile ("right-only.wav", 4000, 0.0f, -1, 0.0f, 2), false, Flag::silent, 0, 0, silentLine },
        // Only the first second plays: a click after it leaves nothing to hear.
        { levelFile ("late-click.wav", 12000, 0.0f, 10000, 1.0f), false, Flag::silent, 0, 0, silentLine },
        { scratchFile ("").getFullPathName(), false, Flag::file, 0, 0, "Error: IR file does not exist" },
        { scratchFile ("missing.wav").getFullPathName(), false, Flag::file, 0, 0, "Error: IR file does not exist" },
        { scratchFile ("text.wav").getFullPathName(),
          false,
          Flag::file,
          0,
          0,
          "Error: Unable to create reader for IR file" },
        { fifo.getFullPathName(), false, Flag::file, 0, 0, "Error: IR file does not exist" },
        { "relative/room.wav", false, Flag::file, 0, 0, "Error: IR file does not exist" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.path.toStdString());
        ToneDialProcessor processor;
        ScopedLogCapture log;

        EXPECT_EQ (processor.setCustomIRPath (c.path), c.accepted);
        EXPECT_EQ (raisedFlag (processor), c.flag);

        if (c.accepted)
        {
            EXPECT_EQ (processor.customIrBuffer.getNumChannels(), c.channels);
            EXPECT_EQ (processor.customIrBuffer.getNumSamples(), c.samples);
            EXPECT_EQ (processor.customIrSampleRate, rate);
            EXPECT_EQ (processor.getCustomIrPath(), c.path);
            EXPECT_EQ (processor.cabIrValue.load(), 2);
            // What the cabinet makes of it still sounds.
            const auto kept = ImpulseResponsePreparation::prepare (processor.customIrBuffer, rate, 48000.0);
            EXPECT_GT (kept.getMagnitude (0, 0, kept.getNumSamples()), 0.0f);
        }
        else
        {
            EXPECT_TRUE (log.contains (c.line)) << log.lines().joinIntoString ("\n");
            EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 0);
            EXPECT_EQ (processor.getCustomIrPath(), "");
            EXPECT_EQ (processor.cabIrValue.load(), 0);
        }
    }

    fifo.deleteFile();
}

TEST (CustomImpulseResponse, AFailedLoadKeepsTheLastGoodFile)
{
    // A response the cabinet's own can't be mistaken for: a click and, 400 samples on, its echo at
    // half the level (the convolution trims leading silence, so a lone delayed click wouldn't do).
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int echoAt = 400;
    const auto good = scratchFile ("good.wav");
    {
        good.deleteFile();
        juce::AudioBuffer<float> response (1, 2000);
        response.clear();
        response.setSample (0, 0, 0.5f);
        response.setSample (0, echoAt, 0.25f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (good.createOutputStream().release(), rate, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (response, 0, 2000);
    }

    // Everything else passes its input, so the output is the input through the cabinet alone.
    ToneDialProcessor processor;
    bypassTheSoundingModules (processor);
    setParameter (processor, "Gate-Enable", 0.0f);
    ASSERT_TRUE (processor.setCustomIRPath (good.getFullPathName()));
    processor.prepareToPlay (rate, blockSize);

    // A click after 0.2 s of a quiet hum (modules skip silent blocks, and a response change
    // moves on only while they process), long enough for the previous click to have died away;
    // the left output. The hum's blocks take 0.1 s of real time: the convolution builds a response
    // it is handed on its own loader (which looks every 10 ms) and crossfades to it over 0.05 s,
    // so a response change on its way sounds in this click.
    const auto renderClick = [&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0e-4f, blockSize);
            processor.processBlock (buffer, midi);
            juce::Thread::sleep (5);
        }
        std::vector<float> out;
        for (int block = 0; block < 3; ++block)
        {
            buffer.clear();
            for (int ch = 0; ch < 2 && block == 0; ++ch)
                buffer.setSample (ch, 0, 1.0f);
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return out;
    };
    const auto sameResponse = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > 1.0e-6f)
                return false;
        return true;
    };

    // The cabinet's second stage follows its switch and fades in after preparation: clicks until
    // two in a row sound the same.
    auto reference = renderClick();
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        auto next = renderClick();
        if (sameResponse (next, reference))
            break;
        reference = std::move (next);
    }
    ASSERT_TRUE (sameResponse (renderClick(), reference)) << "the cabinet never settled";

    // The file's click, and its echo 400 samples on at about half the level (the second stage
    // colours both), with nothing of note between them.
    const auto magnitudeBelow = [] (float a, float b) { return std::abs (a) < std::abs (b); };
    const auto click = (size_t)std::distance (reference.begin(),
                                              std::max_element (reference.begin(), reference.end(), magnitudeBelow));
    ASSERT_GT (std::abs (reference[click]), 0.01f);
    ASSERT_LT (click, 16u);
    EXPECT_NEAR (reference[click + echoAt] / reference[click], 0.5f, 0.05f);
    EXPECT_LT (std::abs (*std::max_element (reference.begin() + (long)click + 100,
                                            reference.begin() + (long)click + echoAt - 1,
                                            magnitudeBelow)),
               0.01f * std::abs (reference[click]));

    // A failed load while the file is in use: the path, the samples and the sound all stay.
    EXPECT_FALSE (processor.setCustomIRPath (scratchFile ("gone.wav").getFullPathName()));
    EXPECT_EQ (processor.getCustomIrPath(), good.getFullPathName());
    EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 2000);
    EXPECT_EQ (processor.cabIrValue.load(), 2);
    EXPECT_EQ (processor.cabProcessor->getSelectedIR(), 2);
    const auto& kept = processor.cabProcessor->getImpulseResponse (2);
    ASSERT_EQ (kept.getNumSamples(), 2000);
    EXPECT_EQ (kept.getReadPointer (0)[echoAt], 0.25f);
    EXPECT_TRUE (sameResponse (renderClick(), reference));

    // A failed load while another cabinet is chosen leaves that choice.
    processor.setCabIrValue (1);
    renderClick();
    EXPECT_FALSE (processor.setCustomIRPath (scratchFile ("gone.wav").getFullPathName()));
    EXPECT_EQ (processor.getCustomIrPath(), good.getFullPathName());
    EXPECT_EQ (processor.cabIrValue.load(), 1);

    // Back to the custom choice: the kept samples are used, nothing is read again. The switch
    // reaches the convolution through its loader and the second stage fades back in, so the
    // clicks go on until it sounds.
    processor.setCabIrValue (2);
    EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 2000);
    bool restored = false;
    for (int attempt = 0; attempt < 50 && !restored; ++attempt)
        restored = sameResponse (renderClick(), reference);
    EXPECT_TRUE (restored);

    processor.irTooLongError = true;
    processor.irSilentError = true;
    processor.resetIrErrorFlags();
    EXPECT_EQ (raisedFlag (processor), Flag::none);
}

TEST (CustomImpulseResponse, FloatFileWithNonFiniteSamplesIsRefused)
{
    const auto file = scratchFile ("nan.wav");
    file.deleteFile();
    juce::AudioBuffer<float> audio (1, 100);
    audio.clear();
    audio.setSample (0, 0, 1.0f);
    audio.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, 100);
    }

    ToneDialProcessor processor;
    ScopedLogCapture log;
    EXPECT_FALSE (processor.setCustomIRPath (file.getFullPathName()));
    EXPECT_TRUE (processor.irReadError.load());
    EXPECT_TRUE (log.contains ("Error: Unable to read IR file"));
    EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 0);
}

TEST (CustomImpulseResponse, AnExtensibleWavIsTakenUpTo127ChannelsAndItsOtherChunksAreNeverRead)
{
    // An extensible 16-bit WAV of that many channels, four frames of a click; the framework's reader
    // names channels past the 127th by values its channel enumeration cannot hold. A chunk of the
    // given type may come before the data, claiming the given length and holding 60 bytes.
    const auto extensibleWav = [] (int channels, const char* chunk = nullptr, juce::uint32 claimed = 0)
    {
        juce::MemoryOutputStream out;
        const auto frames = 4, dataBytes = frames * channels * 2;
        const auto chunkBytes = chunk != nullptr ? 8 + 60 : 0;
        out.write ("RIFF", 4);
        out.writeInt (4 + 8 + 40 + chunkBytes + 8 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (40);
        out.writeShort ((short)0xfffe);
        out.writeShort ((short)channels);
        out.writeInt (48000);
        out.writeInt (48000 * channels * 2);
        out.writeShort ((short)(channels * 2));
        out.writeShort (16);
        out.writeShort (22);
        out.writeShort (16);
        out.writeInt (0); // no speaker positions
        const unsigned char pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, sizeof (pcm));
        if (chunk != nullptr)
        {
            out.write (chunk, 4);
            out.writeInt ((int)claimed);
            out.writeRepeatedByte (0, 60);
        }
        out.write ("data", 4);
        out.writeInt (dataBytes);
        for (int i = 0; i < frames * channels; ++i)
            out.writeShort (i < channels ? 16000 : 0);
        return out.getMemoryBlock();
    };

    const juce::String channelsRefusal = "Error: the impulse response was refused: it names 128 channels or more";

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        Flag flag;            // raised when the file is chosen
        juce::String refusal; // the line of a refused file
    } cases[] = {
        { "2 channels", extensibleWav (2), Flag::none, {} },
        { "127 channels", extensibleWav (127), Flag::none, {} },
        { "128 channels", extensibleWav (128), Flag::file, channelsRefusal },
        { "162 channels", extensibleWav (162), Flag::file, channelsRefusal },
        // Other chunks are stepped over unread, by the length they claim: the framework's reader
        // allocated these at that length, so a few damaged bytes asked for 4 GB. Claiming past the
        // file's end, they hide the samples behind them.
        { "a whole smpl chunk", extensibleWav (2, "smpl", 60), Flag::none, {} },
        { "a smpl chunk claiming 4 GB", extensibleWav (2, "smpl", 0xffffffffu), Flag::read, {} },
        { "a bext chunk claiming 1 GB", extensibleWav (2, "bext", 1u << 30), Flag::read, {} },
        { "a cue chunk claiming past the end", extensibleWav (2, "cue ", 200), Flag::read, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& bytes = c.bytes;
        const auto taken = c.flag == Flag::none;
        const auto refusalLines = c.refusal.isNotEmpty() ? juce::StringArray (c.refusal) : juce::StringArray();
        const auto refusals = [] (const ScopedLogCapture& log)
        {
            juce::StringArray found;
            for (const auto& line : log.lines())
                if (line.contains ("was refused"))
                    found.add (line);
            return found;
        };

        // As the cabinet menu opens a file.
        const auto file = scratchFile ("channels.wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        {
            ToneDialProcessor processor;
            ScopedLogCapture log;
            EXPECT_EQ (processor.setCustomIRPath (file.getFullPathName()), taken);
            EXPECT_EQ (raisedFlag (processor), c.flag);
            EXPECT_EQ (refusals (log), refusalLines);
        }

        // As a restored state or a preset reads its embedded image.
        ScopedLogCapture log;
        juce::WavAudioFormat format;
        juce::AudioBuffer<float> ir;
        EXPECT_EQ (readIrFromWav (bytes.getData(), bytes.getSize(), ir, format, 48000, 48000.0), taken);
        EXPECT_EQ (refusals (log), refusalLines);
    }
}

// Files no reader could decode from (the framework's readers once read them for ever or died),
// through every way a response reaches the processor: chosen with "Load IR..." or the arrows, named
// by an older project (which opens any format the framework knows), embedded in a project (WAV).
// Each is refused before a reader sees it, with one line, and what played stays.
TEST (CustomImpulseResponse, AFileTheReadersCannotTakeIsRefusedOnEveryPath)
{
    const auto fourFrames = wavChunk ("data", juce::MemoryBlock (16, true));
    const auto wide = [] (int bytes)
    { return "its frames of " + juce::String (bytes) + " bytes are wider than the reader's buffer of 5760 bytes"; };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* extension;
        juce::String refusal;
    } cases[] = {
        // A 12 KB file: the reader's turn holds no whole frame, so it reads nothing, for ever.
        { "3,000 channels of 32 bits", craftedWav (3000, 32, 1), ".wav", wide (12000) },
        { "3,000 channels of 32 bits in AIFF", craftedAiff (3000, 32, 1), ".aiff", wide (12000) },
        // The reader divided its byte rate by its rate for these (SIGFPE).
        { "a byte rate its rate cannot divide",
          wavOf ({ wavChunk ("fmt ", wavFormatBody (1, 1, -1, INT_MIN, 72)), fourFrames }),
          ".wav",
          "the reader cannot decode its samples of 72 bits" },
        { "AIFF samples of 4 bits, their frame set after the data",
          aiffOf ({ aiffChunk ("SSND", juce::MemoryBlock (16, true)), aiffChunk ("COMM", aiffCommonBody (1, 4, 4)) }),
          ".aiff",
          "the reader cannot decode its samples of 4 bits" },
    };

    const auto previous = writeWavFile (scratchFile ("previous.wav"), 1, 500, 48000.0).getFullPathName();
    const auto savedDocument = stateWithAResponse();
    ASSERT_NE (savedDocument, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const FinishesWithin bound (juce::String ("loading ") + c.name);
        const auto path = writeScratchFile (juce::String ("crafted") + c.extension, c.bytes).getFullPathName();
        const auto line = "Error: the impulse response was refused: " + c.refusal;

        ToneDialProcessor processor;
        ASSERT_TRUE (processor.setCustomIRPath (previous));
        processor.resetIrErrorFlags();

        {
            SCOPED_TRACE ("chosen");
            ScopedLogCapture log;
            EXPECT_FALSE (processor.setCustomIRPath (path));
            EXPECT_EQ (raisedFlag (processor), Flag::file);
            EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");
            EXPECT_EQ (processor.getCustomIrPath(), previous);
            EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 500);
            processor.resetIrErrorFlags();
        }

        {
            SCOPED_TRACE ("named by an older project");
            const auto block = olderStateNaming (path);

            ScopedLogCapture log;
            processor.setStateInformation (block.getData(), (int)block.getSize());
            EXPECT_EQ (raisedFlag (processor), Flag::file);
            EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");
            EXPECT_EQ (processor.cabIrValue.load(), 1);
            processor.resetIrErrorFlags();
        }

        if (juce::String (c.extension) == ".wav")
        {
            SCOPED_TRACE ("embedded in a project");
            const auto block = stateEmbedding (*savedDocument, c.bytes);

            ScopedLogCapture log;
            processor.setStateInformation (block.getData(), (int)block.getSize());
            EXPECT_EQ (raisedFlag (processor), Flag::read);
            EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");
            EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 0);
            EXPECT_EQ (processor.cabIrValue.load(), 0);
        }
    }
}

// A compressed response keeps all of its samples: what it holds is its decoder's count, not what its
// bytes would hold as PCM.
TEST (CustomImpulseResponse, ACompressedFileKeepsItsWholeLength)
{
    // No negative samples: the framework's FLAC reader shifts samples left, which the sanitizer build
    // stops at for negative ones.
    juce::AudioBuffer<float> response (1, 4800);
    for (int i = 0; i < response.getNumSamples(); ++i)
        response.setSample (0, i, 0.5f * std::exp (-(float)i / 400.0f));

    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const struct
    {
        juce::AudioFormat* format;
        const char* name;
        int bits, quality;
    } cases[] = {
        { &flac, "whole.flac", 24, 0 },
        { &ogg, "whole.ogg", 16, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = scratchFile (c.name);
        file.deleteFile();
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                c.format->createWriterFor (file.createOutputStream().release(), 48000.0, 1, c.bits, {}, c.quality));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples()));
        }

        ToneDialProcessor processor;
        ASSERT_TRUE (processor.setCustomIRPath (file.getFullPathName()));
        EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 4800);
    }
}

// Files whose headers once cost the framework's readers minutes and gigabytes, through every way a
// response reaches the processor: each is taken with its samples, in a moment.
TEST (CustomImpulseResponse, AHostileFileIsTakenOnEveryPathWithItsSamples)
{
    const auto savedDocument = stateWithAResponse();
    ASSERT_NE (savedDocument, nullptr);

    for (const auto& file : hostileAudioFiles())
    {
        SCOPED_TRACE (file.name);
        const FinishesWithin bound ("loading " + file.name);
        const auto path = writeScratchFile ("hostile." + file.extension, file.bytes).getFullPathName();

        {
            SCOPED_TRACE ("chosen");
            ToneDialProcessor processor;
            EXPECT_TRUE (processor.setCustomIRPath (path));
            EXPECT_EQ (raisedFlag (processor), Flag::none);
            EXPECT_EQ (processor.customIrBuffer.getNumSamples(), (int)file.frames);
        }

        {
            SCOPED_TRACE ("named by an older project");
            const auto block = olderStateNaming (path);

            ToneDialProcessor processor;
            processor.setStateInformation (block.getData(), (int)block.getSize());
            EXPECT_EQ (raisedFlag (processor), Flag::none);
            EXPECT_EQ (processor.cabIrValue.load(), 2);
            EXPECT_EQ (processor.customIrBuffer.getNumSamples(), (int)file.frames);
        }

        if (file.extension == "wav")
        {
            SCOPED_TRACE ("embedded in a project");
            const auto block = stateEmbedding (*savedDocument, file.bytes);

            ToneDialProcessor processor;
            processor.setStateInformation (block.getData(), (int)block.getSize());
            EXPECT_EQ (raisedFlag (processor), Flag::none);
            EXPECT_EQ (processor.customIrBuffer.getNumSamples(), (int)file.frames);
        }
    }
}

// A decoder may search all of a file for its first frame (a sparse file of 10 GB named .flac took
// two minutes): a file larger than any response is too long before a decoder sees it, chosen or named
// by a project.
TEST (CustomImpulseResponse, AFileLargerThanAnyResponseIsTooLongBeforeADecoderSeesIt)
{
    const auto sparse = scratchFile ("sparse.flac");
    const auto flac = hostileAudioFiles (64 * 1024).back();
    ASSERT_EQ (flac.extension, "flac");
    ASSERT_TRUE (sparse.replaceWithData (flac.bytes.getData(), flac.bytes.getSize()));
    constexpr juce::int64 size = (juce::int64)10 << 30;
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), size), 0);
    const juce::String line = "Error: IR too long: the file holds " + juce::String (size) + " bytes, more than the "
                              + juce::String (ToneDialProcessorBase::largestCustomIrFileBytes) + " a response can take";

    const FinishesWithin bound ("loading a sparse file of 10 GB");
    ToneDialProcessor processor;
    {
        ScopedLogCapture log;
        EXPECT_FALSE (processor.setCustomIRPath (sparse.getFullPathName()));
        EXPECT_EQ (raisedFlag (processor), Flag::tooLong);
        EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");
        processor.resetIrErrorFlags();
    }
    {
        const auto block = olderStateNaming (sparse.getFullPathName());

        ScopedLogCapture log;
        processor.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (raisedFlag (processor), Flag::tooLong);
        EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");
    }
    sparse.deleteFile();
}

// A good response in a file whose owner has not let this user read it: the user is told that, not
// that the file is broken, and what plays stays. Root reads every file, so the load runs as another
// user, in a process of its own.
TEST (CustomImpulseResponseDeathTest, AFileThisUserMayNotReadIsSaidSoAndChangesNothing)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    if (!canBecomeUnprivilegedUser())
        GTEST_SKIP() << "this sandbox lets no process leave root";
    const auto locked = writeUnreadableWavFile ("locked.wav");

    EXPECT_EXIT (
        {
            if (!becomeUnprivilegedUser())
                std::_Exit (3);
            ToneDialProcessor processor;
            const auto before = processor.getCustomIrPath();
            const auto loaded = processor.setCustomIRPath (locked.getFullPathName());
            const auto reason = CustomIrLoadError::fromFlags (processor.irFileError.load(),
                                                              processor.irReadError.load(),
                                                              processor.irSilentError.load(),
                                                              processor.irTooLongError.load(),
                                                              processor.irPermissionError.load());
            std::cerr << CustomIrLoadError::message (
                reason, locked.getFullPathName(), ToneDialProcessorBase::longestCustomIrSeconds)
                      << std::endl;
            std::_Exit (!loaded && processor.getCustomIrPath() == before ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "No permission to read the file: locked\\.wav");

    locked.getParentDirectory().deleteRecursively();
}
