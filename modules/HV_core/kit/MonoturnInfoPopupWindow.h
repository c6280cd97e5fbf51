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
        message with setMessage; a message of several lines takes the space above the button, its
        lines smaller when they would not fit at the size of one. The label and the button draw with
        the look-and-feel in force.

        A message box stays above its sibling popups: a window brought to the front after it (the
        settings, tuner or metronome window) opens below it. */
    class MonoturnInfoPopupWindow : public HVPopupWindow
    {
    public:
        explicit MonoturnInfoPopupWindow (juce::StringRef message);

        /** Replaces the message and lays it out again. */
        void setMessage (const juce::String& text);

        void resizeContent() override;

        NimbraLabel messageLabel { "", juce::Justification::centred };
        HVPopupButton okButton { "OK", 1 };

    private:
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<MonoturnComponentNames> monoturnNames = MonoturnComponentNames::getInstance();
    };
} // namespace hv
