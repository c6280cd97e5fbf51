#pragma once

#include "FloatPrecisionComboBox.h"
#include "PresetButtonComponentWrapper.h"

#include <functional>
#include <memory>

namespace hv
{
    /** A list box whose popup rows can be whole components, sized from the owner's width and cabinet
        count, and which reports when the pointer comes and goes.

        The owner replaces the two size sources (by default a reference width of 0 and two cabinets)
        and the two hover hooks. The box draws nothing of its own under the product's look-and-feel.
    */
    template <typename Colors>
    class GlacineComboBox : public FloatPrecisionComboBox
    {
    public:
        using FloatPrecisionComboBox::FloatPrecisionComboBox;

        ~GlacineComboBox() override
        {
            // The open list's rows read this box's size sources: close it while those still exist.
            hidePopup();
        }

        /** Wraps a component the caller keeps and adds it to the list as an item of its own. A click on
            the row does not pick it; the component decides (see PresetButtonComponentWrapper). */
        void addCustomComponentItem (
            int itemId, juce::Component& content, const juce::String& title, bool limitWidth, float widthRatio)
        {
            auto wrapper = std::make_unique<PresetButtonComponentWrapper<Colors>> (
                content, this, limitWidth, widthRatio, getReferenceWidth, getCabCount);
            getRootMenu()->addCustomItem (itemId, std::move (wrapper), nullptr, title);
        }

        void mouseEnter (const juce::MouseEvent& e) override
        {
            onHoverStart();
            juce::ComboBox::mouseEnter (e);
        }

        void mouseExit (const juce::MouseEvent& e) override
        {
            if (!isMouseOver (true))
                onHoverEnd();
            juce::ComboBox::mouseExit (e);
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            onHoverEnd();
            juce::ComboBox::mouseDown (e);
        }

        std::function<int()> getReferenceWidth = [] { return 0; };
        std::function<int()> getCabCount = [] { return 2; };
        std::function<void()> onHoverStart = [] {};
        std::function<void()> onHoverEnd = [] {};

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlacineComboBox)
    };
} // namespace hv
