#pragma once

#include "DummyAudioIODevice.h"

namespace hv
{
    /** The device type behind DummyAudioIODevice: the same device under each of its names (just "Dummy"
        unless the options say otherwise, some with fewer inputs when they say so), for inputs and outputs
        alike. Register it with
        juce::AudioDeviceManager::addAudioDeviceType before the device manager opens a device.

        A device manager creates the platform's types (ALSA, JACK) only while it has none: added to a fresh
        manager, this type is the only one. Call getAvailableDeviceTypes() first to keep both.
    */
    class DummyAudioIODeviceType : public juce::AudioIODeviceType
    {
    public:
        static constexpr const char* typeName = "Dummy";

        explicit DummyAudioIODeviceType (DummyAudioOptions options = DummyAudioOptions::fromEnvironment());

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
        int getDefaultDeviceIndex (bool forInput) const override;
        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
        bool hasSeparateInputsAndOutputs() const override { return true; }

        /** Null when a name is not one of this type's, or when both are empty. */
        juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                           const juce::String& inputDeviceName) override;

    private:
        const DummyAudioOptions options;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DummyAudioIODeviceType)
    };
} // namespace hv
