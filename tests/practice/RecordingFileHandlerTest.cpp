// The take's files: the temporary take in the product folder, and saving it into the recordings
// folder as WAV or Ogg Vorbis without ever overwriting, escaping the folder or losing the take.
#include "practice/RecordingFileHandler.h"
#include "TakeFiles.h"
#include "practice/RecordingWriter.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "support/CraftedAudio.h"
#include "support/HostileAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whatever stops a take from starting, the old take is gone from the temporary file, so no later save
// can copy it: kept in the recordings folder first, as nothing had kept it.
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

    juce::MemoryBlock oldTake;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (oldTake));

    writer.setSampleRate (param.writerRate);
    handler.setWriter (param.connectWriter ? &writer : nullptr);
    testing_support::ScopedLogCapture log;
    EXPECT_FALSE (handler.startRecording());

    EXPECT_FALSE (handler.isRecording());
    EXPECT_FALSE (handler.getTempFile().exists());
    EXPECT_FALSE (handler.hasTake());
    EXPECT_TRUE (handler.getStartFailureMessage().isNotEmpty());
    EXPECT_EQ (linesStartingWith (log, "Recording recovered: "), 1) << log.lines().joinIntoString ("\n");
    EXPECT_EQ (linesStartingWith (log, param.logPrefix), 1) << log.lines().joinIntoString ("\n");
    EXPECT_EQ (log.lines().size(), 2) << log.lines().joinIntoString ("\n");

    const auto saved = handler.saveRecording ("take");
    EXPECT_FALSE (saved);
    EXPECT_EQ (saved.message, "There is no recording to save.");
    const auto kept = everythingIn (folder);
    ASSERT_EQ (kept.size(), 1);
    juce::MemoryBlock recovered;
    ASSERT_TRUE (kept[0].loadFileAsData (recovered));
    EXPECT_TRUE (recovered == oldTake);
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
        // A saved take leaves the temporary file; the same take again, as a later one could be.
        ASSERT_TRUE (handler.getTempFile().replaceWithData (take.getData(), take.getSize()));
        const auto saved = handler.saveRecording ("take");
        ASSERT_TRUE (saved) << saved.message;
        EXPECT_EQ (saved.file, folder.getChildFile (expected));
        EXPECT_TRUE (saved.message.contains (expected)) << saved.message;

        juce::MemoryBlock copy;
        ASSERT_TRUE (saved.file.loadFileAsData (copy));
        EXPECT_TRUE (copy == take) << expected;
        EXPECT_FALSE (handler.getTempFile().exists());
    }
    EXPECT_EQ (folder.getChildFile ("take_2.wav").loadFileAsString(), "mine");
    EXPECT_EQ (everythingIn (folder).size(), 4); // no temporary files left behind
}

TEST_F (RecordingFileHandlerTest, OggSavesAreVorbisAtTheTakesRate)
{
    settings().setBool ("rec-ogg-format", true);
    recordTake();
    juce::MemoryBlock take;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));

    const auto saved = handler.saveRecording ("take");
    ASSERT_TRUE (saved) << saved.message;
    EXPECT_EQ (saved.file, folder.getChildFile ("take.ogg"));
    EXPECT_FALSE (handler.hasTake());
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

    ASSERT_TRUE (handler.getTempFile().replaceWithData (take.getData(), take.getSize()));
    EXPECT_TRUE (handler.saveRecording ("take"));
    EXPECT_TRUE (folder.getChildFile ("take_1.ogg").existsAsFile());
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
    // Nothing appeared next to the folder either; a refused name leaves the take for another one.
    EXPECT_FALSE (folder.getSiblingFile ("x.wav").exists());
    EXPECT_FALSE (folder.getSiblingFile ("x").exists());
    EXPECT_EQ (handler.hasTake(), param.expectedFile.isEmpty());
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

// A folder that cannot take the file (it cannot be made, it is a file, writing into it fails for want
// of permission or space): the take goes under the same name to the recovered-takes folder, the
// result says where and gives the system's reason, and nothing is left in the refusing folder.
struct RefusingFolderCase
{
    enum Refusal
    {
        beneathARegularFile,
        aRegularFile,
        injected
    };

