/*
 * Hands the wrapper a new tuner panel to own and sets the wrapper's layout values.
 */
#include "TunerPopupWindow.h"

namespace hv
{
    TunerPopupWindow::TunerPopupWindow (juce::AudioProcessorValueTreeState& parameters)
        : PopupWrapper (std::make_unique<TunerComponent> (parameters))
    {
        // A non-owning, typed view of the panel built just above.
        tunerComponent = static_cast<TunerComponent*> (content.get());

        contentHeightRatio = 0.301693f;
        quitButtonSizeRatio = 0.038f;
        quitButtonOffsetX = -0.5f;
        quitButtonOffsetY = 0.018f;
        drawPanel = false;
    }
} // namespace hv
