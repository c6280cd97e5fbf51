#pragma once

#include "kit/HVPopupButton.h"
#include "kit/HVPopupWindow.h"
#include "kit/NimbraCentredLabel.h"

#include <functional>

namespace hv
{
    /** Asks before a take is thrown away: a question, "YES, DELETE" and "CANCEL". It has no close
        button; the owner closes it from the two buttons' callbacks.

        onWindowOpen and onWindowClose here are this window's own and hide the popup base's, so the
        owner's open and close hooks of this window never mix with those of the base. */
    class ConfirmDeleteRecordingPopupWindow : public HVPopupWindow
    {
    public:
        ConfirmDeleteRecordingPopupWindow();

        void addComponents() override;
        void resizeContent() override;

        std::function<void()> onWindowClose = [] {};
        std::function<void()> onWindowOpen = [] {};
        std::function<void()> cancelClicked = [] {};
        std::function<void()> confirmClicked = [] {};

        NimbraCentredLabel messageLabel { "textLabel", "Are you sure you want to delete this recording?" };
        HVPopupButton cancelButton { "CANCEL", 0 };
        HVPopupButton confirmButton { "YES, DELETE", 2 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDeleteRecordingPopupWindow)
    };
} // namespace hv
