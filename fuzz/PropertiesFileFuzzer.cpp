// The standalone application's properties file: checked and set aside at start when unsafe, then
// read by the framework, the stored processor state and the stored audio device setup taken from it.
#include "FuzzSupport.h"

#include "standalone/HalvaneStandaloneFilterApp.h"
#include "standalone/HalvaneStandalonePluginHolder.h"

namespace
{
    juce::PropertiesFile& properties()
    {
        static auto* file = new juce::PropertiesFile (juce::HalvaneStandaloneFilterApp::propertiesOptions());
        return *file;
    }

    /** The application's holder of the processor, over those properties; no device plays here. */
    juce::HalvaneStandalonePluginHolder& holder()
    {
        static auto* made = new juce::HalvaneStandalonePluginHolder (&properties(), false);
        return *made;
    }

    fuzzing::Seeds makeSeeds()
    {
        auto& h = holder();
        if (auto* parameter = h.processor->getParameters()[0])
            parameter->setValueNotifyingHost (0.25f);
        h.savePluginState();
        h.saveAudioDeviceState();
        properties().setValue ("shouldMuteInput", false);
        properties().setValue ("lastStateFile", fuzzing::scratchFile ("Documents/song.tdstate").getFullPathName());
        properties().save();

        juce::MemoryBlock bytes;
        properties().getFile().loadFileAsData (bytes);
        return { { "properties", bytes } };
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    holder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = properties().getFile();
    file.replaceWithData (data, size);

    // What the application does at start, before any window asks for the properties.
    juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);
    properties().clear();
    properties().reload();

    auto& h = holder();
    h.reloadPluginState();
    h.reloadAudioDeviceState (true, {}, nullptr);
    h.getLastFile();
    fuzzing::pumpMessages();
    return 0;
}
