// The take's files: the temporary take in the product folder, and saving it into the recordings
// folder as WAV or Ogg Vorbis without ever overwriting, escaping the folder or losing the take.
#include "practice/RecordingFileHandler.h"
#include "TakeFiles.h"
#include "practice/RecordingWriter.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr double takeRate = 48000.0;
    constexpr int takeLength = 48000;

    juce::Array<juce::File> everythingIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories, false); // hidden ones too
    }

    int linesStartingWith (const testing_support::ScopedLogCapture& log, const juce::String& prefix)
    {
        int n = 0;
        for (auto& line : log.lines())
            n += line.startsWith (prefix) ? 1 : 0;
        return n;
    }

    /** A handler on a prepared writer, a recordings folder of its own per test and default settings. */
    class RecordingFileHandlerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            hv::SettingsManager::resetForTests();
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const auto testName = juce::String (info->test_suite_name()) + "-" + info->name();
            folder = testing_support::scratchFile ("recordings-" + testName.replaceCharacter ('/', '-'))
                         .getNonexistentSibling();
            setFolder (folder.getFullPathName());
            settings().setBool ("rec-ogg-format", false);
            writer.setSampleRate (takeRate);
            handler.setWriter (&writer);
        }

        void TearDown() override { hv::SettingsManager::resetForTests(); }

        static hv::SettingsManager& settings() { return *hv::SettingsManager::getInstance(); }
        static void setFolder (const juce::String& path) { settings().setString ("rec-folder-dir", path); }

        /** Records one second of the left channel of sineLeftNoiseRight. */
        void recordTake()
        {
            ASSERT_TRUE (handler.startRecording()) << handler.getStartFailureMessage();
            take_files::writeFromRenderThread (writer, take_files::sineLeftNoiseRight (takeRate, takeLength), 512);
            EXPECT_EQ (handler.stopRecording(), 0);
            ASSERT_TRUE (handler.hasTake());
        }

        juce::File folder;
        RecordingWriter writer;
        RecordingFileHandler handler;
    };
} // namespace

TEST_F (RecordingFileHandlerTest, TheTakeLivesInTheProductFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi/TmpRec.wav");
    EXPECT_EQ (handler.getTempFile(), expected);
    EXPECT_EQ (handler.getTempFile().getParentDirectory(), hv::ProductPaths::getSettingsFolder());

    recordTake();
    const auto wav = take_files::parseWav (expected);
    ASSERT_TRUE (wav.valid);
    EXPECT_EQ (wav.samples.size(), (size_t)takeLength);
}

// Whatever stops a take from starting, the old take is gone, so no later save can copy it.
struct FailedStartCase
{
    const char* name;
    bool connectWriter;
    double writerRate;
    const char* logPrefix;
};

