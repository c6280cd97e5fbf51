// The take recorder: a background thread writes the first channel of each block to a WAV file.
#include "practice/RecordingWriter.h"
#include "TakeFiles.h"
#include "support/CraftedAudio.h"
#include "support/HostileAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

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

// A file that cannot be made leaves the writer idle, and the reason for the user names the file
// and gives the system's word for why.
TEST (RecordingWriter, AnUnwritableFileLeavesTheWriterIdleAndSaysWhy)
{
    const auto blocker = testing_support::scratchFile ("take-blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a regular file"));

    struct Case
    {
        juce::File file;
        const char* reason;
    };

    for (const auto& c : { Case { juce::File ("/nonexistent-folder/take.wav"), "No such file or directory" },
                           Case { blocker.getChildFile ("take.wav"), "Not a directory" } })
    {
        SCOPED_TRACE (c.file.getFullPathName());
        testing_support::ScopedLogCapture log;
        RecordingWriter writer;
        writer.setSampleRate (44100.0);
        EXPECT_FALSE (writer.startRecording (c.file));
        EXPECT_FALSE (writer.isRecording());
        EXPECT_FALSE (writer.hasTake());
        EXPECT_EQ (log.lines().size(), 1) << log.lines().joinIntoString ("\n");
        EXPECT_TRUE (log.lines()[0].contains (c.file.getFullPathName()));
        EXPECT_EQ (writer.getStartFailureReason(),
                   "the file " + c.file.getFullPathName() + " cannot be written (" + c.reason + ")");
    }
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

//==============================================================================
// The take's own file refused: the take stops at once, says why in the system's words, and what
// reached the disk stays a complete take.
namespace
{
    /** Writes blocks of the first channel of the audio, a little faster than real time, until the
        writer stops taking them or the audio ends; how many samples it took. */
    int writeUntilStopped (RecordingWriter& writer, const juce::AudioBuffer<float>& audio, int blockSize)
    {
        int written = 0;
        for (int start = 0; start + blockSize <= audio.getNumSamples() && writer.isRecording(); start += blockSize)
        {
            const float* channels[] = { audio.getReadPointer (0, start), audio.getReadPointer (1, start) };
            writer.write (channels, blockSize);
            written += blockSize;
            juce::Thread::sleep (2);
        }
        // The thread may need a moment to hear of the failure after the last block.
        for (int i = 0; i < 500 && writer.isRecording(); ++i)
            juce::Thread::sleep (10);
        return written;
    }

    /** In a death test's child: records into the file under a file size limit, which makes the system
        refuse the file as a full disk does, in its own words ("File too large"); the limit stays in
        the child. Ends the child with 0 when the take behaved, else lists what went wrong. */
    [[noreturn]] void recordOnALimitedDisk (const juce::File& file, rlim_t fileSizeLimit)
    {
        constexpr double rate = 48000.0;
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { fileSizeLimit, fileSizeLimit };
        if (setrlimit (RLIMIT_FSIZE, &limit) != 0)
            std::_Exit (3);

        juce::StringArray problems;
        const auto expect = [&] (bool holds, const juce::String& what)
        {
            if (!holds)
                problems.add (what);
        };

        testing_support::ScopedLogCapture log;
        RecordingWriter writer;
        writer.setSampleRate (rate);
        const auto started = writer.startRecording (file);
        const juce::String tooLarge ("File too large");

        if (fileSizeLimit < 100)
        {
            // Not even the header fits.
            expect (!started && !writer.hasTake(), "a take started");
            expect (writer.getStartFailureReason()
                        == "the file " + file.getFullPathName() + " cannot be written (" + tooLarge + ")",
                    "start reason: " + writer.getStartFailureReason());
            expect (!file.exists(), "the file was left");
        }
        else
        {
            const auto audio = take_files::sineLeftNoiseRight (rate, 4 * (int)rate);
            const auto written = writeUntilStopped (writer, audio, 480);
            expect (started, "no take started");
            expect (!writer.isRecording(), "still recording");
            expect (writer.hasTake(), "the take was not kept for stop()");
            expect (written < audio.getNumSamples(), "the take never stopped");
            writer.stop();
            expect (!writer.hasTake(), "stop() did not close the take");
            expect (writer.getWriteFailure() == tooLarge, "failure: " + writer.getWriteFailure());
            expect (writer.getLostSamples() == 0, "counted as lost: " + juce::String (writer.getLostSamples()));

            // All the disk took, as a complete take.
            const auto wav = take_files::parseWav (file);
            expect (wav.valid && wav.complete, "not a complete WAV");
            const auto kept = (int)wav.samples.size();
            expect (kept >= ((int)fileSizeLimit - 200) / 2 && kept <= (int)fileSizeLimit / 2,
                    "kept " + juce::String (kept));
            expect (kept > 0 && take_files::correlation (wav.samples.data(), audio.getReadPointer (0), kept) > 0.9999,
                    "the kept audio is not the take's start");
            expect (log.count ("RecordingWriter: the take stopped: " + file.getFullPathName() + " cannot be written ("
                               + tooLarge + "); " + juce::String ((double)kept / rate, 2) + " s of it are kept")
                        == 1,
                    log.lines().joinIntoString (" | "));
            expect (!log.lines().joinIntoString ("\n").contains ("could not keep up"), "loss reported");
        }

        std::cerr << problems.joinIntoString ("\n") << std::endl;
        std::_Exit (problems.isEmpty() ? 0 : 1);
    }
} // namespace

