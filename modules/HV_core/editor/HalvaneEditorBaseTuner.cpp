#include "editor/HalvaneEditorBase.h"

// The chromatic tuner's button, popup and read-out; in every host type.
namespace hv
{
    void HalvaneEditorBase::addTunerComponents() {}

    void HalvaneEditorBase::addTunerPopupWindow() {}

    void HalvaneEditorBase::closeTunerPopup() {}

    void HalvaneEditorBase::layoutTunerComponents() {}

    void HalvaneEditorBase::layoutTunerPopupWindow() {}

    void HalvaneEditorBase::updateTunerDisplay() {}
} // namespace hv