    const char* name;
    Refusal refusal;
    int injectedError;
    bool ogg;
    const char* reason;
};

void PrintTo (const RefusingFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingFileHandlerRefusingFolder : public RecordingFileHandlerTest,
                                           public ::testing::WithParamInterface<RefusingFolderCase>
{
protected:
    /** Makes the recordings folder refuse takes as the case says; the folder the setting names. */
    juce::File makeFolderRefuse (const RefusingFolderCase& c)
    {
        if (c.refusal == RefusingFolderCase::injected)
        {
            folder.createDirectory();
            handler.injectFaultsForTests ({ true, c.injectedError });
            return folder;
        }
        folder.replaceWithText ("a regular file");
        const auto target = c.refusal == RefusingFolderCase::aRegularFile ? folder : folder.getChildFile ("recordings");
        setFolder (target.getFullPathName());
        return target;
    }
};

TEST_P (RecordingFileHandlerRefusingFolder, KeepsTheTakeInTheRecoveredTakesFolderAndSaysWhy)
{
    const auto& param = GetParam();
    settings().setBool ("rec-ogg-format", param.ogg);
    const auto extension = juce::String (param.ogg ? ".ogg" : ".wav");
    recordTake();
    juce::MemoryBlock take;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));
    const auto target = makeFolderRefuse (param);

    // Something of the user's under the name already: it stays, the take takes the next name.
    const auto recovered = hv::ProductPaths::getRecoveredTakesFolder();
    EXPECT_EQ (recovered,
               juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile (".local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes"));
    recovered.deleteRecursively();
    ASSERT_TRUE (recovered.createDirectory());
    ASSERT_TRUE (recovered.getChildFile ("take" + extension).replaceWithText ("mine"));

    testing_support::ScopedLogCapture log;
    const auto saved = handler.saveRecording ("take");
    ASSERT_TRUE (saved) << saved.message;
    EXPECT_TRUE (saved.inRecoveredTakesFolder);
    EXPECT_EQ (saved.file, recovered.getChildFile ("take_1" + extension));
    EXPECT_EQ (saved.refusingFolder, target);
    EXPECT_EQ (saved.reason, param.reason);
    for (const auto& part : { target.getFullPathName(),
                              juce::String (param.reason),
                              recovered.getFullPathName(),
                              saved.file.getFileName() })
        EXPECT_TRUE (saved.message.contains (part)) << saved.message << "\nlacks " << part;

    const auto lines = log.lines();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("RecordingFileHandler: not saved in " + target.getFullPathName() + ": "))
        << lines[0];
    EXPECT_TRUE (lines[0].contains (param.reason)) << lines[0];
    EXPECT_TRUE (lines[0].endsWith ("; kept in " + saved.file.getFullPathName())) << lines[0];

    EXPECT_EQ (recovered.getChildFile ("take" + extension).loadFileAsString(), "mine");
    EXPECT_EQ (everythingIn (recovered).size(), 2);
    if (param.refusal == RefusingFolderCase::injected)
        EXPECT_TRUE (everythingIn (folder).isEmpty()) << everythingIn (folder)[0].getFullPathName();
    else
        EXPECT_EQ (folder.loadFileAsString(), "a regular file");

    if (param.ogg)
    {
        juce::OggVorbisAudioFormat ogg;
        std::unique_ptr<juce::AudioFormatReader> reader (
            ogg.createReaderFor (saved.file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_NEAR ((double)reader->lengthInSamples, (double)takeLength, 512.0);
    }
    else
    {
        juce::MemoryBlock copy;
        ASSERT_TRUE (saved.file.loadFileAsData (copy));
        EXPECT_TRUE (copy == take);
    }
    // Kept: nothing is left for a later start to recover.
    EXPECT_FALSE (handler.getTempFile().exists());
}

INSTANTIATE_TEST_SUITE_P (
    Handler,
    RecordingFileHandlerRefusingFolder,
    ::testing::Values (
        RefusingFolderCase {
            "beneathARegularFile", RefusingFolderCase::beneathARegularFile, 0, false, "Not a directory" },
        RefusingFolderCase {
            "beneathARegularFileOgg", RefusingFolderCase::beneathARegularFile, 0, true, "Not a directory" },
        RefusingFolderCase { "aRegularFile", RefusingFolderCase::aRegularFile, 0, false, "Not a directory" },
        RefusingFolderCase { "readOnly", RefusingFolderCase::injected, EACCES, false, "Permission denied" },
        RefusingFolderCase { "fullDiskOgg", RefusingFolderCase::injected, ENOSPC, true, "No space left on device" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// When the recovered-takes folder refuses the take too, the save fails and names both folders and
// reasons; the take stays in the temporary file, and no new take replaces it until it is kept.
TEST_F (RecordingFileHandlerTest, ATakeNoFolderTakesStaysAndIsNeverReplaced)
{
    recordTake();
    juce::MemoryBlock take;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));

    const auto blocker = folder.getSiblingFile (folder.getFileName() + "-blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a regular file"));
    setFolder (blocker.getChildFile ("recordings").getFullPathName());
    testing_support::ScopedEnvironmentVariable dataHome ("XDG_DATA_HOME",
                                                         blocker.getChildFile ("data").getFullPathName().toRawUTF8());
    const auto recovered = hv::ProductPaths::getRecoveredTakesFolder();
    ASSERT_TRUE (recovered.isAChildOf (blocker));

    testing_support::ScopedLogCapture log;
    const auto saved = handler.saveRecording ("take");
    EXPECT_FALSE (saved);
    for (const auto& part : { blocker.getChildFile ("recordings").getFullPathName(),
                              recovered.getFullPathName(),
                              juce::String ("Not a directory") })
        EXPECT_TRUE (saved.message.contains (part)) << saved.message << "\nlacks " << part;
    EXPECT_EQ (linesStartingWith (log, "RecordingFileHandler: not saved: "), 1) << log.lines().joinIntoString ("\n");

    juce::MemoryBlock kept;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (kept));
    EXPECT_TRUE (kept == take);
    EXPECT_TRUE (handler.hasLeftoverTake());

    // Record again: refused, saying why, and the take is untouched.
    log.clear();
    EXPECT_FALSE (handler.startRecording());
    EXPECT_FALSE (handler.isRecording());
    EXPECT_TRUE (
        handler.getStartFailureMessage().startsWith ("Recording could not start: the last recording is not saved"))
        << handler.getStartFailureMessage();
    EXPECT_TRUE (handler.getStartFailureMessage().contains (handler.getTempFile().getFullPathName()))
        << handler.getStartFailureMessage();
    EXPECT_EQ (linesStartingWith (log, "RecordingFileHandler: no take started"), 1)
        << log.lines().joinIntoString ("\n");
    juce::MemoryBlock stillKept;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (stillKept));
    EXPECT_TRUE (stillKept == take);

    // Once the recordings folder can be written, the next start keeps the old take there first.
    setFolder (folder.getFullPathName());
    log.clear();
    ASSERT_TRUE (handler.startRecording()) << handler.getStartFailureMessage();
    handler.stopRecording();
    const auto inFolder = everythingIn (folder);
    ASSERT_EQ (inFolder.size(), 1);
    juce::MemoryBlock recoveredTake;
    ASSERT_TRUE (inFolder[0].loadFileAsData (recoveredTake));
    EXPECT_TRUE (recoveredTake == take);
    EXPECT_TRUE (log.contains ("Recording recovered: " + inFolder[0].getFullPathName()))
        << log.lines().joinIntoString ("\n");
}

