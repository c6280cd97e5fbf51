#pragma once

#include "HVPreferencesComponent.h"
#include "kit/PopupWrapper.h"

namespace hv
{
    /** The settings popup inside a plug-in host: the preferences content along the window's bottom,
        the close button straddling the top-right corner. The window paints nothing of its own. Its
        layout ratios are fixed at construction from the number of settings sections then: one
        section gives a shallow window whose close button sits above it. */
    class HVPreferencesWindow : public PopupWrapper
    {
    public:
        HVPreferencesWindow (bool showRecording, bool showDspQuality);
        ~HVPreferencesWindow() override;

        void paint (juce::Graphics& g) override;

        /** The content, owned by the wrapper. */
        HVPreferencesComponent* preferences = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVPreferencesWindow)
    };
} // namespace hv
