/*
 * Builds the settings popup around a newly made preferences page and picks its layout ratios.
 */
#include "HVPreferencesWindow.h"

namespace hv
{
    HVPreferencesWindow::HVPreferencesWindow (bool showRecording, bool showDspQuality)
        : PopupWrapper (std::make_unique<HVPreferencesComponent> (showRecording, showDspQuality))
    {
        // The cast is valid because the constructor has just handed the wrapper this exact type;
        // the pointer lives only as long as content.
        preferences = static_cast<HVPreferencesComponent*> (content.get());

        const auto oneSection = preferences->settings.sections.size() == 1;
        contentHeightRatio = oneSection ? 0.2f : 0.33f;
        quitButtonSizeRatio = 3.0f / 70.0f;
        quitButtonOffsetX = -0.2f;
        quitButtonOffsetY = oneSection ? -1.1f : -0.7f;
    }

    HVPreferencesWindow::~HVPreferencesWindow() = default;

    void HVPreferencesWindow::paint (juce::Graphics&) {}
} // namespace hv
