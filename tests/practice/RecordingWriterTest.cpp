// The take recorder: a background thread writes the first channel of each block to a WAV file.
#include "practice/RecordingWriter.h"
#include "TakeFiles.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    juce::File tempTake()
    {
        return testing_support::scratchFile ("TmpRecTest.wav");
    }

    std::unique_ptr<juce::AudioFormatReader> openTake (const juce::File& file)
    {
        auto stream = file.createInputStream();
        if (stream == nullptr)
            return {};
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
    }

    void writeBlocks (RecordingWriter& writer, int blocks, int blockSize, float left, float right)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
            }
            writer.write (buffer.getArrayOfReadPointers(), blockSize);
        }
    }
} // namespace

TEST (RecordingWriter, OwnsARunningRecordingThread)
{
    RecordingWriter writer;
    EXPECT_EQ (writer.getBackgroundThread().getThreadName(), "Recording Thread");
    EXPECT_TRUE (writer.getBackgroundThread().isThreadRunning());
    EXPECT_FALSE (writer.isRecording());
}

TEST (RecordingWriter, UnpreparedWriterRecordsNothing)
{
    testing_support::ScopedLogCapture log;
    RecordingWriter writer;
    EXPECT_FALSE (writer.startRecording (tempTake()));
    EXPECT_FALSE (writer.isRecording());
    EXPECT_EQ (log.lines().size(), 1) << log.lines().joinIntoString ("\n");
    EXPECT_TRUE (log.lines()[0].startsWith ("RecordingWriter: no take started"));
    EXPECT_TRUE (writer.getStartFailureReason().isNotEmpty());
    EXPECT_FALSE (tempTake().exists());
    writeBlocks (writer, 2, 64, 0.5f, 0.5f); // dropped, no crash
    writer.stop();                           // nothing to stop
    EXPECT_EQ (log.lines().size(), 1);
}

TEST (RecordingWriter, WritesTheFirstChannelAsMono16BitWav)
{
    const auto file = tempTake();
    {
        RecordingWriter writer;
        writer.setSampleRate (48000.0);
        writer.startRecording (file);
        ASSERT_TRUE (writer.isRecording());

        writeBlocks (writer, 10, 256, 0.5f, -0.25f);
        writer.stop();
        EXPECT_FALSE (writer.isRecording());
    }

    auto reader = openTake (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 2560);

    juce::AudioBuffer<float> take (1, 2560);
    reader->read (&take, 0, 2560, 0, true, false);
    EXPECT_NEAR (take.getSample (0, 0), 0.5f, 1.0e-3f);
    EXPECT_NEAR (take.getSample (0, 2559), 0.5f, 1.0e-3f);
    file.deleteFile();
}

TEST (RecordingWriter, ANewTakeReplacesTheOldOne)
{
    const auto file = tempTake();
    RecordingWriter writer;
    writer.setSampleRate (44100.0);

    writer.startRecording (file);
    writeBlocks (writer, 8, 512, 0.1f, 0.0f);
    writer.startRecording (file);
    ASSERT_TRUE (writer.isRecording());
    writeBlocks (writer, 2, 100, 0.2f, 0.0f);
    writer.stop();

    auto reader = openTake (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 200);
    file.deleteFile();
}

TEST (RecordingWriter, AnUnwritableFileLeavesTheWriterIdle)
{
    testing_support::ScopedLogCapture log;
    RecordingWriter writer;
    writer.setSampleRate (44100.0);
    EXPECT_FALSE (writer.startRecording (juce::File ("/nonexistent-folder/take.wav")));
    EXPECT_FALSE (writer.isRecording());
    EXPECT_EQ (log.lines().size(), 1) << log.lines().joinIntoString ("\n");
    EXPECT_TRUE (log.lines()[0].contains ("/nonexistent-folder/take.wav"));
    EXPECT_TRUE (writer.getStartFailureReason().contains ("/nonexistent-folder/take.wav"));
}

TEST (RecordingWriter, RecordsTheLeftChannelOfAStereoRenderThread)
{
    constexpr double rate = 48000.0;
    constexpr int length = 48000;
    const auto file = tempTake();
    const auto audio = take_files::sineLeftNoiseRight (rate, length);

    RecordingWriter writer;
    writer.setSampleRate (rate);
    ASSERT_TRUE (writer.startRecording (file));
    take_files::writeFromRenderThread (writer, audio, 512);
    writer.stop();
    EXPECT_EQ (writer.getLostSamples(), 0);

    const auto wav = take_files::parseWav (file);
    ASSERT_TRUE (wav.valid) << wav.chunkIds.joinIntoString (" ");
    EXPECT_EQ (wav.formatTag, 1); // integer PCM
    EXPECT_EQ (wav.numChannels, 1);
    EXPECT_EQ (wav.sampleRate, 48000);
    EXPECT_EQ (wav.bitsPerSample, 16);
    // No metadata: the format and the samples, and the framework's padding chunk at most.
    for (auto& id : wav.chunkIds)
        EXPECT_TRUE (id == "fmt " || id == "data" || id == "JUNK") << id;
    ASSERT_EQ ((int)wav.samples.size(), length);

    EXPECT_GT (take_files::correlation (wav.samples.data(), audio.getReadPointer (0), length), 0.9999);
    EXPECT_LT (std::abs (take_files::correlation (wav.samples.data(), audio.getReadPointer (1), length)), 0.05);
    file.deleteFile();
}