void PrintTo (const FailedStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingFileHandlerFailedStart : public RecordingFileHandlerTest,
                                        public ::testing::WithParamInterface<FailedStartCase>
{
};

TEST_P (RecordingFileHandlerFailedStart, ReportsOnceAndLeavesNoOldTake)
{
    const auto& param = GetParam();
    recordTake();

    writer.setSampleRate (param.writerRate);
    handler.setWriter (param.connectWriter ? &writer : nullptr);
    testing_support::ScopedLogCapture log;
    EXPECT_FALSE (handler.startRecording());

    EXPECT_FALSE (handler.isRecording());
    EXPECT_FALSE (handler.getTempFile().exists());
    EXPECT_FALSE (handler.hasTake());
    EXPECT_TRUE (handler.getStartFailureMessage().isNotEmpty());
    ASSERT_EQ (log.lines().size(), 1) << log.lines().joinIntoString ("\n");
    EXPECT_TRUE (log.lines()[0].startsWith (param.logPrefix)) << log.lines()[0];

    const auto saved = handler.saveRecording ("take");
    EXPECT_FALSE (saved);
    EXPECT_EQ (saved.message, "There is no recording to save.");
    EXPECT_TRUE (everythingIn (folder).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (
    Handler,
    RecordingFileHandlerFailedStart,
    ::testing::Values (FailedStartCase { "noWriter", false, takeRate, "RecordingFileHandler: no take started" },
                       FailedStartCase { "notPrepared", true, 0.0, "RecordingWriter: no take started" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (RecordingFileHandlerTest, ANewTakeStartsFromAnEmptyFileAndDeleteRemovesIt)
{
    recordTake();
    ASSERT_TRUE (handler.startRecording());
    handler.stopRecording();
    const auto wav = take_files::parseWav (handler.getTempFile());
    ASSERT_TRUE (wav.valid);
    EXPECT_TRUE (wav.samples.empty());

    EXPECT_TRUE (handler.deleteRecording());
    EXPECT_FALSE (handler.getTempFile().exists());
    EXPECT_FALSE (handler.saveRecording ("take"));
}

TEST_F (RecordingFileHandlerTest, StopWhileIdleDoesNothing)
{
    testing_support::ScopedLogCapture log;
    EXPECT_EQ (handler.stopRecording(), 0);
    EXPECT_FALSE (handler.getTempFile().exists());
    EXPECT_TRUE (log.lines().isEmpty());
}

TEST_F (RecordingFileHandlerTest, ClashesCountUpAndNeverOverwrite)
{
    recordTake();
    juce::MemoryBlock take;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));

    // Something the user had under the third name stays as it was.
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("take_2.wav").replaceWithText ("mine"));

    for (auto* expected : { "take.wav", "take_1.wav", "take_3.wav" })
    {
        const auto saved = handler.saveRecording ("take");
        ASSERT_TRUE (saved) << saved.message;
        EXPECT_EQ (saved.file, folder.getChildFile (expected));
        EXPECT_TRUE (saved.message.contains (expected)) << saved.message;

        juce::MemoryBlock copy;
        ASSERT_TRUE (saved.file.loadFileAsData (copy));
        EXPECT_TRUE (copy == take) << expected;
    }
    EXPECT_EQ (folder.getChildFile ("take_2.wav").loadFileAsString(), "mine");
    EXPECT_EQ (everythingIn (folder).size(), 4); // no temporary files left behind
    EXPECT_TRUE (handler.hasTake());
}

TEST_F (RecordingFileHandlerTest, OggSavesAreVorbisAtTheTakesRate)
{
    settings().setBool ("rec-ogg-format", true);
    recordTake();

    const auto saved = handler.saveRecording ("take");
    ASSERT_TRUE (saved) << saved.message;
    EXPECT_EQ (saved.file, folder.getChildFile ("take.ogg"));
    EXPECT_EQ (everythingIn (folder).size(), 1);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 4u);
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "OggS");

    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatReader> reader (
        ogg.createReaderFor (saved.file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_DOUBLE_EQ (reader->sampleRate, takeRate);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_NEAR ((double)reader->lengthInSamples, (double)takeLength, 512.0);

    // Lossy, but still the left channel's sine.
    juce::AudioBuffer<float> decoded (1, takeLength);
    decoded.clear();
    reader->read (&decoded, 0, (int)juce::jmin<juce::int64> (takeLength, reader->lengthInSamples), 0, true, false);
    const auto source = take_files::sineLeftNoiseRight (takeRate, takeLength);
    EXPECT_GT (take_files::correlation (decoded.getReadPointer (0), source.getReadPointer (0), takeLength), 0.95);

    EXPECT_TRUE (handler.saveRecording ("take"));
    EXPECT_TRUE (folder.getChildFile ("take_1.ogg").existsAsFile());
    EXPECT_TRUE (handler.hasTake());
}

// Typed names: cleaned, kept inside the folder, or refused.
struct NameCase
{
    const char* name;
    juce::String typed;
    bool ogg;
    juce::String expectedFile; // empty: refused
};

void PrintTo (const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingFileHandlerNames : public RecordingFileHandlerTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P (RecordingFileHandlerNames, StayInsideTheFolderOrAreRefused)
{
    const auto& param = GetParam();
    settings().setBool ("rec-ogg-format", param.ogg);
    recordTake();

    EXPECT_EQ (RecordingFileHandler::isUsableName (param.typed), param.expectedFile.isNotEmpty());
    testing_support::ScopedLogCapture log;
    const auto saved = handler.saveRecording (param.typed);

    if (param.expectedFile.isEmpty())
    {
        EXPECT_FALSE (saved);
        EXPECT_TRUE (saved.message.isNotEmpty());
        EXPECT_EQ (linesStartingWith (log, "RecordingFileHandler: not saved"), 1);
        EXPECT_TRUE (everythingIn (folder).isEmpty());
    }
    else
    {
        ASSERT_TRUE (saved) << saved.message;
        EXPECT_EQ (saved.file.getParentDirectory(), folder);
        EXPECT_EQ (saved.file.getFileName(), param.expectedFile);
        EXPECT_TRUE (saved.file.existsAsFile());
        EXPECT_EQ (everythingIn (folder).size(), 1);
    }
    // Nothing appeared next to the folder either.
    EXPECT_FALSE (folder.getSiblingFile ("x.wav").exists());
    EXPECT_FALSE (folder.getSiblingFile ("x").exists());
    EXPECT_TRUE (handler.hasTake());
}

INSTANTIATE_TEST_SUITE_P (
    Handler,
    RecordingFileHandlerNames,
    ::testing::Values (NameCase { "parentPath", "../x", false, "x.wav" },
                       NameCase { "subfolder", "a/b", false, "ab.wav" },
                       NameCase { "typedExtension", "take.wav", false, "take.wav" },
                       NameCase { "typedExtensionAnyCase", " Take.WAV ", false, "Take.wav" },
                       NameCase { "otherExtensionStays", "take.wav", true, "take.wav.ogg" },
                       NameCase { "typedOggExtension", "take.Ogg", true, "take.ogg" },
                       NameCase { "blank", "  ", false, "" },
                       NameCase { "dot", ".", false, "" },
                       NameCase { "dotDot", "..", false, "" },
                       NameCase { "onlyTheExtension", ".wav", false, "" },
                       NameCase { "onlyIllegalCharacters", "/\\:*?", false, "" },
                       NameCase { "controlCharacters", "a\tb\nc", false, "abc.wav" },
                       NameCase { "long",
                                  juce::String::repeatedString ("a", 300),
                                  false,
                                  juce::String::repeatedString ("a", 128) + ".wav" },
                       // 128 two-byte characters would pass the 255-byte limit of a file name once the
                       // extension is added.
                       NameCase { "longMultiByte",
                                  juce::String::repeatedString (juce::String::charToString (0xe9), 300),
                                  false,
                                  juce::String::repeatedString (juce::String::charToString (0xe9), 100) + ".wav" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (RecordingFileHandlerTest, AMissingFolderIsCreated)
{
    const auto deeper = folder.getChildFile ("new").getChildFile ("deeper");
    setFolder (deeper.getFullPathName());
    recordTake();

    const auto saved = handler.saveRecording ("take");
    ASSERT_TRUE (saved) << saved.message;
    EXPECT_EQ (saved.file, deeper.getChildFile ("take.wav"));
}

// An empty or relative folder setting means the default folder.
class RecordingFileHandlerDefaultFolder : public RecordingFileHandlerTest,
                                          public ::testing::WithParamInterface<const char*>
{
};

TEST_P (RecordingFileHandlerDefaultFolder, SavesIntoTheDefaultFolder)
{
    setFolder (GetParam());
    recordTake();
    const auto expectedFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                    .getChildFile ("Documents/Halvane Digital/_Riff ideas");
    EXPECT_EQ (RecordingFileHandler::getRecordingsFolder(), expectedFolder);

    const auto saved = handler.saveRecording ("take");
    ASSERT_TRUE (saved) << saved.message;
    EXPECT_EQ (saved.file.getParentDirectory(), expectedFolder);
    saved.file.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Handler, RecordingFileHandlerDefaultFolder, ::testing::Values ("", "  ", "relative/folder"));

// A folder that cannot take the file: the save fails, says so, leaves nothing behind, and the take
// stays for another try.
struct UnwritableCase
{
    const char* name;
    bool beneathARegularFile;
    bool ogg;
};

void PrintTo (const UnwritableCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingFileHandlerUnwritable : public RecordingFileHandlerTest,
                                       public ::testing::WithParamInterface<UnwritableCase>
{
};

TEST_P (RecordingFileHandlerUnwritable, FailsReportsAndKeepsTheTake)
{
    const auto& param = GetParam();
    settings().setBool ("rec-ogg-format", param.ogg);
    recordTake();
    juce::MemoryBlock take;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));

    auto target = folder;
    if (param.beneathARegularFile)
    {
        ASSERT_TRUE (folder.replaceWithText ("a regular file"));
        target = folder.getChildFile ("recordings");
        setFolder (target.getFullPathName());
    }
    else
    {
        ASSERT_TRUE (folder.createDirectory());
        handler.injectFaultsForTests ({ true });
    }

    testing_support::ScopedLogCapture log;
    const auto saved = handler.saveRecording ("take");
    EXPECT_FALSE (saved);
    EXPECT_TRUE (saved.message.contains (target.getFullPathName())) << saved.message;
    EXPECT_EQ (linesStartingWith (log, "RecordingFileHandler: not saved"), 1) << log.lines().joinIntoString ("\n");

    if (param.beneathARegularFile)
        EXPECT_EQ (folder.loadFileAsString(), "a regular file");
    else
        EXPECT_TRUE (everythingIn (folder).isEmpty()) << everythingIn (folder)[0].getFullPathName();

    juce::MemoryBlock kept;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (kept));
    EXPECT_TRUE (kept == take);

    // Once the folder works again, the same take saves.
    handler.injectFaultsForTests ({});
    setFolder (folder.getSiblingFile (folder.getFileName() + "-ok").getFullPathName());
    EXPECT_TRUE (handler.saveRecording ("take"));
}

INSTANTIATE_TEST_SUITE_P (Handler,
                          RecordingFileHandlerUnwritable,
                          ::testing::Values (UnwritableCase { "beneathARegularFile", true, false },
                                             UnwritableCase { "beneathARegularFileOgg", true, true },
                                             UnwritableCase { "injectedWav", false, false },
                                             UnwritableCase { "injectedOgg", false, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A take the disk could not keep up with says how much it lost; one that kept up says nothing.
TEST_F (RecordingFileHandlerTest, StopReportsLostAudio)
{
    writer.holdBackgroundWritesForTests (true);
    ASSERT_TRUE (handler.startRecording());
    take_files::writeFromRenderThread (writer, take_files::sineLeftNoiseRight (takeRate, 3 * takeLength), 512);
    const auto lost = handler.stopRecording();
    writer.holdBackgroundWritesForTests (false);

    EXPECT_GT (lost, 0);
    EXPECT_EQ (handler.getLostSamples(), lost);
    EXPECT_TRUE (handler.getLossMessage().contains ("1.0 second")) << handler.getLossMessage();

    recordTake();
    EXPECT_EQ (handler.getLostSamples(), 0);
    EXPECT_TRUE (handler.getLossMessage().isEmpty());
}

//==============================================================================
// Saving on the save thread: the call returns at once, the result and the progress come back on
// the message thread, and a cancelled save leaves nothing in the folder.
namespace
{
    /** What a save started with startSaving() reported. */
    struct SaveReports
    {
        std::vector<float> progress;
        std::vector<RecordingFileHandler::SaveResult> results;
        bool allOnTheMessageThread = true;

        bool start (RecordingFileHandler& handler, juce::StringRef name)
        {
            return handler.startSaving (
                name,
                [this] (float share)
                {
                    allOnTheMessageThread &= juce::MessageManager::existsAndIsCurrentThread();
                    progress.push_back (share);
                },
                [this] (const RecordingFileHandler::SaveResult& result)
                {
                    allOnTheMessageThread &= juce::MessageManager::existsAndIsCurrentThread();
                    results.push_back (result);
                });
        }
    };

    /** A take of that many seconds in the handler's temporary file, written directly. */
    void putLongTake (RecordingFileHandler& handler, double seconds)
    {
        ASSERT_TRUE (take_files::writeMonoTake (handler.getTempFile(), takeRate, (juce::int64) (seconds * takeRate)));
        ASSERT_TRUE (handler.hasTake());
    }
} // namespace

TEST_F (RecordingFileHandlerTest, StartSavingEncodesOnItsOwnThreadAndReportsOnTheMessageThread)
{
    settings().setBool ("rec-ogg-format", true);
    putLongTake (handler, 60.0);

    SaveReports reports;
    ASSERT_TRUE (reports.start (handler, "long take"));
    // Returned before the encode could have finished: nothing is in place yet.
    EXPECT_TRUE (handler.isSaving());
    EXPECT_FALSE (folder.getChildFile ("long take.ogg").exists());
    EXPECT_FALSE (reports.start (handler, "second")); // one save at a time

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !reports.results.empty(); }, 120000));
    testing_support::pumpMessages (50);
    EXPECT_FALSE (handler.isSaving());
    ASSERT_EQ (reports.results.size(), 1u);
    EXPECT_TRUE (reports.results[0].saved) << reports.results[0].message;
    EXPECT_EQ (reports.results[0].file, folder.getChildFile ("long take.ogg"));
    EXPECT_TRUE (reports.allOnTheMessageThread);

    ASSERT_FALSE (reports.progress.empty());
    EXPECT_TRUE (std::is_sorted (reports.progress.begin(), reports.progress.end()));
    EXPECT_GE (reports.progress.front(), 0.0f);
    EXPECT_LE (reports.progress.back(), 1.0f);
    EXPECT_EQ (everythingIn (folder).size(), 1);

    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatReader> reader (
        ogg.createReaderFor (reports.results[0].file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_NEAR ((double)reader->lengthInSamples, 60.0 * takeRate, 1024.0);
}

TEST_F (RecordingFileHandlerTest, CancelledSaveLeavesNothingBehindAndKeepsTheTake)
{
    for (const bool ogg : { true, false })
    {
        SCOPED_TRACE (ogg ? "ogg" : "wav");
        settings().setBool ("rec-ogg-format", ogg);
        putLongTake (handler, ogg ? 120.0 : 300.0);
        juce::MemoryBlock take;
        ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));

        SaveReports reports;
        ASSERT_TRUE (reports.start (handler, "take"));
        testing_support::ScopedLogCapture log;
        const auto cancelled = handler.cancelSaving();
        EXPECT_FALSE (handler.isSaving());

        testing_support::pumpMessages (100);
        EXPECT_TRUE (reports.results.empty());
        if (cancelled.saved)
        {
            // The machine was quick enough to finish first: then the file is whole and in place.
            EXPECT_EQ (everythingIn (folder).size(), 1);
            EXPECT_EQ (cancelled.file.getParentDirectory(), folder);
        }
        else
        {
            EXPECT_TRUE (everythingIn (folder).isEmpty()) << everythingIn (folder)[0].getFullPathName();
            EXPECT_EQ (linesStartingWith (log, "RecordingFileHandler: saving take"), 1)
                << log.lines().joinIntoString ("\n");
        }

        juce::MemoryBlock kept;
        ASSERT_TRUE (handler.getTempFile().loadFileAsData (kept));
        EXPECT_TRUE (kept == take);
        folder.deleteRecursively();
    }
}

TEST_F (RecordingFileHandlerTest, ARefusedSaveArrivesAsAResultToo)
{
    recordTake();
    SaveReports reports;
    testing_support::ScopedLogCapture log;
    ASSERT_TRUE (reports.start (handler, "  "));
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !reports.results.empty(); }));
    EXPECT_FALSE (reports.results[0].saved);
    EXPECT_EQ (reports.results[0].message, "Please type a name for the recording.");
    EXPECT_EQ (linesStartingWith (log, "RecordingFileHandler: not saved"), 1);
    EXPECT_FALSE (handler.isSaving());

    // The handler takes the next save.
    ASSERT_TRUE (reports.start (handler, "take"));
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return reports.results.size() == 2; }));
    EXPECT_TRUE (reports.results[1].saved);
}

