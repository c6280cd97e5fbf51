#include "ProductPaths.h"

namespace hv
{
    juce::File ProductPaths::getSettingsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Halvane Digital")
            .getChildFile ("Tonedial - Vesper Vovi");
    }

    juce::File ProductPaths::getRuntimeFolder()
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
        return folder.startsWithChar ('/') ? juce::File (folder) : juce::File();
    }

    juce::File ProductPaths::getSettingsFile()
    {
        return getSettingsFolder().getChildFile ("Settings.xml");
    }

    juce::File ProductPaths::getDefaultRecordingsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile ("Halvane Digital")
            .getChildFile ("_Riff ideas");
    }

    juce::File ProductPaths::getUserPresetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile ("Halvane Digital")
            .getChildFile ("Tonedial - Vesper Vovi")
            .getChildFile ("My Presets");
    }

    juce::File ProductPaths::getRecoveredTakesFolder()
    {
        return getUserManualFolder (getUserDataFolder()).getChildFile ("Recovered takes");
    }

    juce::File ProductPaths::getUserDataFolder()
    {
        // Relative values are ignored, as the XDG base directory rules ask.
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        return dataHome.startsWithChar ('/')
                   ? juce::File (dataHome)
                   : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    }

    juce::File ProductPaths::userManual()
    {
        return userManual (getDataFolders());
    }

    juce::File ProductPaths::userManual (const juce::Array<juce::File>& dataFolders)
    {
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
        systemFolders.addTokens (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {}), ":", {});
        systemFolders.removeEmptyStrings();

        juce::Array<juce::File> system;
        // Relative entries are ignored here too.
        for (const auto& folder : systemFolders)
            if (folder.startsWithChar ('/'))
                system.addIfNotAlreadyThere (juce::File (folder));

        if (system.isEmpty())
            system = { juce::File ("/usr/local/share"), juce::File ("/usr/share") };

        for (const auto& folder : system)
            folders.addIfNotAlreadyThere (folder);

        return folders;
    }

    juce::File ProductPaths::getUserManualFolder (const juce::File& dataFolder)
    {
        return dataFolder.getChildFile ("Halvane Digital").getChildFile ("Tonedial - Vesper Vovi");
    }
} // namespace hv
