#pragma once

#include "HVInOutTabButton.h"
#include "HVPreferencesTabButton.h"
#include "HVStandaloneInOutSettingsComponent.h"
#include "kit/FloatPrecisionComponent.h"
#include "theme/HVColors.h"

#include <memory>

namespace hv
{
    class HVSettingsComponent;

    /** The standalone application's settings panel: a column of two tabs on the left, "Input"/"Output"
        and "Settings", and beside them the page of the tab that is on. Starts on the input/output
        page. Draws the black rounded panel and its outline; the pages fill the rest. */
    class HVTabbedSettingsComponent : public FloatPrecisionComponent
    {
    public:
        /** The settings page is the caller's and must outlive this panel. */
        explicit HVTabbedSettingsComponent (HVSettingsComponent& settings);
        ~HVTabbedSettingsComponent() override;

        /** Turns the input/output tab on and shows its page, whichever tab was on. */
        void showInputOutputPage();

        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;
        void resized() override;

        HVStandaloneInOutSettingsComponent inOutPage;
        HVSettingsComponent* settingsPage = nullptr;
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        HVInOutTabButton inOutTab;
        HVPreferencesTabButton settingsTab;

        float outlineThickness = 1.0f;
        float cornerSize = 1.0f;

    private:
        /** Shows the page of the tab that is on. */
        void showSelectedPage();

        /** The panel's rounded rectangle, half an outline inside the bounds. */
        juce::Rectangle<float> panelArea() const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVTabbedSettingsComponent)
    };
} // namespace hv
