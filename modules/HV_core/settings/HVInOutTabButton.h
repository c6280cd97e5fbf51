#pragma once

#include "HVSettingsTabButton.h"

namespace hv
{
    /** The tab of the input/output page: "Input" over "Output". */
    class HVInOutTabButton : public HVSettingsTabButton
    {
    public:
        HVInOutTabButton() = default;

        void drawTabLabel (juce::Graphics& g) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVInOutTabButton)
    };
} // namespace hv
