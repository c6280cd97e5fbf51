// A take whose file the program never closed reads as empty: its audio lies behind a header that
// still says the data is empty. A take the disk stopped taking claims more than the file holds.
// Such files are found and mended to the audio on disk; every other file is left alone.
#include "practice/CutShortWav.h"
#include "TakeFiles.h"
#include "support/CountingInputStream.h"
#include "support/HostileAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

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

// A take left open behind a megabyte of empty sampler chunks: finding its frames reads the file once,
// in calls of many bytes, not a seek and a read a chunk (which took half a second a megabyte).
TEST (CutShortWav, ATakeBehindManyChunksIsFoundInAFewReads)
{
    const auto files = testing_support::hostileAudioFiles();
    const auto found = std::find_if (
        files.begin(), files.end(), [] (const auto& f) { return f.name.contains ("empty sampler chunks"); });
    ASSERT_NE (found, files.end());

    // The writer never closed it: its data chunk still says it is empty.
    auto bytes = found->bytes;
    auto* data = static_cast<char*> (bytes.getData());
    const auto at = std::string_view (data, bytes.getSize()).rfind ("data");
    ASSERT_NE (at, std::string_view::npos);
    std::memset (data + at + 4, 0, 4);

    testing_support::CountingInputStream counting (bytes);
    EXPECT_EQ (hv::CutShortWav::framesOnDisk (counting), found->frames);
    EXPECT_LE (counting.calls, 100);
    EXPECT_LE (counting.bytesRead, 2 * (juce::int64)bytes.getSize());
}
