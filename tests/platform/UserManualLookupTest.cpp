// The manual is the first one found under the data folders, in their order.
#include "settings/ProductPaths.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testing_support;

namespace
{
    juce::File manualUnder (const juce::File& dataFolder)
    {
        return dataFolder.getChildFile (
            "Halvane Digital/Tonedial - Vesper Vovi/Tonedial - Vesper Vovi - User Manual.pdf");
    }

    /** Sets or clears XDG_DATA_HOME for one scope. */
    struct ScopedDataHome
    {
        explicit ScopedDataHome (const char* value)
        {
            if (const auto* old = std::getenv ("XDG_DATA_HOME"))
                previous = old;

            if (value != nullptr)
                ::setenv ("XDG_DATA_HOME", value, 1);
            else
                ::unsetenv ("XDG_DATA_HOME");
        }

        ~ScopedDataHome()
        {
            if (previous.has_value())
                ::setenv ("XDG_DATA_HOME", previous->c_str(), 1);
            else
                ::unsetenv ("XDG_DATA_HOME");
        }

        std::optional<std::string> previous;
    };
} // namespace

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
        root.deleteRecursively();

        juce::Array<juce::File> dataFolders;
        const Holds holds[] = { c.first, c.second, c.third };

        for (int i = 0; i < 3; ++i)
        {
            const auto dataFolder = root.getChildFile ("share" + juce::String (i));
            dataFolders.add (dataFolder);

            if (holds[i] == manual)
            {
                ASSERT_TRUE (manualUnder (dataFolder).create().wasOk());
            }
            else if (holds[i] == folder)
            {
                ASSERT_TRUE (manualUnder (dataFolder).createDirectory().wasOk());
            }
        }

        const auto found = hv::ProductPaths::userManual (dataFolders);

        if (c.expected < 0)
            EXPECT_FALSE (found.exists()) << found.getFullPathName();
        else
            EXPECT_EQ (found, manualUnder (dataFolders[c.expected]));
    }
}

TEST (UserManualLookup, DataFoldersFollowXdgDataHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto custom = scratchFile ("custom-share");

    struct Case
    {
        const char* dataHome;
        juce::File expectedFirst;
    };

    const Case cases[] = {
        { nullptr, home.getChildFile (".local/share") },          { "", home.getChildFile (".local/share") },
        { "relative/share", home.getChildFile (".local/share") }, { "~/share", home.getChildFile (".local/share") },
        { custom.getFullPathName().toRawUTF8(), custom },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dataHome != nullptr ? c.dataHome : "(unset)");
        ScopedDataHome scope (c.dataHome);

        const auto folders = hv::ProductPaths::getDataFolders();
        ASSERT_EQ (folders.size(), 3);
        EXPECT_EQ (folders[0], c.expectedFirst);
        EXPECT_EQ (folders[1], juce::File ("/usr/local/share"));
        EXPECT_EQ (folders[2], juce::File ("/usr/share"));
    }

    // The default lookup uses them: a manual under XDG_DATA_HOME is found.
    ScopedDataHome scope (custom.getFullPathName().toRawUTF8());
    ASSERT_TRUE (manualUnder (custom).create().wasOk());
    EXPECT_EQ (hv::ProductPaths::userManual(), manualUnder (custom));
}
