// A take whose file the program never closed reads as empty: its audio lies behind a header that
// still says the data is empty. A take the disk stopped taking claims more than the file holds.
// Such files are found and mended to the audio on disk; every other file is left alone.
#include "practice/CutShortWav.h"
#include "TakeFiles.h"
#include "support/CraftedAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int length = 4800;

    struct FileCase
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        juce::int64 framesOnDisk; // after mending
        bool cutShort;            // false: left alone
    };

    /** A complete take of that many frames, then cut after keptFrames (and extraBytes more), as the
        disk leaves a take it stopped taking: the header claims them all. */
    bool writeTakeTheDiskCut (const juce::File& f, juce::int64 frames, juce::int64 keptFrames, int extraBytes = 0)
    {
        juce::MemoryBlock bytes;
        if (!take_files::writeMonoTake (f, rate, frames) || !f.loadFileAsData (bytes))
            return false;
        const auto header = (juce::int64)bytes.getSize() - frames * 2;
        return f.replaceWithData (bytes.getData(), (size_t)(header + keptFrames * 2 + extraBytes));
    }

    void PrintTo (const FileCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class CutShortWavFiles : public ::testing::TestWithParam<FileCase>
    {
    };
} // namespace

TEST_P (CutShortWavFiles, AreFoundAndMendedOrLeftAlone)
{
    const auto& param = GetParam();
    const auto file = testing_support::scratchFile (juce::String ("cut-short-") + param.name + ".wav");
    ASSERT_TRUE (param.make (file));
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    EXPECT_EQ (hv::CutShortWav::isCutShort (file), param.cutShort);
    EXPECT_EQ (hv::CutShortWav::framesOnDisk (file), param.cutShort ? param.framesOnDisk : 0);
    EXPECT_EQ (hv::CutShortWav::mend (file), param.cutShort);

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    if (!param.cutShort)
    {
        EXPECT_TRUE (after == before) << "a file that is no cut-short take was changed";
        return;
    }

    // The mended take reads as the complete take does, sample for sample.
    const auto complete = testing_support::scratchFile (juce::String ("complete-") + param.name + ".wav");
    ASSERT_TRUE (take_files::writeMonoTake (complete, rate, param.framesOnDisk));
    const auto mended = take_files::parseWav (file);
    const auto expected = take_files::parseWav (complete);
    ASSERT_TRUE (mended.valid);
    EXPECT_EQ (mended.samples, expected.samples);
    EXPECT_EQ (mended.sampleRate, expected.sampleRate);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, param.framesOnDisk);
    EXPECT_FALSE (hv::CutShortWav::isCutShort (file)) << "mended twice";
}

INSTANTIATE_TEST_SUITE_P (
    Practice,
    CutShortWavFiles,
    ::testing::Values (
        FileCase { "cutShort",
                   [] (const juce::File& f) { return take_files::writeCutShortMonoTake (f, rate, length); },
                   length,
                   true },
        FileCase { "cutShortInTheMiddleOfASample",
                   [] (const juce::File& f)
                   {
                       // The last sample only half on disk: it is left out.
                       return take_files::writeCutShortMonoTake (f, rate, length) && f.appendData ("\x01", 1);
                   },
                   length,
                   true },
        FileCase { "cutShortBeforeAnyAudio",
                   [] (const juce::File& f) { return take_files::writeCutShortMonoTake (f, rate, 0); },
                   0,
                   false },
        FileCase { "claimsMoreThanTheDiskTook",
                   [] (const juce::File& f) { return writeTakeTheDiskCut (f, 2 * length, length); },
                   length,
                   true },
        FileCase { "claimsMoreAndEndsInTheMiddleOfASample",
                   [] (const juce::File& f) { return writeTakeTheDiskCut (f, 2 * length, length, 1); },
                   length,
                   true },
        FileCase { "claimsAudioTheDiskNeverTook",
                   [] (const juce::File& f) { return writeTakeTheDiskCut (f, length, 0); },
                   0,
                   true },
        FileCase { "complete",
                   [] (const juce::File& f) { return take_files::writeMonoTake (f, rate, length); },
                   length,
                   false },
        FileCase {
            "completeButEmpty", [] (const juce::File& f) { return take_files::writeMonoTake (f, rate, 0); }, 0, false },
        FileCase { "headerCutInTheFormat",
                   [] (const juce::File& f)
                   {
                       juce::MemoryBlock bytes;
                       return take_files::writeCutShortMonoTake (f, rate, length) && f.loadFileAsData (bytes)
                              && f.replaceWithData (bytes.getData(), 30);
                   },
                   0,
                   false },
        FileCase { "notAWav",
                   [] (const juce::File& f) { return f.replaceWithText ("RIFF but not a WAVE at all"); },
                   0,
                   false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
    /** The read calls this process has made to the system so far. */
    juce::int64 readCalls()
    {
        for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/io").loadFileAsString()))
            if (line.startsWith ("syscr:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        return -1;
    }
} // namespace

// Any file can stand at the take's name. One of 100,000 empty chunks (800 KB) before the take's
// audio is found, measured and mended in a few reads of it, not a read per chunk.
TEST (CutShortWav, AFileOfManySmallChunksIsWalkedInAFewReads)
{
    std::vector<juce::MemoryBlock> chunks { testing_support::wavChunk (
        "fmt ", testing_support::wavFormatBody (1, 1, (int)rate, (int)rate * 2, 16)) };
    chunks.resize (1 + 100000, testing_support::wavChunk ("smpl", {}));
    // The data chunk the writer left empty, the audio behind it.
    chunks.push_back (testing_support::wavChunk ("data", juce::MemoryBlock ((size_t)length * 2, true), 0u));
    const auto file =
        testing_support::writeScratchFile ("cut-short-behind-many-chunks.wav", testing_support::wavOf (chunks));

    const auto before = readCalls();
    ASSERT_GE (before, 0);
    EXPECT_TRUE (hv::CutShortWav::isCutShort (file));
    EXPECT_EQ (hv::CutShortWav::framesOnDisk (file), length);
    EXPECT_TRUE (hv::CutShortWav::mend (file));
    EXPECT_FALSE (hv::CutShortWav::isCutShort (file));
    // Four walks of the file, each a read per 64 KB at most, and the reads of the count itself.
    EXPECT_LE (readCalls() - before, 200);
}
