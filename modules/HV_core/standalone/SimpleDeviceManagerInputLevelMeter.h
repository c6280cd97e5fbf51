#pragma once

#include "kit/FloatPrecisionComponent.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace hv
{
    /** The input level of a device manager, drawn by the look-and-feel's level meter. It follows the
        manager's own level reading (which brings its own fall) 20 times a second, repainting only when
        the level moved; it reads 0 while no device plays. */
    class SimpleDeviceManagerInputLevelMeter : public FloatPrecisionComponent, private juce::Timer
    {
    public:
        explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);
        ~SimpleDeviceManagerInputLevelMeter() override;

        void paint (juce::Graphics& g) override;

        juce::AudioDeviceManager& manager;
        juce::AudioDeviceManager::LevelMeter::Ptr inputLevelGetter;
        float level = 0.0f;

        void timerCallback() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
    };
} // namespace hv
