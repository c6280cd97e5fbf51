#include "editor/HalvaneEditorBase.h"

// The metronome's icon, window and speed-trainer window; standalone only.
namespace hv
{
    void HalvaneEditorBase::addMetronomeComponents() {}

    void HalvaneEditorBase::addMetronomePopupWindow() {}

    void HalvaneEditorBase::closeMetronomeTrainerPopup() {}

    void HalvaneEditorBase::closeMetronomePopup() {}

    void HalvaneEditorBase::layoutMetronomeComponents() {}

    void HalvaneEditorBase::layoutMetronomePopupWindows() {}
} // namespace hv
