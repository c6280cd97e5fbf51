#include "editor/HalvaneEditorBase.h"

// The take recorder's buttons, lamp and windows; standalone only.
namespace hv
{
    void HalvaneEditorBase::addRecorderComponents() {}

    void HalvaneEditorBase::addRecorderPopupWindow() {}

    void HalvaneEditorBase::onRecordShortcut() {}

    void HalvaneEditorBase::layoutRecorderComponents() {}

    void HalvaneEditorBase::layoutRecorderPopupWindows() {}
} // namespace hv
