#pragma once

#include "HVGateSettingsComponent.h"
#include "kit/PopupWrapper.h"

namespace hv
{
    /** The noise gate's popup: the gate settings over the window's whole area, 0.28 of its width high,
        with the close button straddling the top-right corner. */
    class HVGateSettingsWindow : public PopupWrapper
    {
    public:
        explicit HVGateSettingsWindow (juce::AudioProcessorValueTreeState& parameters);
        ~HVGateSettingsWindow() override;

        /** The content, owned by the wrapper. */
        HVGateSettingsComponent* gateSettings = nullptr;
    };
} // namespace hv