// A device that changes its rate prepares the processor again: the take at the old rate ends
// there, complete, and nothing at the new rate goes into it. A new preparation at the same rate
// (another block size) leaves the take running.
TEST (RecordingWriter, ARateChangeEndsTheTakeWhereItHappens)
{
    const auto file = tempTake();
    RecordingWriter writer;
    writer.setSampleRate (48000.0);
    ASSERT_TRUE (writer.startRecording (file));
    writeBlocks (writer, 10, 256, 0.5f, 0.0f);

    writer.setSampleRate (48000.0);
    EXPECT_TRUE (writer.isRecording());
    EXPECT_FALSE (writer.takeEndedByRateChange());
    writeBlocks (writer, 5, 256, 0.5f, 0.0f);

    testing_support::ScopedLogCapture log;
    writer.setSampleRate (44100.0);
    EXPECT_FALSE (writer.isRecording());
    EXPECT_EQ (
        log.lines(),
        juce::StringArray ("RecordingWriter: the take ended: the sample rate changed from 48000 Hz to 44100 Hz"));
    writeBlocks (writer, 5, 256, -0.5f, 0.0f); // the new rate's blocks go nowhere

    // Complete without a stop: the header names the old rate and the length of what was written.
    const auto wav = take_files::parseWav (file);
    ASSERT_TRUE (wav.valid);
    EXPECT_TRUE (wav.complete);
    EXPECT_EQ (wav.sampleRate, 48000);
    ASSERT_EQ (wav.samples.size(), (size_t)(15 * 256));
    EXPECT_NEAR (wav.samples.back(), 0.5f, 1.0e-3f);

    // Seen once; a stop afterwards has nothing left to do.
    EXPECT_TRUE (writer.takeEndedByRateChange());
    EXPECT_FALSE (writer.takeEndedByRateChange());
    writer.stop();
    EXPECT_EQ (take_files::parseWav (file).samples.size(), (size_t)(15 * 256));

    // The next take runs at the new rate, and a start clears a change nobody asked about.
    writer.setSampleRate (48000.0);
    ASSERT_TRUE (writer.startRecording (file));
    writer.setSampleRate (44100.0);
    ASSERT_TRUE (writer.startRecording (file));
    EXPECT_FALSE (writer.takeEndedByRateChange());
    writeBlocks (writer, 2, 256, 0.5f, 0.0f);
    writer.stop();
    EXPECT_EQ (take_files::parseWav (file).sampleRate, 44100);
    file.deleteFile();
}

TEST (RecordingWriter, StopWhileIdleDoesNothing)
{
    testing_support::ScopedLogCapture log;
    const auto file = tempTake();
    file.deleteFile();

    RecordingWriter writer;
    writer.setSampleRate (48000.0);
    writer.stop();
    writer.stop();
    EXPECT_FALSE (writer.isRecording());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (writer.getLostSamples(), 0);
    EXPECT_TRUE (log.lines().isEmpty()) << log.lines().joinIntoString ("\n");
}

//==============================================================================
// A writer that cannot keep up loses samples; every one of them is counted and reported once.
struct OverrunCase
{
    const char* name;
    bool holdBackgroundThread;
    int blockPauseMs; // slows the render thread down, so a running background thread keeps up
};

void PrintTo (const OverrunCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingWriterOverrun : public ::testing::TestWithParam<OverrunCase>
{
};

TEST_P (RecordingWriterOverrun, CountsEverySampleThatNeverReachedTheFile)
{
    constexpr double rate = 48000.0;
    constexpr int length = 3 * 48000; // more than the FIFO's two seconds
    const auto& param = GetParam();
    const auto file = tempTake();
    const auto audio = take_files::sineLeftNoiseRight (rate, length);

    testing_support::ScopedLogCapture log;
    RecordingWriter writer;
    writer.setSampleRate (rate);
    writer.holdBackgroundWritesForTests (param.holdBackgroundThread);
    ASSERT_TRUE (writer.startRecording (file));
    take_files::writeFromRenderThread (writer, audio, 512, param.blockPauseMs);
    writer.stop();
    writer.holdBackgroundWritesForTests (false);

    const auto lost = writer.getLostSamples();
    const auto wav = take_files::parseWav (file);
    ASSERT_TRUE (wav.valid);
    EXPECT_EQ ((juce::int64)wav.samples.size() + lost, length);

    const auto lossLines = [&]
    {
        int n = 0;
        for (auto& line : log.lines())
            n += line.startsWith ("RecordingWriter: the take lost") ? 1 : 0;
        return n;
    }();

    if (param.holdBackgroundThread)
    {
        // The FIFO holds two seconds; the third never fitted.
        EXPECT_GE (lost, 48000);
        EXPECT_EQ (lossLines, 1) << log.lines().joinIntoString ("\n");
    }
    else
    {
        EXPECT_EQ (lost, 0);
        EXPECT_EQ (lossLines, 0) << log.lines().joinIntoString ("\n");
    }
    file.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Writer,
                          RecordingWriterOverrun,
                          ::testing::Values (OverrunCase { "heldBack", true, 0 }, OverrunCase { "running", false, 5 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
