/*
 * Puts a newly built gate settings component into a popup and sets the ratios that size it and
 * place its close button.
 */
#include "HVGateSettingsWindow.h"

namespace hv
{
    HVGateSettingsWindow::HVGateSettingsWindow (juce::AudioProcessorValueTreeState& parameters)
        : PopupWrapper (std::make_unique<HVGateSettingsComponent> (parameters))
    {
        // The cast holds because the base was just given exactly this type.
        gateSettings = static_cast<HVGateSettingsComponent*> (content.get());
        contentHeightRatio = 0.28f;
        quitButtonSizeRatio = 3.0f / 70.0f;
        quitButtonOffsetX = -0.25f;
        quitButtonOffsetY = -0.7f;
    }

    HVGateSettingsWindow::~HVGateSettingsWindow() = default;
} // namespace hv
