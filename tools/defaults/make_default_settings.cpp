// Writes the modules' default-settings documents into resources/defaults.
// Run: cmake --build build --target make_default_settings && build/tools/make_default_settings resources/defaults
#include "DefaultSettingsDocuments.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: make_default_settings <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (auto& document : tools::makeDefaultSettingsDocuments())
    {
        const auto file = folder.getChildFile (document.fileName);
        // UTF-8 bytes exactly as written, no terminating zero.
        if (!file.replaceWithData (document.text.toRawUTF8(), document.text.getNumBytesAsUTF8()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFileName() << " (" << document.text.getNumBytesAsUTF8() << " bytes)\n";
    }
    return 0;
}