// A take an earlier run left in the temporary file: kept where a save would keep it, named after the
// time it ended, with a line and a message; empty or missing takes are not takes.
struct LeftoverCase
{
    const char* name;
    juce::int64 samples; // -1: no file at all
    bool recordingsFolderRefuses, recoveredTakesFolderRefuses;
    enum
    {
        nothing,
        inRecordingsFolder,
        inRecoveredTakesFolder,
        leftWhereItIs
    } expected;
};

void PrintTo (const LeftoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingFileHandlerLeftover : public RecordingFileHandlerTest, public ::testing::WithParamInterface<LeftoverCase>
{
};

TEST_P (RecordingFileHandlerLeftover, IsKeptAsASaveWouldKeepIt)
{
    const auto& param = GetParam();
    ::setenv ("TZ", "UTC", 1);
    ::tzset();
    constexpr std::time_t march5At1407 = 1709647620; // 2024-03-05 14:07 UTC
    const juce::String name ("riff_2024_03_05_02-07PM_.wav");
    settings().setBool ("rec-ogg-format", true); // a recovered take is the WAV it always was

    const auto take = handler.getTempFile();
    take.deleteFile();
    if (param.samples >= 0)
    {
        ASSERT_TRUE (take_files::writeMonoTake (take, takeRate, param.samples));
        ASSERT_TRUE (take.setLastModificationTime (juce::Time ((juce::int64)march5At1407 * 1000)));
    }
    juce::MemoryBlock bytes;
    take.loadFileAsData (bytes);

    const auto blocker = folder.getSiblingFile (folder.getFileName() + "-blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a regular file"));
    if (param.recordingsFolderRefuses)
        setFolder (blocker.getChildFile ("recordings").getFullPathName());
    testing_support::ScopedEnvironmentVariable dataHome (
        "XDG_DATA_HOME",
        param.recoveredTakesFolderRefuses ? blocker.getChildFile ("data").getFullPathName().toRawUTF8() : nullptr);
    const auto recovered = hv::ProductPaths::getRecoveredTakesFolder();
    recovered.deleteRecursively();

    // A handler as the next start makes it.
    RecordingFileHandler next;
    next.setWriter (&writer);
    EXPECT_EQ (next.hasLeftoverTake(), param.expected != LeftoverCase::nothing);
    testing_support::ScopedLogCapture log;
    const auto result = next.recoverLeftoverTake();

    if (param.expected == LeftoverCase::nothing)
    {
        EXPECT_FALSE (result.has_value());
        EXPECT_TRUE (log.lines().isEmpty()) << log.lines().joinIntoString ("\n");
        EXPECT_TRUE (everythingIn (folder).isEmpty());
        return;
    }
    ASSERT_TRUE (result.has_value());

    if (param.expected == LeftoverCase::leftWhereItIs)
    {
        EXPECT_FALSE (result->saved);
        EXPECT_TRUE (result->message.contains (take.getFullPathName())) << result->message;
        EXPECT_TRUE (result->message.contains ("Not a directory")) << result->message;
        EXPECT_EQ (linesStartingWith (log, "RecordingFileHandler: not saved: the last take stays in "), 1)
            << log.lines().joinIntoString ("\n");
        juce::MemoryBlock kept;
        ASSERT_TRUE (take.loadFileAsData (kept));
        EXPECT_TRUE (kept == bytes);
        return;
    }

    const auto expectedFolder = param.expected == LeftoverCase::inRecordingsFolder ? folder : recovered;
    ASSERT_TRUE (result->saved) << result->message;
    EXPECT_EQ (result->file, expectedFolder.getChildFile (name));
    EXPECT_EQ (result->inRecoveredTakesFolder, param.expected == LeftoverCase::inRecoveredTakesFolder);
    EXPECT_TRUE (result->message.contains (expectedFolder.getFullPathName())) << result->message;
    EXPECT_TRUE (result->message.contains (name)) << result->message;
    EXPECT_TRUE (log.contains ("Recording recovered: " + result->file.getFullPathName()))
        << log.lines().joinIntoString ("\n");
    juce::MemoryBlock kept;
    ASSERT_TRUE (result->file.loadFileAsData (kept));
    EXPECT_TRUE (kept == bytes);
    EXPECT_FALSE (take.exists());
    EXPECT_FALSE (next.recoverLeftoverTake().has_value());
}

