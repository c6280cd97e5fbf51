#pragma once

#include "HVSettingsTabButton.h"

namespace hv
{
    /** The tab of the settings page: "Settings". */
    class HVPreferencesTabButton : public HVSettingsTabButton
    {
    public:
        HVPreferencesTabButton() = default;

        void drawTabLabel (juce::Graphics& g) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVPreferencesTabButton)
    };
} // namespace hv
