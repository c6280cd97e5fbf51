#pragma once

#include "HVPopupButton.h"
#include "HVPopupWindow.h"
#include "NimbraLabel.h"
#include "theme/Fonts.h"
#include "theme/MonoturnComponentNames.h"

#include <memory>

namespace hv
{
    /** A message box: a centred message in the upper part of the panel and an "OK" button below it.
        It has no close button; "OK" hides it and then calls onWindowClose. The owner replaces the
        message through messageLabel and lays the box out again; a message with line breaks gets one
        line's height per line. The label and the button draw with the look-and-feel in force. */
    class MonoturnInfoPopupWindow : public HVPopupWindow
    {
    public:
        explicit MonoturnInfoPopupWindow (juce::StringRef message);

        void resizeContent() override;

        NimbraLabel messageLabel { "", juce::Justification::centred };
        HVPopupButton okButton { "OK", 1 };

    private:
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<MonoturnComponentNames> monoturnNames = MonoturnComponentNames::getInstance();
    };
} // namespace hv
