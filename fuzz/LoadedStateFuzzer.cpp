// A state file loaded with the standalone application's "Load a saved state...": read within its
// bound, judged as a state of the product and handed to the processor. The file chooser answers with
// the input's file, the warnings go nowhere, and the holder runs on the dummy device alone.
#include "FuzzSupport.h"

#include "standalone/HalvaneStandalonePluginHolder.h"
#include "standalone/StandaloneDeviceTypes.h"

#include <cstdlib>

namespace
{
    juce::File stateFile()
    {
        static const auto file = fuzzing::scratchFile ("Documents/loaded.tdstate");
        return file;
    }

    /** The application's holder of the processor, over properties of its own, with the dummy device
        as its only device type and the input's file as every answer of the file chooser. */
    juce::HalvaneStandalonePluginHolder& holder()
    {
        static auto* made = []
        {
            ::setenv (hv::dummyAudioVariable, "1", 1);
            juce::HalvaneStandalonePluginHolder::systemDeviceTypes() =
                [] (juce::AudioDeviceManager&, juce::OwnedArray<juce::AudioIODeviceType>&) {};
            auto* h = new juce::HalvaneStandalonePluginHolder (new juce::PropertySet(), true);
            // As at the application's start, the device opens before the processor plays.
            h->stopPlaying();
            h->dialogs.chooseFile = [] (const juce::String&,
                                        const juce::File&,
                                        const juce::String&,
                                        bool,
                                        std::function<void (const juce::File&)> done) { done (stateFile()); };
            h->dialogs.showWarning = [] (const juce::String&, const juce::String&) {};
            return h;
        }();
        return *made;
    }

    fuzzing::Seeds makeSeeds()
    {
        auto& h = holder();
        const auto saved = [&]
        {
            h.askUserToSaveState();
            juce::MemoryBlock bytes;
            stateFile().loadFileAsData (bytes);
            return bytes;
        };

        fuzzing::Seeds seeds { { "defaults", saved() } };
        if (auto* parameter = h.processor->getParameters()[0])
            parameter->setValueNotifyingHost (0.25f);
        seeds.push_back ({ "changed", saved() });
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
    // (replaceWithData removes the file for no bytes; an empty file is an input too)
    const auto file = stateFile();
    file.deleteFile();
    file.create();
    file.appendData (data, size);

    holder().askUserToLoadState();
    fuzzing::pumpMessages();
    return 0;
}
