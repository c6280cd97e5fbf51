#pragma once

#include "kit/FloatPrecisionToggleButton.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** A tab of the tabbed settings panel: a plain rectangle, lighter while the tab is on, with the
        subclass's label drawn over it. A click toggles it; the panel puts its tabs in one radio group,
        so a click on the tab that is already on leaves it on. */
    class HVSettingsTabButton : public FloatPrecisionToggleButton
    {
    public:
        HVSettingsTabButton();
        ~HVSettingsTabButton() override;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        /** Draws the tab's label over its background; empty here. */
        virtual void drawTabLabel (juce::Graphics& g);

    protected:
        /** Draws one line of label text centred across the tab, its box's vertical centre at the given
            fraction of the tab's height. */
        void drawLabelLine (juce::Graphics& g, const juce::String& labelText, float centreFraction);

        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVSettingsTabButton)
    };
} // namespace hv
