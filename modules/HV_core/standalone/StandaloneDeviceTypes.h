#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace hv
{
    /** The environment variable that asks the standalone application for its dummy audio device:
        "1" registers it, and while no device setup has been saved it is the one opened. */
    inline constexpr const char* dummyAudioVariable = "TONEDIAL_DUMMY_AUDIO";

    /** True when the environment asks for the dummy audio device. */
    bool dummyAudioRequested();

    /** The dummy audio device type when the environment asks for it, else null. */
    std::unique_ptr<juce::AudioIODeviceType> createRequestedDummyDeviceType();

    /** Stops the JACK library, where one is installed, from writing its own messages to stderr: it
        writes five lines each time it looks for a server and finds none, so at every start of a
        machine without one. Nothing happens without the library. Call it before the device types
        look for devices. */
    void quietenJackLibrary();
} // namespace hv
