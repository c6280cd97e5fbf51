// The take recorder: a background thread writes the first channel of each block to a WAV file.
#include "practice/RecordingWriter.h"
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
    RecordingWriter writer;
    writer.startRecording (tempTake());
    EXPECT_FALSE (writer.isRecording());
    writeBlocks (writer, 2, 64, 0.5f, 0.5f); // dropped, no crash
    writer.stop();                           // nothing to stop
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
    RecordingWriter writer;
    writer.setSampleRate (44100.0);
    writer.startRecording (juce::File ("/nonexistent-folder/take.wav"));
    EXPECT_FALSE (writer.isRecording());
}
