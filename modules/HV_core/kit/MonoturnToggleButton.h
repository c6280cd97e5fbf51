#pragma once

#include "FloatPrecisionToggleButton.h"
#include "theme/Fonts.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The base of the product's switches: a toggle on a fractional rectangle holding the shared fonts
        and the colour table it is drawn with.

        It also holds the mouse rules of the picture switches, for them to call from their own mouse
        handlers: a press runs the caller's hook and then the framework's press unless ignoresCtrlPress
        (Ctrl on the Mac, Ctrl+Alt elsewhere); once the pointer has moved, every drag not under that chord
        sets the state at once (on above the middle of the drawn area, off below) with notification; a
        release does nothing after a drag or under that chord, else it is the framework's (a still click toggles).
    */
    template <typename Colors>
    class MonoturnToggleButton : public FloatPrecisionToggleButton
    {
    public:
        using FloatPrecisionToggleButton::FloatPrecisionToggleButton;

    protected:
        void switchMouseDown (const juce::MouseEvent& e, const std::function<void()>& beforePress)
        {
            if (beforePress)
                beforePress();
            if (!ignoresCtrlPress (e))
                juce::Button::mouseDown (e);
        }

        void switchMouseDrag (const juce::MouseEvent& e)
        {
            if (ignoresCtrlPress (e))
                return;
            if (e.mouseWasClicked())
                return; // not moved since the press yet

            const auto middle = floatLocalBounds.getY() + floatLocalBounds.getHeight() / 2.0f;
            setToggleState (e.position.y < middle, juce::sendNotification);
        }

        void switchMouseUp (const juce::MouseEvent& e)
        {
            if (e.mouseWasDraggedSinceMouseDown() || ignoresCtrlPress (e))
                return;
            juce::Button::mouseUp (e);
        }

        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<Colors> colors = Colors::getInstance();
    };
} // namespace hv
