#include "ProductPaths.h"

namespace hv
{
    juce::File ProductPaths::getSettingsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Halvane Digital")
            .getChildFile ("Tonedial - Vesper Vovi");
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

    juce::File ProductPaths::userManual()
    {
        return userManual (getDataFolders());
    }

    juce::File ProductPaths::userManual (const juce::Array<juce::File>& dataFolders)
    {
        for (const auto& folder : dataFolders)
        {
            const auto manual = folder.getChildFile ("Halvane Digital")
                                    .getChildFile ("Tonedial - Vesper Vovi")
                                    .getChildFile ("Tonedial - Vesper Vovi - User Manual.pdf");

            if (manual.existsAsFile())
                return manual;
        }

        return {};
    }

    juce::Array<juce::File> ProductPaths::getDataFolders()
    {
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        const auto userData =
            dataHome.startsWithChar ('/')
                ? juce::File (dataHome)
                : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

        return { userData, juce::File ("/usr/local/share"), juce::File ("/usr/share") };
    }
} // namespace hv
