#pragma once

#include "HVSettingsComponent.h"
#include "HVTabbedSettingsComponent.h"
#include "kit/HVPopupWindow.h"

namespace hv
{
    /** The standalone application's settings window: the tabbed panel with the input/output page and
        the settings page, without the popup's own panel, shadow or logo. The close button sits in the
        top-right corner above the panel, and a press on the free area around the panel closes the
        window as the close button does. */
    class HVTabbedSettingsWindow : public HVPopupWindow
    {
    public:
        HVTabbedSettingsWindow (bool showRecording, bool showDspQuality);
        ~HVTabbedSettingsWindow() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resizeContent() override;
        void positionQuitButton() override;

        HVSettingsComponent settingsComponent;
        /** The input/output page inside tabs, where the standalone application adds its device selector. */
        HVStandaloneInOutSettingsComponent* inOutSettingsComponent = nullptr;
        HVTabbedSettingsComponent tabs;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVTabbedSettingsWindow)
    };
} // namespace hv
