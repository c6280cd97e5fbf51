#include "editor/HalvaneEditorBase.h"

// The standalone application's settings window wiring and one-time set-up.
namespace hv
{
    void HalvaneEditorBase::runStandaloneSetUpOnce()
    {
        if (!isStandalone || standaloneSetUpDone)
            return;

        addStandaloneSettingsComponents();
        standaloneSetUpDone = true;
    }

    void HalvaneEditorBase::addStandaloneSettingsComponents() {}

    void HalvaneEditorBase::setupSettingsWindowLambdas()
    {
        if (!isStandalone)
            return;

        settingsWindow.onWindowOpen = [this]
        {
            setPopupFlag (settingsWindowBit, true);
            showBackgroundVeil();
        };
        settingsWindow.onWindowClose = [this]
        {
            setPopupFlag (settingsWindowBit, false);
            hideBackgroundVeil();
        };
    }

} // namespace hv
