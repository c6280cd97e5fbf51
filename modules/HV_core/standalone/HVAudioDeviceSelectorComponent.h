#pragma once

#include "HVDeviceSelector.h"

namespace hv
{
    /** The device selector that the standalone application's input/output settings page shows. */
    class HVAudioDeviceSelectorComponent : public HVDeviceSelector
    {
    public:
        using HVDeviceSelector::HVDeviceSelector;
        ~HVAudioDeviceSelectorComponent() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVAudioDeviceSelectorComponent)
    };
} // namespace hv