TEST (RecordingWriterDeathTest, ADiskThatRefusesTheFileStopsTheTakeAtOnceAndKeepsWhatItTook)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto file = tempTake();
    file.deleteFile();

    for (const auto& [name, limit] : { std::pair<const char*, rlim_t> { "during the take", 64 * 1024 },
                                       std::pair<const char*, rlim_t> { "at the header", 50 } })
    {
        SCOPED_TRACE (name);
        EXPECT_EXIT (recordOnALimitedDisk (file, limit), ::testing::ExitedWithCode (0), "");
    }
    file.deleteFile();
}

// The folder is removed during the take (the system would let the writer go on into a file nobody can
// reach, lost when it closes): the take stops within a second or two, and what was recorded is
// written at its name again, complete.
TEST (RecordingWriter, ATakeWhoseFolderIsRemovedStopsAndIsWrittenBackWhole)
{
    const auto folder = testing_support::scratchFile ("take-folder-removed");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("take.wav");

    testing_support::ScopedLogCapture log;
    RecordingWriter writer;
    writer.setSampleRate (48000.0);
    ASSERT_TRUE (writer.startRecording (file));
    writeBlocks (writer, 40, 480, 0.5f, 0.0f);
    // Some of it on disk, the rest in the writer's hands.
    for (int i = 0; i < 1000 && file.getSize() <= 1000; ++i)
        juce::Thread::sleep (10);
    ASSERT_GT (file.getSize(), 1000);
    ASSERT_TRUE (folder.deleteRecursively());

    int blocks = 40;
    for (int i = 0; i < 1000 && writer.isRecording(); ++i, ++blocks)
    {
        writeBlocks (writer, 1, 480, 0.5f, 0.0f);
        juce::Thread::sleep (10);
    }
    EXPECT_FALSE (writer.isRecording());
    writer.stop();
    EXPECT_EQ (writer.getWriteFailure(), "No such file or directory");

    const auto wav = take_files::parseWav (file);
    ASSERT_TRUE (wav.valid);
    EXPECT_TRUE (wav.complete);
    EXPECT_GE (wav.samples.size(), (size_t)(40 * 480));
    EXPECT_LE (wav.samples.size(), (size_t)(blocks * 480));
    EXPECT_TRUE (
        std::all_of (wav.samples.begin(), wav.samples.end(), [] (float v) { return std::abs (v - 0.5f) < 1.0e-3f; }));
    EXPECT_EQ (log.count ("RecordingWriter: " + file.getFullPathName()
                          + " was removed during the take; what was recorded is written there again"),
               1)
        << log.lines().joinIntoString ("\n");
    folder.deleteRecursively();
}

// Another file takes the name during the take: the take stops, leaves that file alone, and the line
// says how much audio the name now holds. Files whose headers once cost the framework's reader
// minutes (per label, the rest of the file read again) are read in about their size: the line gives
// the frames they really hold.
TEST (RecordingWriter, AHostileFileThatTookTheTakesNameIsReadInAboutItsSize)
{
    constexpr double rate = 48000.0;
    const auto folder = testing_support::scratchFile ("take-name-taken");

    for (const auto& hostile : testing_support::hostileAudioFiles())
    {
        if (hostile.extension != "wav")
            continue;

        SCOPED_TRACE (hostile.name);
        ASSERT_EQ (hostile.sampleRate, rate);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("take.wav");

        testing_support::ScopedLogCapture log;
        RecordingWriter writer;
        writer.setSampleRate (rate);
        ASSERT_TRUE (writer.startRecording (file));
        writeBlocks (writer, 10, 480, 0.5f, 0.0f);
        // A new file at the name: the take's own is no longer in place.
        ASSERT_TRUE (file.replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));

        for (int i = 0; i < 1000 && writer.isRecording(); ++i)
        {
            writeBlocks (writer, 1, 480, 0.5f, 0.0f);
            juce::Thread::sleep (10);
        }
        EXPECT_FALSE (writer.isRecording());
        {
            const testing_support::FinishesWithin bound ("the take's finish on " + hostile.name);
            writer.stop();
        }

        juce::MemoryBlock atTheName;
        EXPECT_TRUE (file.loadFileAsData (atTheName) && atTheName == hostile.bytes)
            << "the file at the name was changed";
        EXPECT_EQ (log.count ("RecordingWriter: the take stopped: " + file.getFullPathName()
                              + " cannot be written (No such file or directory); "
                              + juce::String ((double)hostile.frames / rate, 2) + " s of it are kept"),
                   1)
            << log.lines().joinIntoString ("\n");
        EXPECT_EQ (RecordingWriter::framesKept (file), hostile.frames);
    }
    folder.deleteRecursively();
}
