// Whole-file writes: the target holds the old bytes or the new, nothing is left beside it, and a
// failure says why in the system's words.
#include "platform/AtomicFileWriter.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using hv::AtomicFileWriter;

namespace
{
    // Gives each test an empty scratch folder and a way to list it. Comparing such listings before
    // and after a write is how the tests notice a leftover temporary file.
    struct AtomicFileWriterTest : ::testing::Test
    {
        // Clears what an interrupted earlier run may have left. The folder itself is not created
        // here, so tests that need it make it themselves.
        void SetUp() override { folder().deleteRecursively(); }
        // Also called directly at the top of the table loops, to give each row a fresh start. It
        // therefore has to work when the folder does not exist.
        void TearDown() override
        {
            // Ends the simulated write error, which would otherwise carry over into the next row
            // or test. The chmod after it must precede the deletion, because entries cannot be
            // removed from a folder without write permission.
            AtomicFileWriter::failWritesForTests (0);
            ::chmod (folder().getFullPathName().toRawUTF8(), 0755);
            folder().deleteRecursively();
        }

        static juce::File folder() { return testing_support::scratchFile ("atomic-writes"); }

        /** Every entry of the folder, hidden ones and links that lead nowhere too. */
        static juce::StringArray entries (const juce::File& dir)
        {
            juce::StringArray names;
            std::error_code error;
            // With the error code passed in, a folder that cannot be opened gives an empty list
            // instead of an exception.
            for (const auto& entry : std::filesystem::directory_iterator (dir.getFullPathName().toStdString(), error))
                names.add (juce::String (entry.path().filename().string()));
            // The order of directory iteration is unspecified, so lists can be compared only once
            // sorted.
            names.sort (false);
            return names;
        }
    };

    TEST_F (AtomicFileWriterTest, ReplacesTheContentAndCreatesMissingFolders)
    {
        const auto target = folder().getChildFile ("a/b/Settings.xml");

        // The first text is longer than the second, so bytes surviving from the old content would
        // show up in the next checks.
        ASSERT_TRUE (AtomicFileWriter::writeText (target, "first, longer content").wasOk());
        EXPECT_EQ (target.loadFileAsString(), "first, longer content");

        ASSERT_TRUE (AtomicFileWriter::writeText (target, juce::CharPointer_UTF8 ("zw\xc3\xb6lf")).wasOk());
        EXPECT_EQ (target.loadFileAsString(), juce::CharPointer_UTF8 ("zw\xc3\xb6lf"));
        // Five characters but six bytes, since the o with two dots takes two bytes in UTF-8.
        EXPECT_EQ (target.getSize(), 6);
        EXPECT_EQ (entries (target.getParentDirectory()), juce::StringArray ({ "Settings.xml" }));

        // A new file's mode is the one the user's umask gives any new file.
        const auto mask = ::umask (022);
        ::umask (mask);
        struct stat info
        {
        };
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        // The mask 0777 drops the file type bits. With a umask of 022 the result is 0644; a
        // temporary file created with the private mode 0600 and then renamed into place would fail
        // here.
        EXPECT_EQ (info.st_mode & 0777, 0666 & ~mask);
    }

