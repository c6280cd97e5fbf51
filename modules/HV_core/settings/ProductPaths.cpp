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
} // namespace hv