INSTANTIATE_TEST_SUITE_P (
    Handler,
    RecordingFileHandlerLeftover,
    ::testing::Values (
        LeftoverCase { "none", -1, false, false, LeftoverCase::nothing },
        LeftoverCase { "empty", 0, false, false, LeftoverCase::nothing },
        LeftoverCase { "toTheRecordingsFolder", takeLength, false, false, LeftoverCase::inRecordingsFolder },
        LeftoverCase { "toTheRecoveredTakesFolder", takeLength, true, false, LeftoverCase::inRecoveredTakesFolder },
        LeftoverCase { "nowhere", takeLength, true, true, LeftoverCase::leftWhereItIs }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The program ended during a take: the file reads as empty, its audio behind a header the recorder
// never finished. The next start keeps all of it, and REC never deletes it first.
TEST_F (RecordingFileHandlerTest, ATakeCutShortWhenTheProgramEndedIsKeptWhole)
{
    const auto take = handler.getTempFile();
    ASSERT_TRUE (take_files::writeCutShortMonoTake (take, takeRate, takeLength));
    const auto complete = testing_support::scratchFile ("complete-take.wav");
    ASSERT_TRUE (take_files::writeMonoTake (complete, takeRate, takeLength));

    // A handler as the next start makes it; REC finds the take first.
    RecordingFileHandler next;
    next.setWriter (&writer);
    EXPECT_TRUE (next.hasLeftoverTake());
    testing_support::ScopedLogCapture log;
    ASSERT_TRUE (next.startRecording()) << next.getStartFailureMessage();
    next.stopRecording();

    const auto kept = everythingIn (folder);
    ASSERT_EQ (kept.size(), 1) << log.lines().joinIntoString ("\n");
    const auto wav = take_files::parseWav (kept[0]);
    ASSERT_TRUE (wav.valid);
    EXPECT_TRUE (wav.complete);
    EXPECT_EQ (wav.samples, take_files::parseWav (complete).samples);
    EXPECT_TRUE (log.contains ("Recording recovered: " + kept[0].getFullPathName()))
        << log.lines().joinIntoString ("\n");
}

// Only a file the recorder wrote is a take. A temporary take that is a link (to the user's song, to
// a file with a streaming header), a FIFO or a device is neither copied into the recordings folder
// nor mended, at the start or at REC, and a line says why; REC then records a take of its own.
TEST_F (RecordingFileHandlerTest, ATemporaryTakeThatIsNoRegularFileIsNeitherRecoveredNorMended)
{
    enum class Kind
    {
        linkToSong,
        linkToCutShort,
        fifo
    };

    const struct
    {
        const char* name;
        Kind kind;
        const char* what;
    } cases[] = {
        { "a link to the user's song", Kind::linkToSong, "a symbolic link" },
        { "a link to a file with a streaming header", Kind::linkToCutShort, "a symbolic link" },
        { "a FIFO", Kind::fifo, "a FIFO" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto take = handler.getTempFile();
        take.deleteFile();
        ASSERT_TRUE (take.getParentDirectory().createDirectory());
        const auto song = testing_support::scratchFile ("song.wav");
        if (c.kind == Kind::linkToCutShort)
        {
            ASSERT_TRUE (take_files::writeCutShortMonoTake (song, takeRate, takeLength));
        }
        else
        {
            ASSERT_TRUE (take_files::writeMonoTake (song, takeRate, takeLength));
        }
        juce::MemoryBlock songBytes;
        ASSERT_TRUE (song.loadFileAsData (songBytes));
        const auto path = take.getFullPathName().toRawUTF8();
        if (c.kind == Kind::fifo)
        {
            ASSERT_EQ (::mkfifo (path, 0600), 0);
        }
        else
        {
            ASSERT_EQ (::symlink (song.getFullPathName().toRawUTF8(), path), 0);
        }

        // A read of the FIFO would wait for a writer for ever: after a generous bound, one comes and
        // goes until the call returns, and the row fails.
        std::atomic<bool> returned { false }, hung { false };
        std::thread watchdog (
            [&]
            {
                const auto deadline = juce::Time::getMillisecondCounter() + 20000;
                while (!returned.load())
                {
                    juce::Thread::sleep (50);
                    if (c.kind != Kind::fifo || juce::Time::getMillisecondCounter() < deadline)
                        continue;
                    hung.store (true);
                    const auto fd = ::open (path, O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close (fd);
                }
            });

        // The next start: a handler as it makes it.
        RecordingFileHandler next;
        next.setWriter (&writer);
        testing_support::ScopedLogCapture log;
        EXPECT_FALSE (next.hasLeftoverTake());
        EXPECT_FALSE (next.recoverLeftoverTake().has_value());

        const auto line = "RecordingFileHandler: " + take.getFullPathName() + " is no take (it is " + c.what
                          + "); it is neither recovered nor mended";
        EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");
        EXPECT_TRUE (everythingIn (folder).isEmpty());
        juce::MemoryBlock songNow;
        EXPECT_TRUE (song.loadFileAsData (songNow) && songNow == songBytes) << "the song was changed";

        // REC: the same line, then a take of its own in a file of its own.
        log.clear();
        const auto started = next.startRecording();
        returned.store (true);
        watchdog.join();
        EXPECT_FALSE (hung.load()) << "reading the temporary take did not end";
        ASSERT_TRUE (started) << next.getStartFailureMessage();
        take_files::writeFromRenderThread (writer, take_files::sineLeftNoiseRight (takeRate, takeLength / 4), 512);
        next.stopRecording();
        EXPECT_TRUE (log.contains (line)) << log.lines().joinIntoString ("\n");
        EXPECT_FALSE (log.contains ("Recording recovered")) << log.lines().joinIntoString ("\n");
        EXPECT_FALSE (take.isSymbolicLink());
        EXPECT_TRUE (next.hasTake());
        EXPECT_TRUE (everythingIn (folder).isEmpty());
        juce::MemoryBlock songAfterRec;
        ASSERT_TRUE (song.loadFileAsData (songAfterRec));
        EXPECT_TRUE (songAfterRec == songBytes) << "the song was changed";
        ASSERT_TRUE (next.deleteRecording());
        song.deleteFile();
    }
}

// A leftover take whose header the framework's reader cannot take is no take: at the next start it
// is not recovered (an extensible file of 162 channels once reached the reader's channel naming,
// undefined behaviour, at every start), the line says why, and the file stays as it is. Saved as Ogg
// Vorbis, such a file gives nothing instead of reading for ever.
TEST_F (RecordingFileHandlerTest, ALeftoverTakeTheReaderCannotTakeIsNoTake)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* why;
    } cases[] = {
        { "162 extensible channels", testing_support::craftedWav (162, 16, 48, true), "it names 128 channels or more" },
        { "3,000 channels of 32 bits",
          testing_support::craftedWav (3000, 32, 2),
          "its frames of 12000 bytes are wider than the reader's buffer of 5760 bytes" },
    };
    settings().setBool ("rec-ogg-format", true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const testing_support::FinishesWithin bound (juce::String ("looking at a take of ") + c.name);
        const auto take = handler.getTempFile();
        ASSERT_TRUE (take.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // A handler as the next start makes it.
        RecordingFileHandler next;
        next.setWriter (&writer);
        testing_support::ScopedLogCapture log;
        EXPECT_FALSE (next.hasLeftoverTake());
        EXPECT_FALSE (next.recoverLeftoverTake().has_value());
        EXPECT_TRUE (log.contains ("Error: The take in " + take.getFullPathName() + " was refused: " + c.why))
            << log.lines().joinIntoString ("\n");

        const auto saved = next.saveRecording ("odd");
        EXPECT_FALSE (saved.saved);
        EXPECT_EQ (saved.message, "There is no recording to save.");
        EXPECT_TRUE (everythingIn (folder).isEmpty());
        juce::MemoryBlock kept;
        ASSERT_TRUE (take.loadFileAsData (kept));
        EXPECT_TRUE (kept == c.bytes);
    }
}

// Leftover takes whose chunks once cost the framework's reader minutes and gigabytes are takes all
// the same: offered at the next start, kept as they are, and saved as Ogg Vorbis with the frames they
// really hold.
TEST_F (RecordingFileHandlerTest, AHostileLeftoverTakeIsOfferedAndSavedWithTheFramesItHolds)
{
    for (const auto& hostile : testing_support::hostileAudioFiles())
    {
        if (hostile.extension != "wav")
            continue;
        SCOPED_TRACE (hostile.name);
        const testing_support::FinishesWithin bound ("keeping a leftover take: " + hostile.name);
        const auto take = handler.getTempFile();

        settings().setBool ("rec-ogg-format", false);
        ASSERT_TRUE (take.replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));
        RecordingFileHandler next;
        next.setWriter (&writer);
        EXPECT_TRUE (next.hasLeftoverTake());
        const auto kept = next.recoverLeftoverTake();
        ASSERT_TRUE (kept.has_value() && kept->saved);
        juce::MemoryBlock keptBytes;
        ASSERT_TRUE (kept->file.loadFileAsData (keptBytes));
        EXPECT_TRUE (keptBytes == hostile.bytes);

        settings().setBool ("rec-ogg-format", true);
        ASSERT_TRUE (take.replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));
        const auto saved = next.saveRecording ("hostile");
        ASSERT_TRUE (saved.saved) << saved.message;
        juce::OggVorbisAudioFormat ogg;
        std::unique_ptr<juce::AudioFormatReader> reader (
            ogg.createReaderFor (saved.file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, hostile.frames);
        EXPECT_EQ (reader->sampleRate, hostile.sampleRate);
        // The tone, which starts at half scale, and not the chunks read as samples.
        juce::AudioBuffer<float> audio (1, (int)hostile.frames);
        ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, false));
        EXPECT_NEAR (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.5f, 0.05f);
    }
}

