/*
 * Works out the product's folders from the XDG variables and the desktop's list of user folders,
 * with fixed folders under the home as fallback. An empty juce::File stands for "not found"
 * throughout and makes a caller try its next source. The more specific paths are built by adding
 * subfolders to the config, documents or data folder, and none of the functions creates what it
 * names.
 */
#include "ProductPaths.h"

#include "UserDirsFile.h"

namespace hv
{
    namespace
    {
        juce::File home()
        {
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        }

        /** An XDG variable that names a folder: relative values are ignored, as the XDG base
            directory rules ask. */
        juce::File absoluteFolderIn (const char* variable)
        {
            const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
            // An unset variable reads as empty text, fails this test and so counts the same as a
            // relative one.
            return value.startsWithChar ('/') ? juce::File (value) : juce::File();
        }

        /** The desktop's list of user folders: in $XDG_CONFIG_HOME, else in ~/.config. */
        juce::File userDirsFile()
        {
            const auto configHome = absoluteFolderIn ("XDG_CONFIG_HOME");
            // With /srv/cfg in the variable this is /srv/cfg/user-dirs.dirs; with "cfg" or nothing
            // it is ~/.config/user-dirs.dirs.
            return (configHome != juce::File() ? configHome : home().getChildFile (".config"))
                .getChildFile ("user-dirs.dirs");
        }

        /** A folder user-dirs.dirs names under the key, when it exists as one. */
        juce::File userDir (const juce::File& userDirsFile, const char* key)
        {
            const auto folder = UserDirsFile::lookUp (userDirsFile, key);
            // The list can name a folder that has since been removed, so the disk decides whether
            // the entry counts.
            return folder != juce::File() && folder.isDirectory() ? folder : juce::File();
        }
    } // namespace

    juce::File ProductPaths::getSettingsFolder()
    {
        return getConfigFolder().getChildFile ("Halvane Digital").getChildFile ("Tonedial - Vesper Vovi");
    }

    juce::File ProductPaths::getConfigFolder()
    {
        // The environment wins over the list, and its folder is returned even when it does not
        // exist yet.
        if (const auto configHome = absoluteFolderIn ("XDG_CONFIG_HOME"); configHome != juce::File())
            return configHome;

        // Earlier versions asked the framework, which looks the variable up in user-dirs.dirs: a
        // folder found there keeps holding the settings.
        if (const auto named = userDir (userDirsFile(), "XDG_CONFIG_HOME"); named != juce::File())
            return named;

        return home().getChildFile (".config");
    }

    juce::File ProductPaths::getDocumentsFolder()
    {
        if (const auto named = userDir (userDirsFile(), "XDG_DOCUMENTS_DIR"); named != juce::File())
            return named;

        // Returned without a check, so a caller that writes here has to be ready for a missing
        // folder.
        return home().getChildFile ("Documents");
    }

    juce::File ProductPaths::getRuntimeFolder()
    {
        // There is no fallback: the result is an empty file when the variable is unset or
        // relative, and callers have to test for that.
        return absoluteFolderIn ("XDG_RUNTIME_DIR");
    }

    juce::File ProductPaths::getSettingsFile()
    {
        return getSettingsFolder().getChildFile ("Settings.xml");
    }

    juce::File ProductPaths::getDefaultRecordingsFolder()
    {
        // Follows the documents folder, so recordings and user presets move together when the
        // desktop names another one.
        return getDocumentsFolder().getChildFile ("Halvane Digital").getChildFile ("_Riff ideas");
    }

    juce::File ProductPaths::getUserPresetFolder()
    {
        return getDocumentsFolder()
            .getChildFile ("Halvane Digital")
            .getChildFile ("Tonedial - Vesper Vovi")
            .getChildFile ("My Presets");
    }

    juce::File ProductPaths::getRecoveredTakesFolder()
    {
        // getUserManualFolder only appends the product's subfolders; used on the user data folder,
        // it keeps the takes under ~/.local/share by default.
        return getUserManualFolder (getUserDataFolder()).getChildFile ("Recovered takes");
    }

    juce::File ProductPaths::getUserDataFolder()
    {
        const auto dataHome = absoluteFolderIn ("XDG_DATA_HOME");
        return dataHome != juce::File() ? dataHome : home().getChildFile (".local/share");
    }

    juce::File ProductPaths::userManual()
    {
        return userManual (getDataFolders());
    }

    juce::File ProductPaths::userManual (const juce::Array<juce::File>& dataFolders)
    {
        // The first folder that holds the manual wins, and getDataFolders puts the user's own
        // folder first, so a copy there hides a system-wide one.
        for (const auto& folder : dataFolders)
        {
            const auto manual = getUserManualFolder (folder).getChildFile (userManualFileName);

            if (manual.existsAsFile())
                return manual;
        }

        return {};
    }

    juce::Array<juce::File> ProductPaths::getDataFolders()
    {
        juce::Array<juce::File> folders { getUserDataFolder() };

        juce::StringArray systemFolders;
        // "/opt/share::share:/usr/share" leaves /opt/share and /usr/share: the empty entry is
        // removed here, the relative one skipped below.
        systemFolders.addTokens (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {}), ":", {});
        systemFolders.removeEmptyStrings();

        juce::Array<juce::File> system;
        // Relative entries are ignored here too.
        for (const auto& folder : systemFolders)
            if (folder.startsWithChar ('/'))
                system.addIfNotAlreadyThere (juce::File (folder));

        // Tested after the filtering, so a variable holding nothing but relative entries gets the
        // defaults as well.
        if (system.isEmpty())
            system = { juce::File ("/usr/local/share"), juce::File ("/usr/share") };

        // The order is the search order; a system entry equal to the user's folder is not searched
        // twice.
        for (const auto& folder : system)
            folders.addIfNotAlreadyThere (folder);

        return folders;
    }

    juce::File ProductPaths::getUserManualFolder (const juce::File& dataFolder)
    {
        return dataFolder.getChildFile ("Halvane Digital").getChildFile ("Tonedial - Vesper Vovi");
    }
} // namespace hv
