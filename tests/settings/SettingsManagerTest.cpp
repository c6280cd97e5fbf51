/*
 * Checks how settings travel between memory and one XML file on disk, mostly by comparing the
 * file's exact text after each change. The fixture wipes the manager, the save reporter and the
 * settings folder around each test, and the helpers fetch the manager and the path afresh on each
 * call. A test usually prepares a file or a fault, makes its first call to the manager, which
 * triggers the first read, and then looks at the values, the file, its neighbours and the captured
 * log. The last part starts this same binary twice as worker processes that change one file at the
 * same time, and then counts the surviving keys.
 */
#include "settings/SettingsManager.h"
#include "identifiers/CoreIdentifiers.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsSaveReporter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <string>

#include <cstdlib>
#include <memory>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Expected texts are compared whole, so the declaration, the blank line after it and the CRLF
    // line ends are all part of what is checked.
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
    const juce::String emptyDocument = header + "<TonedialVesperVovi/>\r\n";

    // Fetches the manager on each call. Tests reset it midway to force a new read from disk, and a
    // reference kept across resetForTests would point to the old manager.
    hv::SettingsManager& settings()
    {
        return *hv::SettingsManager::getInstance();
    }

    // Asked for on each call because the path follows HOME, which one test below changes for a
    // while.
    juce::File settingsFile()
    {
        return hv::ProductPaths::getSettingsFile();
    }

    // The result of the load is ignored, so a missing file gives an empty block, just like a file
    // of zero bytes. Where the difference matters, the tests check for existence separately.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    /** The bytes as a string, for comparing and printing (an empty block has no data pointer). */
    std::string asBytes (const juce::MemoryBlock& block)
    {
        return block.isEmpty() ? std::string()
                               : std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    // The byte count leaves out the terminating zero, so the block holds exactly what should stand
    // in the file.
    juce::MemoryBlock utf8 (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    juce::String textOf (const juce::File& file)
    {
        return bytesOf (file).toString();
    }

    // Creates the folder first, since clean() removes it. With no line ending given, the text is
    // written as it is, so LF, CRLF and odd spacing reach the file unchanged. A failed assertion
    // here ends only this helper, not the test that called it.
    void writeText (const juce::String& text)
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, nullptr));
    }

    /** Each test starts with no manager, no injected fault and no settings folder. */
    class SettingsManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { clean(); }
        void TearDown() override { clean(); }

        // Static and repeatable, so that tests with a table of cases can call it before each row
        // too. The manager goes first and the folder after it, so the next settings() call starts
        // from nothing. deleteRecursively also removes a plain file standing in the folder's
        // place, as one of the cases below leaves it, and it removes a link without touching the
        // file it leads to.
        static void clean()
        {
            hv::SettingsManager::resetForTests();
            hv::SettingsSaveReporter::resetForTests();
            hv::ProductPaths::getSettingsFolder().deleteRecursively();
        }

        /** The files of the settings folder other than the lock file. */
        static juce::StringArray folderContents()
        {
            juce::StringArray names;

            // Only direct children are listed. Comparing the whole list shows a stray visible file
            // from a save as well as a missing one.
            for (const auto& f : hv::ProductPaths::getSettingsFolder().findChildFiles (
                     juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
                if (f.getFileName() != "Settings.lock")
                    names.add (f.getFileName());

            // Directory order is not defined, so the names are sorted before they are compared
            // with a fixed list.
            names.sort (false);
            return names;
        }
    };

    TEST_F (SettingsManagerTest, FirstReadCreatesFolderAndEmptyDocument)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        EXPECT_EQ (settingsFile(), home.getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi/Settings.xml"));
        EXPECT_EQ (hv::ProductPaths::getDefaultRecordingsFolder(),
                   home.getChildFile ("Documents/Halvane Digital/_Riff ideas"));
        // Asking for the paths must not create anything; it is the first read further down that
        // does.
        ASSERT_FALSE (settingsFile().getParentDirectory().exists());

        // Even a read of a key that was never set writes the file: the folder and an empty root
        // element appear on disk.
        EXPECT_FALSE (settings().getBool (hv::ids::recOggFormat));
        EXPECT_FALSE (settings().hasKey (hv::ids::lastStoreVersionChecked));
        EXPECT_EQ (textOf (settingsFile()), emptyDocument);
    }

    TEST_F (SettingsManagerTest, ReadsHandEditedValues)
    {
        struct Row
        {
            const char* text;
            bool asBool;
            int asInt;
            double asDouble;
        };

        // The rows pin down how loosely text is read. A bool looks only at the first character
        // after leading spaces, so "12abc" is true because of its 1, while "7" is false. Numbers
        // take the leading numeric part, so "-3.5" as an int is -3, and text without one gives 0.
        const Row rows[] = {
            { "1", true, 1, 1.0 },       { " true", true, 0, 0.0 },   { "yes", true, 0, 0.0 }, { "Y", true, 0, 0.0 },
            { "false", false, 0, 0.0 },  { "no", false, 0, 0.0 },     { "0", false, 0, 0.0 },  { "7", false, 7, 7.0 },
            { "12abc", true, 12, 12.0 }, { "-3.5", false, -3, -3.5 }, { "", false, 0, 0.0 },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.text);
            // Without the reset the manager of the previous row would still be in use; a new one
            // has to read this row's text from disk.
            hv::SettingsManager::resetForTests();
            writeText (header + "<TonedialVesperVovi k=\"" + row.text + "\"/>\r\n");

            EXPECT_TRUE (settings().hasKey ("k"));
            EXPECT_EQ (settings().getBool ("k"), row.asBool);
            EXPECT_EQ (settings().getInt ("k"), row.asInt);
            EXPECT_DOUBLE_EQ (settings().getDouble ("k"), row.asDouble);
            // The string comes back untouched, with the leading space of " true" still there.
            EXPECT_EQ (settings().getString ("k"), row.text);
        }

        // The file of the last row is still loaded, so these defaults are those of a key missing
        // from a valid document.
        EXPECT_FALSE (settings().hasKey ("missing"));
        EXPECT_FALSE (settings().getBool ("missing"));
        EXPECT_EQ (settings().getInt ("missing"), 0);
        EXPECT_EQ (settings().getDouble ("missing"), 0.0);
        EXPECT_EQ (settings().getString ("missing"), juce::String());
    }

    TEST_F (SettingsManagerTest, WritesEachTypeInFirstSetOrder)
    {
        settings().setBool (hv::ids::recOggFormat, true);
        settings().setDouble ("level", 3.0);
        settings().setString (hv::ids::recFolderDir, "/home/u/Riffs & \"Takes\" <1>");
        settings().setInt (hv::ids::lastStoreVersionChecked, 7);
        settings().setBool (hv::ids::recOggFormat, false); // keeps its place

        // Attributes stand in the order in which their keys were first set. The fourth one wraps
        // onto a new line, indented by 20 columns to stand under the first: one for the bracket,
        // 18 for the root name and one space. Special characters are escaped in the file.
        EXPECT_EQ (textOf (settingsFile()),
                   header
                       + "<TonedialVesperVovi rec-ogg-format=\"0\" level=\"3.0\" rec-folder-dir=\"/home/u/Riffs &amp; "
                         "&quot;Takes&quot; &lt;1&gt;\"\r\n"
                         "                    last_store_version_checked=\"7\"/>\r\n");

        // The type is not kept: 7 does not start with "1".
        EXPECT_FALSE (settings().getBool (hv::ids::lastStoreVersionChecked));
        EXPECT_EQ (settings().getString (hv::ids::recFolderDir), "/home/u/Riffs & \"Takes\" <1>");

        settings().removeKey ("level");
        // Dropping the manager makes the checks below read from disk, so they show that the
        // removal and the other values were really saved.
        hv::SettingsManager::resetForTests();
        EXPECT_FALSE (settings().hasKey ("level"));
        EXPECT_EQ (settings().getString (hv::ids::recFolderDir), "/home/u/Riffs & \"Takes\" <1>");
        EXPECT_EQ (settings().getInt (hv::ids::lastStoreVersionChecked), 7);
    }

    TEST_F (SettingsManagerTest, ForeignRootAndChildrenSurviveASet)
    {
        // The root has another name, there is no declaration and the line ends are LF. A set keeps
        // the root name, the child and the existing attribute, but writes the document anew with
        // the declaration and CRLF.
        writeText ("<Other a=\"x\">\n  <Child b=\"2\"/>\n</Other>\n");

        settings().setBool ("k", true);

        EXPECT_EQ (textOf (settingsFile()), header + "<Other a=\"x\" k=\"1\">\r\n  <Child b=\"2\"/>\r\n</Other>\r\n");
    }

    TEST_F (SettingsManagerTest, RemovingAMissingKeyLeavesTheBytesAlone)
    {
        // The extra spaces and single quotes would not survive a rewrite, so identical text
        // afterwards shows that nothing was written.
        const juce::String handWritten = "<TonedialVesperVovi   a='1' />";
        writeText (handWritten);

        settings().removeKey ("b");
        settings().removeKey ("");

        EXPECT_EQ (textOf (settingsFile()), handWritten);
    }

    TEST_F (SettingsManagerTest, ChangesMadeByAnotherProcessAreKept)
    {
        settings().setString ("mine", "1");

        // Another process writes between two of ours.
        writeText (header + "<TonedialVesperVovi mine=\"1\" theirs=\"t\"/>\r\n");
        // A set works on what the file holds now and changes just its own key. Writing back the
        // manager's older copy would lose "theirs".
        settings().setString ("mine", "2");
        EXPECT_EQ (textOf (settingsFile()), header + "<TonedialVesperVovi mine=\"2\" theirs=\"t\"/>\r\n");
        EXPECT_EQ (settings().getString ("theirs"), "t");

        // This time the other process has already removed "mine". The removal finds nothing to do,
        // and the old value in memory must not return to the file.
        writeText (header + "<TonedialVesperVovi theirs=\"t\"/>\r\n");
        settings().removeKey ("mine");
        EXPECT_EQ (textOf (settingsFile()), header + "<TonedialVesperVovi theirs=\"t\"/>\r\n");
    }

    TEST_F (SettingsManagerTest, ListenersAreCalledPerKeyInOrder)
    {
        juce::StringArray calls;
        // Only the addresses of these two matter: they identify the owners, and their values are
        // never used.
        int ownerA = 0, ownerB = 0;

        // The callback reads the key back, so "A1:v" also shows that the new value is in place
        // before listeners run.
        settings().addListener (&ownerA, "k", [&] { calls.add ("A1:" + settings().getString ("k")); });
        settings().addListener (&ownerB, "k", [&] { calls.add ("B:" + settings().getString ("k")); });
        settings().addListener (&ownerA, "k", [&] { calls.add ("A2"); });
        settings().addListener (&ownerA, "j", [&] { calls.add ("Aj"); });

        settings().setString ("k", "v");
        settings().setString ("k", "v"); // the same value still notifies
        // Callbacks for one key run in the order they were added, even when owners alternate: A,
        // B, then A again. The listener on "j" stays silent.
        EXPECT_EQ (calls, juce::StringArray ({ "A1:v", "B:v", "A2", "A1:v", "B:v", "A2" }));

        calls.clear();
        // Removing a key notifies no one, unlike setting it.
        settings().removeKey ("k");
        EXPECT_TRUE (calls.isEmpty());

        // Calls the listeners of this owner alone, whether or not a value changed. "j" comes
        // before "k" although it was added last, and "A1:" has nothing after the colon because "k"
        // was removed above.
        settings().notifyListenersOf (&ownerA); // keys in string order
        EXPECT_EQ (calls, juce::StringArray ({ "Aj", "A1:", "A2" }));

        calls.clear();
        // One call drops the owner's listeners on all its keys, so the sets of both "k" and "j"
        // below reach B alone.
        settings().removeListener (&ownerA);
        settings().setInt ("k", 1);
        settings().setInt ("j", 1);
        EXPECT_EQ (calls, juce::StringArray ({ "B:1" }));
    }

    TEST_F (SettingsManagerTest, EmptyCallbackIsRefusedWithOneLine)
    {
        testing_support::ScopedLogCapture log;
        int owner = 0;

        settings().addListener (&owner, "k", {});
        settings().setBool ("k", true); // would throw bad_function_call had it been kept
        settings().notifyListenersOf (&owner);

        // An assertion that ends the test, because the next line reads the first entry of the
        // list.
        ASSERT_EQ (log.lines().size(), 1);
        EXPECT_TRUE (log.lines()[0].contains ("\"k\"")) << log.lines()[0];
    }

    TEST_F (SettingsManagerTest, BrokenFileIsMovedAsideAndReplaced)
    {
        juce::MemoryBlock garbage (300);
        // A fixed seed gives the same 300 bytes on each run, so a failure can be repeated.
        juce::Random random (17);
        for (size_t i = 0; i < garbage.getSize(); ++i)
            garbage[i] = (char)random.nextInt (256);

        struct Row
        {
            const char* name;
            juce::MemoryBlock original;
        };

        // Both truncated rows still contain a complete rec-ogg-format="1", yet the key is expected
        // to be missing afterwards: nothing is salvaged from a document that does not parse.
        const Row rows[] = {
            { "empty", {} },
            { "truncated in a name", utf8 (header + "<TonedialVesperVovi rec-ogg-format=\"1\" rec-fol") },
            { "truncated after a value", utf8 (header + "<TonedialVesperVovi rec-ogg-format=\"1\"") },
            { "binary garbage", garbage },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            clean();
            const auto bad = settingsFile().getSiblingFile ("Settings.xml.bad");
            settingsFile().getParentDirectory().createDirectory();
            // A file from an earlier breakage already has the name, so each row also shows that
            // the newer broken file replaces it.
            ASSERT_TRUE (bad.replaceWithText ("an older broken file"));
            {
                // The inner block closes the stream before the manager reads the file. Opening it
                // is enough to create the file, which is how the empty row gets its zero bytes.
                juce::FileOutputStream out (settingsFile());
                ASSERT_TRUE (out.openedOk());
                // An empty block has no data pointer to hand on.
                if (!row.original.isEmpty())
                {
                    ASSERT_TRUE (out.write (row.original.getData(), row.original.getSize()));
                }
            }

            testing_support::ScopedLogCapture log;
            // This first read is what moves the broken file aside, writes an empty document and
            // logs one line naming both paths.
            EXPECT_FALSE (settings().hasKey (hv::ids::recOggFormat));

            EXPECT_EQ (asBytes (bytesOf (bad)), asBytes (row.original));
            EXPECT_EQ (textOf (settingsFile()), emptyDocument);
            ASSERT_EQ (log.lines().size(), 1);
            EXPECT_TRUE (log.lines()[0].contains (settingsFile().getFullPathName())) << log.lines()[0];
            EXPECT_TRUE (log.lines()[0].contains (bad.getFullPathName())) << log.lines()[0];

            // The replacement must be usable: a value set now has to be there for a new manager.
            // Only one broken copy is kept, without numbered successors.
            settings().setBool (hv::ids::recOggFormat, true);
            hv::SettingsManager::resetForTests();
            EXPECT_TRUE (settings().getBool (hv::ids::recOggFormat));
            EXPECT_EQ (folderContents(), juce::StringArray ({ "Settings.xml", "Settings.xml.bad" }));
        }
    }

    TEST_F (SettingsManagerTest, FileBrokenWhileRunningIsMovedAsideOnTheNextSet)
    {
        settings().setString ("a", "1");
        // Breaks the file behind the back of a manager that already holds a = 1. Unlike at the
        // start, there is a good copy in memory to rebuild from.
        writeText ("<TonedialVesperVovi a=");

        testing_support::ScopedLogCapture log;
        settings().setString ("b", "2");

        EXPECT_EQ (textOf (settingsFile().getSiblingFile ("Settings.xml.bad")), "<TonedialVesperVovi a=");
        // The rebuilt file has "a" from memory as well as the new "b", while the broken text is
        // kept beside it.
        EXPECT_EQ (textOf (settingsFile()), header + "<TonedialVesperVovi a=\"1\" b=\"2\"/>\r\n");
        EXPECT_EQ (log.lines().size(), 1);
    }

    TEST_F (SettingsManagerTest, UnreadableFileIsLeftAloneAndChangesAreKeptInMemory)
    {
        const juce::String original = header + "<TonedialVesperVovi rec-ogg-format=\"1\"/>\r\n";
        writeText (original);
        // The first flag makes reading fail and the second makes writing fail. Here the file
        // exists and is valid but cannot be read, which must not be treated like a broken file.
        hv::SettingsManager::injectFaultsForTests ({ true, false });

        testing_support::ScopedLogCapture log;
        EXPECT_FALSE (settings().getBool (hv::ids::recOggFormat));
        EXPECT_FALSE (settings().hasKey (hv::ids::recOggFormat));
        settings().setBool ("other", true);
        // The value was never loaded, so there is nothing in memory to remove, and this call adds
        // no log line.
        settings().removeKey (hv::ids::recOggFormat);

        EXPECT_TRUE (settings().getBool ("other"));
        // The contents of the file are unknown to the manager, so writing "other" over them would
        // destroy settings. The file stays as it was and no broken copy appears.
        EXPECT_EQ (textOf (settingsFile()), original);
        EXPECT_EQ (folderContents(), juce::StringArray ({ "Settings.xml" }));
        // Reading at the start, writing the set: each says why.
        ASSERT_EQ (log.lines().size(), 2);
        for (const auto& line : log.lines())
        {
            EXPECT_TRUE (line.contains (settingsFile().getFullPathName())) << line;
            EXPECT_TRUE (line.contains ("(Permission denied)")) << line;
        }
    }

    TEST_F (SettingsManagerTest, FailedWriteKeepsTheValueForTheNextWrite)
    {
        settings().setString ("a", "1");
        // Set only now, so that "a" is already on disk and the file has a known state to keep.
        hv::SettingsManager::injectFaultsForTests ({ false, true });

        testing_support::ScopedLogCapture log;
        settings().setString ("b", "2");
        // A removal that cannot be saved is held in memory just like a set, and each of the two
        // failed writes logs its own line.
        settings().removeKey ("a");

        EXPECT_EQ (settings().getString ("b"), "2");
        EXPECT_FALSE (settings().hasKey ("a"));
        // A failed write leaves the old file complete, and no half-written one beside it.
        EXPECT_EQ (textOf (settingsFile()), header + "<TonedialVesperVovi a=\"1\"/>\r\n");
        EXPECT_EQ (folderContents(), juce::StringArray ({ "Settings.xml" }));
        EXPECT_EQ (log.lines().size(), 2);

        hv::SettingsManager::injectFaultsForTests ({});
        settings().setString ("c", "3");
        // The first write that succeeds carries the whole backlog: "b" is added and "a" removed
        // along with the new "c".
        EXPECT_EQ (textOf (settingsFile()), header + "<TonedialVesperVovi b=\"2\" c=\"3\"/>\r\n");
        EXPECT_EQ (folderContents(), juce::StringArray ({ "Settings.xml" }));
    }

    TEST_F (SettingsManagerTest, SettingsThatCannotBeSavedAreKeptForTheRunLoggedEachTimeAndToldOnce)
    {
        enum class Fault
        {
            folderInPlace,
            settingsFolderIsAFile,
            fullDisk
        };

        const struct
        {
            const char* name;
            Fault fault;
            // The system's own error text, expected in the log lines and again in the message to
            // the user.
            const char* reason;
        } cases[] = {
            { "a folder where the file should be", Fault::folderInPlace, "Is a directory" },
            { "the settings folder is a file", Fault::settingsFolderIsAFile, "Not a directory" },
            { "full disk", Fault::fullDisk, "No space left on device" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            clean();

            const auto folder = hv::ProductPaths::getSettingsFolder();
            switch (c.fault)
            {
                case Fault::folderInPlace:
                    // Makes a directory with the name of the settings file, so opening that path
                    // as a file fails.
                    ASSERT_TRUE (settingsFile().createDirectory());
                    break;
                case Fault::settingsFolderIsAFile:
                    // After clean() the parent may be missing, and it has to exist before a plain
                    // file can take the settings folder's name.
                    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
                    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
                    break;
                case Fault::fullDisk:
                    hv::SettingsManager::injectFaultsForTests ({ false, true });
                    break;
            }

            juce::StringArray shown;
            // The address of the list identifies who registered the shower, and the same address
            // is used to remove it at the end of the row.
            hv::SettingsSaveReporter::setMessageShower (&shown, [&] (const juce::String& m) { shown.add (m); });

            testing_support::ScopedLogCapture log;
            settings().setString ("a", "1");
            settings().setBool ("b", true);

            EXPECT_EQ (settings().getString ("a"), "1");
            EXPECT_TRUE (settings().getBool ("b"));

            // The first read or write, then each of the two sets.
            const auto lines = log.lines();
            EXPECT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
            for (const auto& line : lines)
            {
                EXPECT_TRUE (line.contains (settingsFile().getFullPathName())) << line;
                EXPECT_TRUE (line.contains ("(" + juce::String (c.reason) + ")")) << line;
            }

            // The message is shown from the message loop and not inside the failing set, so the
            // loop must run before anything can arrive.
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !shown.isEmpty(); }));
            // A further failure after the user was told. The loop then runs for another 100 ms, so
            // that a second message would have time to appear and be counted.
            settings().setString ("a", "2");
            testing_support::pumpMessages (100);
            ASSERT_EQ (shown.size(), 1);
            EXPECT_TRUE (shown[0].contains (folder.getFullPathName())) << shown[0];
            EXPECT_TRUE (shown[0].contains (c.reason)) << shown[0];

            // Nothing was written over or beside what stood there.
            if (c.fault == Fault::folderInPlace)
            {
                EXPECT_TRUE (settingsFile().isDirectory());
                EXPECT_EQ (settingsFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            }
            if (c.fault == Fault::settingsFolderIsAFile)
            {
                EXPECT_EQ (textOf (folder), "not a folder");
            }
            if (c.fault == Fault::fullDisk)
            {
                EXPECT_FALSE (settingsFile().exists());
            }
            // The callback refers to this row's list, which ends with the loop body, so it has to
            // be removed here.
            hv::SettingsSaveReporter::removeMessageShower (&shown);
        }
    }

    //==============================================================================
    // A settings file far larger than any this program writes (a damaged disk, a mistaken copy) is
    // moved aside like a broken one, before any of it is read: at the start, and at a set when
    // another program left it there meanwhile.
    TEST_F (SettingsManagerTest, AFileFarLargerThanAnySettingsIsMovedAsideUnread)
    {
        constexpr juce::int64 huge = 64 * 1024 * 1024;

        enum class Kind
        {
            attributes, // real text: one value of 5 MB
            sparse,     // 64 MB that take no room
            link        // Settings.xml links to the 64 MB file
        };

        const struct
        {
            const char* name;
            Kind kind;
            bool whileRunning;
        } cases[] = {
            { "5 MB of text at the start", Kind::attributes, false },
            { "64 MB at the start", Kind::sparse, false },
            { "a link to 64 MB at the start", Kind::link, false },
            { "64 MB left by another program, at the next set", Kind::sparse, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            clean();
            if (c.whileRunning)
                settings().setString ("a", "1");

            // Used by the link case alone. In the other cases it is never created, and its size
            // then reads as 0.
            const auto big = testing_support::scratchFile ("huge-settings.xml");
            switch (c.kind)
            {
                case Kind::attributes:
                    // 5 << 20 is 5,242,880 characters, just over the 4 MB limit that the log line
                    // names. The document is well-formed, so only its size can be the reason to
                    // refuse it.
                    writeText (header + "<TonedialVesperVovi big=\"" + juce::String::repeatedString ("x", 5 << 20)
                               + "\"/>\r\n");
                    break;
                case Kind::sparse:
                    ASSERT_TRUE (testing_support::writeSparseFile (settingsFile(), huge, header + "<A"));
                    break;
                case Kind::link:
                    ASSERT_TRUE (testing_support::writeSparseFile (big, huge, header + "<A"));
                    settingsFile().getParentDirectory().createDirectory();
                    ASSERT_EQ (
                        ::symlink (big.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0);
                    break;
            }
            // Taken before the set moves the file. For a link this is the size of the file it
            // leads to, so the limit cannot be judged by the link itself.
            const auto size = settingsFile().getSize();

            testing_support::ScopedLogCapture log;
            // The count starts after the large file has been prepared and covers the set alone.
            // Reading even the smallest case would add 5 MB, far above the 1 MB allowed below,
            // which leaves room for small reads.
            const auto readBefore = testing_support::bytesReadByThisProcess();
            settings().setString ("b", "2");
            const auto read = testing_support::bytesReadByThisProcess() - readBefore;

            EXPECT_LT (read, 1 << 20) << "the file was read";
            const auto bad = settingsFile().getSiblingFile ("Settings.xml.bad");
            EXPECT_EQ (bad.getSize(), size);
            // The link itself is moved aside, and the file it leads to keeps its place and its 64
            // MB.
            EXPECT_EQ (bad.isSymbolicLink(), c.kind == Kind::link);
            EXPECT_EQ (big.getSize(), c.kind == Kind::link ? huge : 0);
            // With a manager already running, "a" comes back from memory. At the start there is
            // nothing to restore, so "b" stands alone.
            EXPECT_EQ (textOf (settingsFile()),
                       header
                           + (c.whileRunning ? "<TonedialVesperVovi a=\"1\" b=\"2\"/>\r\n"
                                             : "<TonedialVesperVovi b=\"2\"/>\r\n"));
            ASSERT_EQ (log.lines().size(), 1) << log.lines().joinIntoString ("\n");
            EXPECT_TRUE (log.lines()[0].contains (settingsFile().getFullPathName() + " is not a valid settings file"))
                << log.lines()[0];
            EXPECT_TRUE (log.lines()[0].contains ("more than the 4 MB")) << log.lines()[0];
            EXPECT_TRUE (log.lines()[0].contains (bad.getFullPathName())) << log.lines()[0];
            // The scratch file lies outside the settings folder, so clean() would not remove it.
            big.deleteFile();
        }
    }

    // A settings file kept as a link (by a dotfile manager) stays one: the file it leads to takes
    // each change, replaced as a whole from beside it, and is read back at the next start.
    TEST_F (SettingsManagerTest, AFileKeptAsALinkStaysOneAndTheFileItLeadsToTakesTheChanges)
    {
        // One absolute and one relative link. The "@" becomes the home folder; the relative one
        // counts from the folder holding the link, which is three levels below home, so three
        // steps up lead there.
        for (const auto* linkText : { "@/dotfiles/tonedial.xml", "../../../dotfiles/tonedial.xml" })
        {
            SCOPED_TRACE (linkText);
            clean();
            const auto dotfiles =
                juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("dotfiles");
            // clean() covers the settings folder alone, so this folder is cleared by hand both
            // before and after a row.
            dotfiles.deleteRecursively();
            const auto kept = dotfiles.getChildFile ("tonedial.xml");
            ASSERT_TRUE (dotfiles.createDirectory());
            ASSERT_TRUE (kept.replaceWithText (header + "<TonedialVesperVovi a=\"1\"/>\r\n"));
            settingsFile().getParentDirectory().createDirectory();
            const auto link = juce::String (linkText).replace ("@", dotfiles.getParentDirectory().getFullPathName());
            ASSERT_EQ (::symlink (link.toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0);

            EXPECT_EQ (settings().getString ("a"), "1");
            settings().setString ("b", "2");
            settings().removeKey ("a");

            EXPECT_TRUE (settingsFile().isSymbolicLink());
            // Compares the text stored in the link, not the place it resolves to, so a relative
            // link rewritten as an absolute one would fail.
            EXPECT_EQ (settingsFile().getNativeLinkedTarget(), link);
            EXPECT_EQ (textOf (kept), header + "<TonedialVesperVovi b=\"2\"/>\r\n");
            // Saving puts a new file in place of the old one here, and nothing temporary may stay
            // behind.
            EXPECT_EQ (dotfiles.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
            EXPECT_EQ (folderContents(), juce::StringArray ({ "Settings.xml" }));

            hv::SettingsManager::resetForTests();
            EXPECT_EQ (settings().getString ("b"), "2");
            dotfiles.deleteRecursively();
        }
    }

    //==============================================================================
    // The lock beside the file is the user's alone: anyone who can open it can hold it, and every
    // change of the settings then waits for it.
    TEST_F (SettingsManagerTest, TheLockIsOpenedOnlyWhenItIsTheUsersOwnAndOnlyTheUserCanOpenIt)
    {
        enum class Lock
        {
            none,        // made by the first write
            readable,    // left readable by everyone by an earlier version
            anotherUsers // another user's file, held by that user
        };

        const struct
        {
            const char* name;
            Lock lock;
        } cases[] = {
            { "new", Lock::none },
            { "left readable by everyone", Lock::readable },
            { "another user's, held", Lock::anotherUsers },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            clean();
            const auto lockFile = settingsFile().getSiblingFile ("Settings.lock");
            ASSERT_TRUE (lockFile.getParentDirectory().createDirectory());
            int held = -1;
            if (c.lock != Lock::none)
            {
                ASSERT_TRUE (lockFile.replaceWithText ({}));
                // Sets the mode explicitly, because the mode of a newly created file depends on
                // the umask.
                ASSERT_EQ (::chmod (lockFile.getFullPathName().toRawUTF8(), 0644), 0);
            }
            if (c.lock == Lock::anotherUsers)
            {
                // Giving a file to another user needs root on Linux, so this case relies on the
                // tests running with that right.
                ASSERT_EQ (::chown (lockFile.getFullPathName().toRawUTF8(), 65534, 65534), 0);
                held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE (held, 0);
                // A flock belongs to the opened file, not to the process, so this one blocks the
                // manager even though both live in the same process. It is taken without waiting,
                // so the test itself cannot hang here.
                ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);
            }

            testing_support::ScopedLogCapture log;
            settings().setString ("a", "1");

            EXPECT_EQ (textOf (settingsFile()), header + "<TonedialVesperVovi a=\"1\"/>\r\n");
            // An ordinary variable with an empty initialiser. The keyword is needed because the
            // function stat hides the type of the same name.
            struct stat info
            {
            };
            ASSERT_EQ (::stat (lockFile.getFullPathName().toRawUTF8(), &info), 0);
            if (c.lock == Lock::anotherUsers)
            {
                // Not waited for, and not changed.
                EXPECT_EQ (info.st_mode & 0777, 0644u);
                // Two lines for one set, because the first use also writes the empty document, and
                // each write goes ahead without the lock.
                ASSERT_EQ (log.lines().size(), 2) << log.lines().joinIntoString ("\n");
                for (const auto& line : log.lines())
                    EXPECT_EQ (line,
                               "Settings: " + lockFile.getFullPathName()
                                   + " is another user's file; writing without the lock");
                ::close (held);
            }
            else
            {
                // The user's own lock ends up private both when it is new and when it was readable
                // before: the mode of an existing file is tightened from 0644 to 0600.
                EXPECT_EQ (info.st_mode & 0777, 0600u);
                EXPECT_EQ (log.lines().size(), 0) << log.lines().joinIntoString ("\n");
            }
        }
    }

    // Another user (the settings folder of a HOME others may enter) cannot open the lock to hold it.
    TEST_F (SettingsManagerTest, AnotherUserCannotOpenTheLock)
    {
        if (!testing_support::canBecomeUnprivilegedUser())
            GTEST_SKIP() << "this sandbox lets no process leave root";

        // A HOME other users may enter, as many systems make them.
        const auto home = juce::File ("/tmp").getNonexistentChildFile ("tonedial-open-home", "");
        ASSERT_TRUE (home.createDirectory());
        ::chmod (home.getFullPathName().toRawUTF8(), 0755);
        {
            const testing_support::ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName().toRawUTF8());
            // The manager may still belong to the usual HOME, so it is dropped to make the next
            // call use the temporary one.
            hv::SettingsManager::resetForTests();
            settings().setString ("a", "1");
            const auto lockFile = settingsFile().getSiblingFile ("Settings.lock");
            ASSERT_TRUE (lockFile.existsAsFile());
            // Opens each folder from the lock up to and including the temporary home. Otherwise a
            // closed folder could cause the refusal, and the test would pass whatever the mode of
            // the lock is.
            for (auto f = lockFile.getParentDirectory(); f != home.getParentDirectory(); f = f.getParentDirectory())
                ::chmod (f.getFullPathName().toRawUTF8(), 0755);

            // Giving up root cannot be undone within a process, so a child does it. It leaves
            // through _exit, which skips the exit handlers and buffered output it shares with the
            // parent.
            const auto child = ::fork();
            if (child == 0)
            {
                if (!testing_support::becomeUnprivilegedUser())
                    ::_exit (3);
                // The exit codes tell the outcomes apart: 0 is the expected refusal, 1 means
                // opened and locked, 2 covers whatever else happened, and 3 means that the change
                // of user failed.
                const auto fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY);
                ::_exit (fd < 0 && errno == EACCES ? 0 : fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 2);
            }
            ASSERT_GT (child, 0);
            int status = 0;
            ASSERT_EQ (::waitpid (child, &status, 0), child);
            EXPECT_TRUE (WIFEXITED (status));
            EXPECT_EQ (WEXITSTATUS (status), 0) << "another user opened the lock (1: and held it)";
            // Done while HOME still points to the temporary folder, so that no manager made for it
            // lives on into the next test.
            hv::SettingsManager::resetForTests();
        }
        home.deleteRecursively();
    }

    //==============================================================================
    // Two processes of the product share the file. The test binary starts two copies of itself, each
    // running the worker below with its own key prefix against this process's settings folder.
    const char* const workerVariable = "TONEDIAL_SETTINGS_WORKER"; // "<prefix>:<home>"
    // Each worker keeps 134 of its 200 keys, since the 66 with a remainder of 2 are removed again.
    constexpr int keysPerWorker = 200;

    juce::String workerKey (const juce::String& prefix, int i)
    {
        return prefix + "-" + juce::String (i);
    }

    // Keys 2, 5, 8 ... are removed again; the others survive with their value.
    bool survives (int i)
    {
        // Has to agree with the worker's loop, which removes key i - 1 at each later multiple of
        // 3. The last removal is key 197 at step 198.
        return i % 3 != 2;
    }

    /** Waits until the other worker's file shows its key i (a surviving one), so the two stay within
        a few steps of each other whatever the scheduler does. */
    bool waitForOtherWorker (const juce::String& other, int i)
    {
        // Steps back to a key that is meant to stay. At step 10 the worker asks for key 5, which
        // may already have been removed, so it waits for key 4 instead. Waiting for 5 itself could
        // last until the deadline.
        while (i >= 0 && !survives (i))
            --i;

        if (i < 0)
            return true;

        // Only a guard against a hang: the other worker is a few steps away.
        const auto deadline = juce::Time::getMillisecondCounter() + 120000u;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            // Writes replace the file whole, so reading it without the lock is safe.
            if (const auto root = juce::XmlDocument::parse (settingsFile()))
                if (root->hasAttribute (workerKey (other, i)))
                    return true;

            juce::Thread::sleep (1);
        }

        return false;
    }

    // Not built on the fixture, whose cleaning would delete the folder that the parent and the
    // other worker are using. The DISABLED_ prefix keeps it out of ordinary runs, and the parent
    // asks for it by name.
    TEST (SettingsWorkerProcess, DISABLED_SetsAndRemovesItsOwnKeys)
    {
        const juce::String spec (std::getenv (workerVariable));
        ASSERT_TRUE (spec.contains (":"));
        // Splits at the first colon, so a home path may contain more of them. HOME is set before
        // the first settings() call, because the path of the shared file follows from it.
        const auto prefix = spec.upToFirstOccurrenceOf (":", false, false);
        const auto other = prefix == "a" ? "b" : "a";
        ::setenv ("HOME", spec.fromFirstOccurrenceOf (":", false, false).toRawUTF8(), 1);

        for (int i = 0; i < keysPerWorker; ++i)
        {
            // Meets the other worker at each fifth step, so neither can finish long before the
            // other starts and their writes really overlap. Step 0 asks for key -5 and passes at
            // once, while step 5 waits for key 0.
            if (i % 5 == 0)
            {
                ASSERT_TRUE (waitForOtherWorker (other, i - 5)) << "step " << i;
            }

            settings().setString (workerKey (prefix, i), prefix + juce::String (i));

            // At i = 3 this removes key 2, so removals as well as sets compete with the other
            // process.
            if (i % 3 == 0 && i > 0)
                settings().removeKey (workerKey (prefix, i - 1));
        }
    }

    TEST_F (SettingsManagerTest, TwoProcessesNeverLoseEachOthersKeys)
    {
        // Creates the shared file before the workers start, with one key that neither of them
        // touches and both must carry along.
        settings().setString ("before", "kept");
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
        const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const juce::StringArray prefixes { "a", "b" };

        std::vector<std::unique_ptr<juce::ChildProcess>> workers;

        for (const auto& prefix : prefixes)
        {
            ::setenv (workerVariable, (prefix + ":" + home).toRawUTF8(), 1);
            // A child inherits the environment as it is when it starts, so the variable is set
            // anew before each one and cleared after the loop. The arguments go as a list, so
            // spaces in the path need no quoting.
            workers.push_back (std::make_unique<juce::ChildProcess>());
            ASSERT_TRUE (workers.back()->start (juce::StringArray {
                exe, "--gtest_filter=SettingsWorkerProcess.*", "--gtest_also_run_disabled_tests" }));
        }

        ::unsetenv (workerVariable);

        for (auto& worker : workers)
        {
            // Generous: a loaded two-core machine syncs 800 small files to disk.
            const bool finished = worker->waitForProcessToFinish (300000);

            // A worker that hangs is stopped first, so that its output can be read to the end and
            // shown with the failure.
            if (!finished)
                worker->kill();

            const auto output = worker->readAllProcessOutput();
            ASSERT_TRUE (finished) << output;
            EXPECT_EQ (worker->getExitCode(), 0u) << output;
        }

        const auto root = juce::XmlDocument::parse (settingsFile());
        ASSERT_NE (root, nullptr);

        // Ends up with 269 names: 134 from each worker and the one from before.
        juce::StringArray expected { "before" }, found;

        for (const auto& prefix : prefixes)
            for (int i = 0; i < keysPerWorker; ++i)
                if (survives (i))
                {
                    expected.add (workerKey (prefix, i));
                    EXPECT_EQ (root->getStringAttribute (workerKey (prefix, i)), prefix + juce::String (i));
                }

        for (int i = 0; i < root->getNumAttributes(); ++i)
            found.add (root->getAttributeName (i));

        // The order of the attributes depends on how the writes of the two workers happened to
        // interleave, so both lists are sorted.
        expected.sort (false);
        found.sort (false);
        // Comparing complete lists catches a lost key and also a removed one that came back
        // because a worker wrote out an outdated copy.
        EXPECT_EQ (found, expected);
    }
} // namespace
