// The standalone application's properties file: checked and set aside at start when unsafe, then
// read by the framework, the stored processor state and the stored audio device setup taken from it,
// and written back as the application saves it. The holder runs on the dummy device alone: a stored
// setup naming the machine's devices opens none.
#include "FuzzSupport.h"

#include "processor/OutsideText.h"
#include "standalone/HalvaneStandaloneFilterApp.h"
#include "standalone/HalvaneStandalonePluginHolder.h"
#include "standalone/PropertiesFileSaver.h"
#include "standalone/StandaloneDeviceTypes.h"

#include <cstdlib>

namespace
{
    juce::PropertiesFile& properties()
    {
        static auto* file = new juce::PropertiesFile (juce::HalvaneStandaloneFilterApp::propertiesOptions());
        return *file;
    }

    /** Properties never loaded from a file, for values as a run sets them. */
    juce::PropertiesFile& runValues()
    {
        static auto* file = new juce::PropertiesFile (fuzzing::scratchFile ("never-written.settings"),
                                                      juce::HalvaneStandaloneFilterApp::propertiesOptions());
        return *file;
    }

    /** The application's holder of the processor, over those properties, with the dummy device as
        its only device type. */
    juce::HalvaneStandalonePluginHolder& holder()
    {
        static auto* made = []
        {
            ::setenv (hv::dummyAudioVariable, "1", 1);
            juce::HalvaneStandalonePluginHolder::systemDeviceTypes() =
                [] (juce::AudioDeviceManager&, juce::OwnedArray<juce::AudioIODeviceType>&) {};
            auto* h = new juce::HalvaneStandalonePluginHolder (&properties(), false);
            // As at the application's start, the device opens before the processor plays: a device
            // reopened for each input then prepares no processor.
            h->stopPlaying();
            return h;
        }();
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

        const auto saved = [&]
        {
            hv::PropertiesFileSaver (properties()).save();
            juce::MemoryBlock bytes;
            properties().getFile().loadFileAsData (bytes);
            return bytes;
        };

        fuzzing::Seeds seeds { { "properties", saved() } };

        // As a user's file holds it: the setup of a sound card this holder does not have.
        juce::XmlElement card ("DEVICESETUP");
        card.setAttribute ("deviceType", "ALSA");
        card.setAttribute ("audioOutputDeviceName", "HDA Intel PCH; Direct hardware device without any conversions");
        card.setAttribute ("audioInputDeviceName", "HDA Intel PCH; Direct hardware device without any conversions");
        card.setAttribute ("audioDeviceRate", 48000.0);
        card.setAttribute ("audioDeviceBufferSize", 256);
        card.setAttribute ("audioDeviceInChans", "1");
        properties().setValue ("audioSetup", &card);
        seeds.push_back ({ "properties-alsa", saved() });
        return seeds;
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
    h.reloadAudioDeviceState (true, {}, nullptr);
    h.reloadPluginState();
    h.getLastFile();

    // The save, at start and after changes: every value that was taken is written back.
    hv::PropertiesFileSaver::createDocument (properties())->toString();

    // The save again, given the input itself as a value, as a run may set any text (a path, say).
    if (hv::OutsideText::isValidUtf8 (data, size))
    {
        runValues().getAllProperties().set ("lastStateFile",
                                            juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int)size));
        hv::PropertiesFileSaver::createDocument (runValues())->toString();
    }

    fuzzing::pumpMessages();
    return 0;
}