    // Each row starts with an old file, sets up one fault, and then checks the message, the
    // folder's listing and the old content.
    TEST_F (AtomicFileWriterTest, FailureKeepsTheOldFileLeavesNothingBesideItAndSaysWhy)
    {
        enum class Fault
        {
            targetIsAFolder,
            parentIsAFile,
            fullDisk,
            readOnlyFolder
        };

        const struct
        {
            const char* name;
            Fault fault;
            const char* reason;
        } cases[] = {
            { "target is a folder", Fault::targetIsAFolder, "Is a directory" },
            { "parent is a regular file", Fault::parentIsAFile, "Not a directory" },
            { "full disk", Fault::fullDisk, "No space left on device" },
            // Root writes into any folder: this row only runs for other users.
            { "read-only folder", Fault::readOnlyFolder, "Permission denied" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            TearDown();
            ASSERT_TRUE (folder().createDirectory());

            auto target = folder().getChildFile ("Settings.xml");
            ASSERT_TRUE (target.replaceWithText ("old"));

            switch (c.fault)
            {
                case Fault::targetIsAFolder:
                    ASSERT_TRUE (target.deleteFile());
                    // Creates the target folder along with its child. The child makes the folder
                    // non-empty, so its survival can be checked afterwards.
                    ASSERT_TRUE (target.getChildFile ("inside").createDirectory());
                    break;
                case Fault::parentIsAFile:
                    // The path now runs through the regular file Settings.xml as if it were a
                    // folder.
                    target = target.getChildFile ("Settings.xml");
                    break;
                case Fault::fullDisk:
                    // A really full disk is impractical to arrange, so the writer is told to fail
                    // with this errno value. It stays set until TearDown().
                    AtomicFileWriter::failWritesForTests (ENOSPC);
                    break;
                case Fault::readOnlyFolder:
                    // The continue belongs to the for loop, not the switch, so the row ends here
                    // without any checks.
                    if (::geteuid() == 0)
                        continue;
                    // Mode 0555 removes write permission but keeps listing and reading, which the
                    // checks below still need.
                    ASSERT_EQ (::chmod (folder().getFullPathName().toRawUTF8(), 0555), 0);
                    break;
            }

            // Taken after the fault is set up, so that only the write itself can change the
            // listing.
            const auto before = entries (folder());
            const auto result = AtomicFileWriter::writeText (target, "new");

            ASSERT_TRUE (result.failed());
            EXPECT_EQ (result.getErrorMessage(), c.reason);
            EXPECT_EQ (entries (folder()), before);
            if (c.fault == Fault::targetIsAFolder)
            {
                EXPECT_TRUE (target.getChildFile ("inside").isDirectory());
            }
            else
            {
                // The path is built again because the parentIsAFile row has moved target below the
                // old file.
                EXPECT_EQ (folder().getChildFile ("Settings.xml").loadFileAsString(), "old");
            }
        }
    }

    // A settings file a dotfile manager keeps as a link stays a link: the file it leads to gets the
    // new content, written beside that file, and nothing is left in either folder.
    TEST_F (AtomicFileWriterTest, ATargetKeptAsALinkStaysOneAndTheFileItLeadsToIsReplaced)
    {
        struct Case
        {
            const char* name;
            const char* link;       // what Settings.xml links to, from the settings folder
            const char* secondLink; // when set, "dotfiles/Settings.xml" links on to this
            const char* ends;       // the file that must hold the new content, under folder()
        };

        // The "@" stands for the scratch folder's full path, filled in at run time. A relative
        // link counts from the folder that holds it, so in the chain "real/Settings.xml" means
        // dotfiles/real/Settings.xml.
        const Case cases[] = {
            { "absolute link", "@/dotfiles/Settings.xml", nullptr, "dotfiles/Settings.xml" },
            { "relative link", "../dotfiles/Settings.xml", nullptr, "dotfiles/Settings.xml" },
            { "chain of two links", "../dotfiles/Settings.xml", "real/Settings.xml", "dotfiles/real/Settings.xml" },
            { "link to a file not made yet", "../dotfiles/new.xml", nullptr, "dotfiles/new.xml" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            TearDown();
            const auto settingsFolder = folder().getChildFile ("settings");
            const auto dotfiles = folder().getChildFile ("dotfiles");
            ASSERT_TRUE (settingsFolder.createDirectory());
            ASSERT_TRUE (dotfiles.getChildFile ("real").createDirectory());

            const auto linkText = juce::String (c.link).replace ("@", folder().getFullPathName());
            const auto target = settingsFolder.getChildFile ("Settings.xml");
            // A symlink may be created before its destination exists, so the links can be made
            // first and the files they lead to afterwards.
            ASSERT_EQ (::symlink (linkText.toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
            if (c.secondLink != nullptr)
            {
                ASSERT_EQ (
                    ::symlink (c.secondLink, dotfiles.getChildFile ("Settings.xml").getFullPathName().toRawUTF8()), 0);
            }

            const auto ends = folder().getChildFile (c.ends);
            // In that one row the destination stays absent, so the writer has to create it through
            // a dangling link.
            if (juce::String (c.name) != "link to a file not made yet")
            {
                ASSERT_TRUE (ends.replaceWithText ("old"));
            }
            const auto settingsBefore = entries (settingsFolder);
            const auto dotfilesBefore = entries (ends.getParentDirectory());

            const auto result = AtomicFileWriter::writeText (target, "new");
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

            EXPECT_TRUE (target.isSymbolicLink());
            // The stored link text must be unchanged: a relative link has to stay relative and not
            // be rewritten as an absolute path.
            EXPECT_EQ (target.getNativeLinkedTarget(), linkText);
            EXPECT_EQ (ends.loadFileAsString(), "new");
            EXPECT_FALSE (ends.isSymbolicLink());
            EXPECT_EQ (entries (settingsFolder), settingsBefore);
            auto expectedBeside = dotfilesBefore;
            // Changes the list only in the row whose file did not exist: { "real" } becomes {
            // "new.xml", "real" }. The name is appended at the end, hence the second sort.
            expectedBeside.addIfNotAlreadyThere (ends.getFileName());
            expectedBeside.sort (false);
            EXPECT_EQ (entries (ends.getParentDirectory()), expectedBeside);
        }
    }

    // The two links point at each other, so following them never reaches a file. The writer must
    // give up with an error and leave both links in place.
    TEST_F (AtomicFileWriterTest, ALinkThatLeadsInACircleFailsAndSaysSo)
    {
        ASSERT_TRUE (folder().createDirectory());
        const auto a = folder().getChildFile ("a.xml"), b = folder().getChildFile ("b.xml");
        ASSERT_EQ (::symlink ("b.xml", a.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink ("a.xml", b.getFullPathName().toRawUTF8()), 0);

        const auto result = AtomicFileWriter::writeText (a, "new");
        ASSERT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Too many levels of symbolic links");
        EXPECT_EQ (entries (folder()), juce::StringArray ({ "a.xml", "b.xml" }));
        EXPECT_TRUE (a.isSymbolicLink());
        EXPECT_TRUE (b.isSymbolicLink());
    }
} // namespace
