#pragma once

#include "GlacineComboBox.h"

#include <functional>

namespace hv
{
    /** The cabinet selector's list box: the arrow keys step through the choices through the owner's
        hooks instead of moving the selection, Return opens the list, and the owner hears when the list
        is about to open (to refill it).
    */
    template <typename Colors>
    class GlacineMicSelectorCombobox : public GlacineComboBox<Colors>
    {
    public:
        explicit GlacineMicSelectorCombobox (const juce::String& boxName)
            : GlacineComboBox<Colors> (boxName)
        {
        }

        /** Only keys pressed without a modifier count; any other key is left to the parents. */
        bool keyPressed (const juce::KeyPress& key) override
        {
            // KeyPress compares equal to a bare key code only when no modifier is held.
            if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
            {
                onPreviousKey();
                return true;
            }
            if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
            {
                onNextKey();
                return true;
            }
            if (key == juce::KeyPress::returnKey)
                return juce::ComboBox::keyPressed (key);
            return false;
        }

        void showPopup() override
        {
            onShowPopup();
            juce::ComboBox::showPopup();
        }

        std::function<void()> onPreviousKey = [] {};
        std::function<void()> onNextKey = [] {};
        std::function<void()> onShowPopup = [] {};
    };
} // namespace hv
