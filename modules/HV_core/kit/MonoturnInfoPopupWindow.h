#pragma once

#include "HVPopupButton.h"
#include "HVPopupWindow.h"
#include "MessageLabel.h"
#include "theme/Fonts.h"
#include "theme/MonoturnComponentNames.h"

#include <memory>

namespace hv
{
    /** A message box: a centred message in the upper part of the panel and an "OK" button below it.
        It has no close button; "OK" hides it and then calls onWindowClose. The owner replaces the
        message with setMessage. The message shows whole at every size: it wraps within the space
        above the button (long paths break after their separators), its lines get smaller down to a
        readable least height, and past that the box grows taller about its centre, within its
        parent. The label and the button draw with the look-and-feel in force.

        A message box stays above its sibling popups: a window brought to the front after it (the
        settings, tuner or metronome window) opens below it. */
    class MonoturnInfoPopupWindow : public HVPopupWindow
    {
    public:
        explicit MonoturnInfoPopupWindow (juce::StringRef message);

        /** Replaces the message and lays it out again. */
        void setMessage (const juce::String& text);

        void resizeContent() override;

        MessageLabel messageLabel { "", juce::Justification::centred };
        HVPopupButton okButton { "OK", 1 };

    protected:
        /** Places "OK" 70 % down, centred, at the standard button size; returns its top. */
        float placeOkButton();

        /** The least line height a message is shrunk to before the box grows: 2.4 % of the parent's
            height, about the face's own small labels, and never below 9 pixels. */
        float minimumLineHeight() const;

        /** Makes the box taller by about missing / textShare, where textShare is the part of the
            box's height its text takes, keeping its centre within the parent. Returns false when it
            cannot grow (no parent, nothing missing, already as tall as the parent, or while the
            layout of its own growth runs); when it returns true the layout has run again at the new
            height. */
        bool growToShow (float missing, float textShare);

    private:
        bool growing = false;
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<MonoturnComponentNames> monoturnNames = MonoturnComponentNames::getInstance();
    };
} // namespace hv
