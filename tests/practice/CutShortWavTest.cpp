// A take whose file the program never closed reads as empty: its audio lies behind a header that
// still says the data is empty. Such a file is found and mended; every other file is left alone.
#include "practice/CutShortWav.h"
#include "TakeFiles.h"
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
        juce::int64 framesOnDisk; // 0: not a cut-short WAV, left alone
    };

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

    EXPECT_EQ (hv::CutShortWav::framesOnDisk (file), param.framesOnDisk);
    EXPECT_EQ (hv::CutShortWav::mend (file), param.framesOnDisk > 0);

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    if (param.framesOnDisk == 0)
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
    EXPECT_EQ (hv::CutShortWav::framesOnDisk (file), 0) << "mended twice";
}

INSTANTIATE_TEST_SUITE_P (
    Practice,
    CutShortWavFiles,
    ::testing::Values (
        FileCase { "cutShort",
                   [] (const juce::File& f) { return take_files::writeCutShortMonoTake (f, rate, length); },
                   length },
        FileCase { "cutShortInTheMiddleOfASample",
                   [] (const juce::File& f)
                   {
                       // The last sample only half on disk: it is left out.
                       return take_files::writeCutShortMonoTake (f, rate, length) && f.appendData ("\x01", 1);
                   },
                   length },
        FileCase { "cutShortBeforeAnyAudio",
                   [] (const juce::File& f) { return take_files::writeCutShortMonoTake (f, rate, 0); },
                   0 },
        FileCase { "complete", [] (const juce::File& f) { return take_files::writeMonoTake (f, rate, length); }, 0 },
        FileCase { "completeButEmpty", [] (const juce::File& f) { return take_files::writeMonoTake (f, rate, 0); }, 0 },
        FileCase { "headerCutInTheFormat",
                   [] (const juce::File& f)
                   {
                       juce::MemoryBlock bytes;
                       return take_files::writeCutShortMonoTake (f, rate, length) && f.loadFileAsData (bytes)
                              && f.replaceWithData (bytes.getData(), 30);
                   },
                   0 },
        FileCase {
            "notAWav", [] (const juce::File& f) { return f.replaceWithText ("RIFF but not a WAVE at all"); }, 0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
