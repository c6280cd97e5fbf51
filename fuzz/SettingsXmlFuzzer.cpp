// The user-wide "Settings.xml": read when the settings manager starts, and read again under the
// lock before each change is merged into it.
#include "FuzzSupport.h"

#include "identifiers/CoreIdentifiers.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"

namespace
{
    hv::SettingsManager& startAfresh()
    {
        hv::SettingsManager::resetForTests();
        return *hv::SettingsManager::getInstance();
    }

    fuzzing::Seeds makeSeeds()
    {
        auto& settings = startAfresh();
        settings.setString (hv::ids::recFolderDir, fuzzing::scratchFile ("Documents/Riffs").getFullPathName());
        settings.setBool (hv::ids::recOggFormat, true);
        settings.setBool ("dont-show-value-popups", false);
        settings.setInt ("window-width", 1350);
        settings.setDouble ("input-gain", -3.5);

        juce::MemoryBlock bytes;
        settings.getSettingsFile().loadFileAsData (bytes);
        return { { "settings", bytes } };
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto file = hv::ProductPaths::getSettingsFile();
    hv::SettingsManager::resetForTests();
    file.replaceWithData (data, size);

    auto& settings = *hv::SettingsManager::getInstance();
    settings.getString (hv::ids::recFolderDir);
    settings.getBool (hv::ids::recOggFormat);
    settings.getInt ("window-width");
    settings.getDouble ("input-gain");
    // A change reads the file again and merges into what it holds.
    file.replaceWithData (data, size);
    settings.setString ("fuzzed", "1");
    fuzzing::pumpMessages();
    return 0;
}
