/*
 * Answers a device manager's queries from the one list of names in the options and builds a device
 * for a pair of those names. The list serves inputs and outputs alike, so the direction flags of
 * the first two queries are ignored.
 */
#include "DummyAudioIODeviceType.h"

namespace hv
{
    DummyAudioIODeviceType::DummyAudioIODeviceType (DummyAudioOptions optionsToUse)
        : juce::AudioIODeviceType (typeName)
        , options (std::move (optionsToUse))
    {
    }

    juce::StringArray DummyAudioIODeviceType::getDeviceNames (bool) const
    {
        return options.deviceNames;
    }

    int DummyAudioIODeviceType::getDefaultDeviceIndex (bool) const
    {
        return 0;
    }

    int DummyAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
    {
        // -1 also comes from indexOf, when the device has no name for that direction in the list.
        if (auto* dummy = dynamic_cast<DummyAudioIODevice*> (device))
            return options.deviceNames.indexOf (asInput ? dummy->getInputName() : dummy->getOutputName());
        return -1;
    }

    juce::AudioIODevice* DummyAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                               const juce::String& inputDeviceName)
    {
        // An empty name means no device in that direction: "Dummy" with "" passes and gives an
        // output-only device.
        const auto known = [this] (const juce::String& name)
        { return name.isEmpty() || options.deviceNames.contains (name); };

        if ((outputDeviceName.isEmpty() && inputDeviceName.isEmpty()) || !known (outputDeviceName)
            || !known (inputDeviceName))
            return nullptr;

        return new DummyAudioIODevice (outputDeviceName, inputDeviceName, getTypeName(), options);
    }
} // namespace hv
