// The user manual: the committed PDF, its installation by the run script, and the lookup that finds
// the first one under the data folders, in their order.
#include "settings/ProductPaths.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace testing_support;

namespace
{
    const juce::File committedManual =
        juce::File (TONEDIAL_SOURCE_DIR).getChildFile ("docs").getChildFile (hv::ProductPaths::userManualFileName);

    // The path is spelled out here and not taken from ProductPaths, so a changed folder or file
    // name there fails the tests. The install script is held to the same path.
    juce::File manualUnder (const juce::File& dataFolder)
    {
        return dataFolder.getChildFile (
            "Halvane Digital/Tonedial - Vesper Vovi/Tonedial - Vesper Vovi - User Manual.pdf");
    }

    // Keeps the order and any duplicates, since the comparison with the lookup's folders depends
    // on both.
    juce::Array<juce::File> files (const juce::StringArray& paths)
    {
        juce::Array<juce::File> result;
        for (const auto& path : paths)
            result.add (juce::File (path));
        return result;
    }
} // namespace

// Builds three data folders for each row, passes them to the lookup in order and expects the first
// that holds a manual as a file.
TEST (UserManualLookup, FirstExistingManualWins)
{
    enum Holds
    {
        nothing,
        manual,
        folder // a folder where the manual should be
    };

    struct Case
    {
        const char* what;
        Holds first, second, third;
        int expected; // index of the data folder, -1 for none
    };

    // In "a folder in its place is skipped" share0 has a folder where the file should be and
    // share1 has nothing, so the manual in share2 is found, index 2.
    const Case cases[] = {
        { "all hold one", manual, manual, manual, 0 },
        { "only the last", nothing, nothing, manual, 2 },
        { "second and third", nothing, manual, manual, 1 },
        { "a folder in its place is skipped", folder, nothing, manual, 2 },
        { "none", nothing, folder, nothing, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto root = scratchFile ("manual-lookup");
        // The rows share one scratch folder, so a manual from the previous row would otherwise be
        // found in this one.
        root.deleteRecursively();

        juce::Array<juce::File> dataFolders;
        const Holds holds[] = { c.first, c.second, c.third };

        for (int i = 0; i < 3; ++i)
        {
            const auto dataFolder = root.getChildFile ("share" + juce::String (i));
            // Added even when nothing is created in it, so the lookup also meets data folders that
            // do not exist.
            dataFolders.add (dataFolder);

            if (holds[i] == manual)
            {
                // create() makes the parent folders and an empty file, so the lookup has to go by
                // the file's presence and not its content.
                ASSERT_TRUE (manualUnder (dataFolder).create().wasOk());
            }
            else if (holds[i] == folder)
            {
                ASSERT_TRUE (manualUnder (dataFolder).createDirectory().wasOk());
            }
        }

        const auto found = hv::ProductPaths::userManual (dataFolders);

        // Finding nothing is expressed by a File that does not exist, not by a separate flag.
        if (c.expected < 0)
            EXPECT_FALSE (found.exists()) << found.getFullPathName();
        else
            EXPECT_EQ (found, manualUnder (dataFolders[c.expected]));
    }
}

TEST (UserManualLookup, DataFoldersFollowTheXdgVariables)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    const auto userShare = home + "/.local/share";
    // Kept as a named string because the table below holds a raw pointer into it.
    const auto custom = scratchFile ("custom-share").getFullPathName();
    const juce::StringArray machineDefault { "/usr/local/share", "/usr/share" };

    struct Case
    {
        const char* dataHome; // null: unset
        const char* dataDirs;
        juce::StringArray expected;
    };

    // Empty and relative entries drop out: "::/opt/a/share:relative::" leaves only /opt/a/share,
    // placed after the user's folder. A leading "~" is not expanded, so "~/share" counts as
    // relative and the default under home is used.
    const Case cases[] = {
        { nullptr, nullptr, juce::StringArray (userShare) },
        { "", "", juce::StringArray (userShare) },
        // Relative entries are ignored.
        { "relative/share", "share:opt/share", juce::StringArray (userShare) },
        { "~/share", nullptr, juce::StringArray (userShare) },
        { custom.toRawUTF8(), nullptr, juce::StringArray (custom) },
        { nullptr, "/opt/a/share:/opt/b/share", { userShare, "/opt/a/share", "/opt/b/share" } },
        { nullptr, "::/opt/a/share:relative::", { userShare, "/opt/a/share" } },
        // Each folder once, in its first place.
        { nullptr, "/opt/a/share:/opt/a/share", { userShare, "/opt/a/share" } },
        { "/opt/a/share", "/opt/a/share:/usr/share", { "/opt/a/share", "/usr/share" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dataHome != nullptr ? c.dataHome : "(unset)") + " | "
                      + (c.dataDirs != nullptr ? c.dataDirs : "(unset)"));
        // Both variables are set or unset in every row, so the values of the session running the
        // tests have no influence.
        ScopedEnvironmentVariable dataHome ("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironmentVariable dataDirs ("XDG_DATA_DIRS", c.dataDirs);

        auto expected = c.expected;
        // Without an absolute machine-wide folder the default ones follow.
        if (c.expected.size() == 1)
            expected.addArray (machineDefault);

        // Order and number count here, not just which folders are present.
        EXPECT_EQ (hv::ProductPaths::getDataFolders(), files (expected));
    }
}

TEST (UserManualLookup, TheCommittedManualIsAPdfOfThisProduct)
{
    ASSERT_TRUE (committedManual.existsAsFile()) << committedManual.getFullPathName();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (committedManual.loadFileAsData (bytes));
    // Binary: compared as bytes, not as text.
    const std::string pdf (static_cast<const char*> (bytes.getData()), bytes.getSize());

    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ (pdf.rfind ("%PDF-", 0), 0u);
    // The end marker must begin within the last 16 bytes, which leaves room for a line ending
    // after it. For a file shorter than that the subtraction wraps to a huge position, nothing is
    // found and the check fails.
    EXPECT_NE (pdf.find ("%%EOF", pdf.size() - 16), std::string::npos);
    // Finds the title only while the PDF stores it as plain, uncompressed text.
    EXPECT_NE (pdf.find ("/Title (Tonedial - Vesper Vovi - User Manual)"), std::string::npos);
    // More than a title page: it has its contents and chapters.
    EXPECT_GT (bytes.getSize(), 100000u);
}

// For each setting of XDG_DATA_HOME the user's copy is removed, the lookup must fall back to the
// machine-wide one, the script is run, and the lookup must then prefer the new copy.
TEST (UserManualLookup, TheRunScriptInstallsItWhereTheLookupLooksFirst)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto custom = scratchFile ("installed-share");
    const auto machine = scratchFile ("machine-share");
    custom.deleteRecursively();
    machine.deleteRecursively();

    // A machine-wide copy: found only while the user has none.
    ASSERT_TRUE (manualUnder (machine).getParentDirectory().createDirectory());
    ASSERT_TRUE (committedManual.copyFileTo (manualUnder (machine)));
    // Stays set for the whole test and is inherited by the script's process.
    ScopedEnvironmentVariable dataDirs ("XDG_DATA_DIRS", machine.getFullPathName().toRawUTF8());

    struct Case
    {
        const char* dataHome;
        juce::File installedUnder;
    };

    // An unset and a relative value both lead to the folder under home; only an absolute one is
    // followed. Script and lookup must agree on this.
    const Case cases[] = {
        { nullptr, home.getChildFile (".local/share") },
        { "relative/share", home.getChildFile (".local/share") },
        { custom.getFullPathName().toRawUTF8(), custom },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dataHome != nullptr ? c.dataHome : "(unset)");
        ScopedEnvironmentVariable dataHome ("XDG_DATA_HOME", c.dataHome);
        // The first two rows install to the same place, so without this the second would find the
        // first one's copy and not the machine-wide one. That place is in the real home folder of
        // whoever runs the tests.
        manualUnder (c.installedUnder).deleteFile();

        EXPECT_EQ (hv::ProductPaths::userManual(), manualUnder (machine));

        juce::ChildProcess script;
        ASSERT_TRUE (script.start (juce::StringArray {
            "/bin/bash",
            juce::File (TONEDIAL_SOURCE_DIR).getChildFile ("scripts/install-manual.sh").getFullPathName() }));
        // Reads until the script closes its output, so the exit code is asked for only after that.
        const auto output = script.readAllProcessOutput();
        ASSERT_EQ (script.getExitCode(), 0u) << output;

        const auto installed = manualUnder (c.installedUnder);
        EXPECT_EQ (hv::ProductPaths::userManual(), installed) << output;
        EXPECT_TRUE (installed.hasIdenticalContentTo (committedManual));

        // Readable by all, executable by none: the desktop opener refuses executable files.
        struct stat info
        {
        };
        ASSERT_EQ (::stat (installed.getFullPathName().toRawUTF8(), &info), 0);
        // The mask keeps the permission bits and drops the file type, which st_mode also holds.
        EXPECT_EQ (info.st_mode & 0777, 0644u);
    }
}
