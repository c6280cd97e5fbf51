#pragma once

#include "kit/FloatPrecisionToggleButton.h"
#include "theme/HVColors.h"

#include <memory>

namespace hv
{
    /** The square tick of the settings pages: one option, filled when on, outlined when off. It has no
        text; the row beside it carries the option's label. Flips on a click and joins radio groups like
        the framework's toggle button.
    */
    class HVSettingsTickToggleButton : public FloatPrecisionToggleButton
    {
    public:
        HVSettingsTickToggleButton();

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        std::shared_ptr<HVColors> colours = HVColors::getInstance();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVSettingsTickToggleButton)
    };
} // namespace hv
