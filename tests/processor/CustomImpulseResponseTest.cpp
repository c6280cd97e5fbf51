// Loading a user's impulse-response file, its checks and its error flags.
#include "ProcessorTestHelpers.h"
#include "support/TestHelpers.h"

#include <sys/stat.h>

using namespace testing_support;

namespace
{
    enum class Flag
    {
        none,
        file,
        read,
        tooLong
    };

    Flag raisedFlag (const ToneDialProcessorBase& p)
    {
        if (p.irFileError.load())
            return Flag::file;
        if (p.irReadError.load())
            return Flag::read;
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
    ToneDialProcessor processor;
    const auto good = writeWavFile (scratchFile ("good.wav"), 1, 2000, 44100.0).getFullPathName();
    ASSERT_TRUE (processor.setCustomIRPath (good));
    processor.setCabIrValue (1);

    EXPECT_FALSE (processor.setCustomIRPath (scratchFile ("gone.wav").getFullPathName()));
    EXPECT_EQ (processor.getCustomIrPath(), good);
    EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 2000);
    EXPECT_EQ (processor.cabIrValue.load(), 1);

    // Back to the custom choice: the kept samples are used, nothing is read again.
    processor.setCabIrValue (2);
    EXPECT_EQ (processor.customIrBuffer.getNumSamples(), 2000);

    processor.irTooLongError = true;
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