// A take whose header claims far more than the file holds is saved as what the file holds: encoding
// the claim would write silence for a long time.
TEST_F (RecordingFileHandlerTest, AnOggSaveEncodesWhatTheTakeHoldsNotWhatItsHeaderClaims)
{
    const testing_support::FinishesWithin bound ("saving a take that claims 2 GB");
    settings().setBool ("rec-ogg-format", true);
    auto bytes = testing_support::craftedWav (1, 16, takeLength);
    // The RIFF and data sizes of a file of 2 GB.
    const auto put = [&bytes] (size_t at, juce::uint32 value)
    {
        for (size_t i = 0; i < 4; ++i)
            bytes[at + i] = (char)((value >> (8 * i)) & 0xff);
    };
    constexpr juce::uint32 claimed = 0x7ffffff0u;
    put (4, claimed + 36);
    put (40, claimed);
    ASSERT_TRUE (handler.getTempFile().replaceWithData (bytes.getData(), bytes.getSize()));

    const auto saved = handler.saveRecording ("claims");
    ASSERT_TRUE (saved.saved) << saved.message;
    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatReader> reader (
        ogg.createReaderFor (saved.file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_NEAR ((double)reader->lengthInSamples, (double)takeLength, 64.0);
}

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
    juce::MemoryBlock copy, take;
    ASSERT_TRUE (handler.getTempFile().loadFileAsData (take));
    const auto saved = handler.saveRecording ("take", RecordingFileHandler::SaveFormat::wav);
    ASSERT_TRUE (saved) << saved.message;
    EXPECT_EQ (saved.file, folder.getChildFile ("take.wav"));
    ASSERT_TRUE (saved.file.loadFileAsData (copy));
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
    ASSERT_TRUE (reports.results[0].saved);
    // The whole take was encoded: the refused start replaced nothing.
    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatReader> reader (
        ogg.createReaderFor (reports.results[0].file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_NEAR ((double)reader->lengthInSamples, 120.0 * takeRate, 1024.0);
    EXPECT_TRUE (handler.startRecording());
    handler.stopRecording();
}

//==============================================================================
// An end during a save leaves the save's hidden, unfinished output beside its target. At the next
// start those are removed from the recordings and the recovered-takes folders, one line each; files
// that only look alike, links, folders and an output another copy is still writing stay.
TEST_F (RecordingFileHandlerTest, UnfinishedSavesAreRemovedAndNothingElse)
{
    const auto recovered = hv::ProductPaths::getRecoveredTakesFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (recovered.createDirectory());
    const auto outside = testing_support::scratchFile ("unfinished-outside.ogg");
    ASSERT_TRUE (outside.replaceWithText ("the user's"));

    struct Case
    {
        juce::File file;
        enum Kind
        {
            regularFile,
            directory,
            symbolicLink,
            lockedFile
        } kind;
        bool removed;
    };

    const Case cases[] {
        { folder.getChildFile (".riff_2024_03_05_02-07PM__temp3fa29c1b.ogg"), Case::regularFile, true },
        { folder.getChildFile (".my idea_tempffffff85.wav"), Case::regularFile, true },
        { folder.getChildFile (".take_temp1a2b_2.ogg"), Case::regularFile, true },
        { recovered.getChildFile (".riff_2024_03_05_02-07PM__temp5e.wav"), Case::regularFile, true },
        // A save another copy of the application is writing into the same folder.
        { folder.getChildFile (".riff_shared_temp7c3d.ogg"), Case::lockedFile, false },
        { folder.getChildFile ("riff_temp3fa29c1b.ogg"), Case::regularFile, false },        // not hidden
        { folder.getChildFile (".session_tempo.ogg"), Case::regularFile, false },           // no number
        { folder.getChildFile (".notes_temp12ab.txt"), Case::regularFile, false },          // not a take
        { folder.getChildFile (".riff_x_temp3fa29c1b.ogg.bak"), Case::regularFile, false }, // not a take
        { folder.getChildFile (".album_temp77.ogg"), Case::directory, false },
        { folder.getChildFile (".linked_temp88.ogg"), Case::symbolicLink, false },
    };

    for (const auto& c : cases)
    {
        switch (c.kind)
        {
            case Case::regularFile:
            case Case::lockedFile:
                ASSERT_TRUE (c.file.replaceWithText ("unfinished"));
                break;
            case Case::directory:
                ASSERT_TRUE (c.file.createDirectory());
                break;
            case Case::symbolicLink:
                ASSERT_TRUE (outside.createSymbolicLink (c.file, true));
                break;
        }
    }

    // The other copy's lock, as its save holds it.
    const auto lockedPath = cases[4].file.getFullPathName();
    const auto lockFd = ::open (lockedPath.toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (lockFd, 0);
    ASSERT_EQ (::flock (lockFd, LOCK_EX), 0);

    testing_support::ScopedLogCapture log;
    handler.removeUnfinishedSaves();
    ::close (lockFd);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        EXPECT_EQ (!c.file.existsAsFile() && !c.file.isDirectory() && !c.file.isSymbolicLink(), c.removed);
        EXPECT_EQ (log.count ("RecordingFileHandler: removed " + c.file.getFullPathName()
                              + ", the unfinished output of a save the last run did not end"),
                   c.removed ? 1 : 0);
    }
    EXPECT_EQ (outside.loadFileAsString(), "the user's");
    EXPECT_EQ (log.lines().size(), 4) << log.lines().joinIntoString ("\n");
}

// A save on its own thread holds its unfinished output locked while it writes: a start of another
// copy meanwhile leaves it alone.
TEST_F (RecordingFileHandlerTest, ASaveInProgressHoldsItsOutputAgainstRemoval)
{
    settings().setBool ("rec-ogg-format", true);
    ASSERT_TRUE (take_files::writeMonoTake (handler.getTempFile(), takeRate, (juce::int64) (120 * takeRate)));

    bool finished = false;
    ASSERT_TRUE (handler.startSaving (
        "long", [] (float) {}, [&] (const RecordingFileHandler::SaveResult&) { finished = true; }));
    juce::File unfinished;
    ASSERT_TRUE (testing_support::pumpMessagesUntil (
        [&]
        {
            for (const auto& f : everythingIn (folder))
                if (f.getFileName().startsWith (".long_temp"))
                    unfinished = f;
            return unfinished.existsAsFile() || finished;
        },
        60000));
    ASSERT_FALSE (finished) << "the save ended before it could be looked at";

    RecordingFileHandler anotherCopy;
    anotherCopy.removeUnfinishedSaves();
    // Still being written, or already in place.
    EXPECT_TRUE (unfinished.existsAsFile() || folder.getChildFile ("long.ogg").existsAsFile());

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return finished; }, 120000));
    EXPECT_EQ (everythingIn (folder).size(), 1);
    EXPECT_TRUE (folder.getChildFile ("long.ogg").existsAsFile());
}
