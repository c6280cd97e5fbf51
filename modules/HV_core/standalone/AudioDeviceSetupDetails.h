#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace hv
{
    /** What a device settings panel edits and within which channel limits. */
    struct AudioDeviceSetupDetails
    {
        juce::AudioDeviceManager* manager = nullptr;
        int minNumInputChannels = 0, maxNumInputChannels = 0;
        int minNumOutputChannels = 0, maxNumOutputChannels = 0;
        bool useStereoPairs = false;
    };
} // namespace hv
