#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** The product's folders on this system. Every path is derived from HOME and the XDG variables
        as they are at the call, so tests can move them; only the desktop's user-dirs.dirs is kept
        between calls (see UserDirsFile). The framework's own user folders are not asked: they read
        that file unchecked at every question. */
    struct ProductPaths
    {
        /** "Halvane Digital/Tonedial - Vesper Vovi" in the configuration folder: "Settings.xml" and
            the product's other per-user files. */
        static juce::File getSettingsFolder();

        /** $XDG_CONFIG_HOME when it is absolute; else ~/.config, or the folder an
            XDG_CONFIG_HOME line of ~/.config/user-dirs.dirs names, as earlier versions took it. */
        static juce::File getConfigFolder();

        /** XDG_DOCUMENTS_DIR of user-dirs.dirs ($XDG_CONFIG_HOME/user-dirs.dirs, else
            ~/.config/user-dirs.dirs) when that is a folder, else ~/Documents. */
        static juce::File getDocumentsFolder();

        /** $XDG_RUNTIME_DIR: the user's own folder for locks and sockets, gone at log-out. A
            non-existent File when the variable is unset or not absolute. */
        static juce::File getRuntimeFolder();

        /** "Settings.xml" inside the settings folder. */
        static juce::File getSettingsFile();

        /** "Halvane Digital/_Riff ideas" in the user's documents folder (XDG, else ~/Documents): where
            takes are saved until the user picks another folder. */
        static juce::File getDefaultRecordingsFolder();

        /** "Halvane Digital/Tonedial - Vesper Vovi/My Presets" in the user's documents folder: the user's
            preset files, with one sub-folder per category. */
        static juce::File getUserPresetFolder();

        /** "Halvane Digital/Tonedial - Vesper Vovi/Recovered takes" in the user's data folder: where a
            take goes when the recordings folder refuses it, and where a take an earlier run could not
            keep is recovered to when the recordings folder still refuses it. */
        static juce::File getRecoveredTakesFolder();

        /** $XDG_DATA_HOME, or ~/.local/share when that is unset or not absolute. */
        static juce::File getUserDataFolder();

        static constexpr auto userManualFileName = "Tonedial - Vesper Vovi - User Manual.pdf";

        /** The user manual: the first existing userManualFileName in the manual folder of one of the
            data folders; a non-existent File when none holds it. */
        static juce::File userManual();

        /** The same lookup under the given folders, in order. */
        static juce::File userManual (const juce::Array<juce::File>& dataFolders);

        /** "Halvane Digital/Tonedial - Vesper Vovi" in a data folder: where the manual lies. */
        static juce::File getUserManualFolder (const juce::File& dataFolder);

        /** Where the manual is looked for, in order and without repeats: getUserDataFolder(), then each
            absolute folder of $XDG_DATA_DIRS
            (/usr/local/share:/usr/share when it names none). */
        static juce::Array<juce::File> getDataFolders();
    };
} // namespace hv