// The writing format can be forced to WAV whatever the setting says (for a take kept at quit).
TEST_F (RecordingFileHandlerTest, AForcedWavSaveIgnoresTheOggSetting)
{
    settings().setBool ("rec-ogg-format", true);
    recordTake();
    const auto saved = handler.saveRecording ("take", RecordingFileHandler::SaveFormat::wav);
    ASSERT_TRUE (saved) << saved.message;
    EXPECT_EQ (saved.file, folder.getChildFile ("take.wav"));
    juce::MemoryBlock copy, take;
    ASSERT_TRUE (saved.file.loadFileAsData (copy));
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));
    EXPECT_TRUE (copy == take);
}

// A new take would replace the file a save is still reading.
TEST_F (RecordingFileHandlerTest, NoTakeStartsWhileASaveReadsTheLastOne)
{
    settings().setBool ("rec-ogg-format", true);
    putLongTake (handler, 120.0);
    juce::MemoryBlock take;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));

    SaveReports reports;
    ASSERT_TRUE (reports.start (handler, "take"));
    testing_support::ScopedLogCapture log;
    EXPECT_FALSE (handler.startRecording());
    EXPECT_FALSE (handler.isRecording());
    EXPECT_EQ (handler.getStartFailureMessage(), "Recording could not start: the last recording is still being saved.");
    EXPECT_EQ (log.lines(), juce::StringArray ("RecordingFileHandler: no take started: a save is running"));

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !reports.results.empty(); }, 120000));
    EXPECT_TRUE (reports.results[0].saved);
    juce::MemoryBlock kept;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (kept));
    EXPECT_TRUE (kept == take);
    EXPECT_TRUE (handler.startRecording());
    handler.stopRecording();
}
