#pragma once

#include "FloatPrecisionSlider.h"
#include "HVSliderValueLabel.h"

#include <functional>

namespace hv
{
    /** A rotary knob (vertical drag) that pops up a value bubble: a second after the pointer came to rest
        on it, while pressed and dragged, and briefly after a reset (double-click, or Alt-click with a
        double-click value set).

        The bubble is not owned: its owner adds it, hidden, to this knob's parent and sets valueLabel.
        Subclasses place it in positionValueLabel().
    */
    class HVPopupLabelKnob : public FloatPrecisionRotarySlider, public juce::Timer
    {
    public:
        /** Delay between the pointer entering and the bubble showing. */
        static constexpr int hoverDelayMs = 1000;

        HVPopupLabelKnob();
        ~HVPopupLabelKnob() override;

        /** Places valueLabel in the parent; nothing here. */
        virtual void positionValueLabel() {}
        /** The hover delay has passed: show a hidden bubble, or hide a showing one the pointer has left. */
        void timerCallback() override;
        /** Passes the current value to valueLabel and, while it shows, re-places it. */
        virtual void updateValueLabel();

        /** Installs the value-change behaviour: the bubble follows the value and a timed hide is called
            off; then onValueChangeExtra. */
        void setValueChangeLambda();

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;

        /** Called on every press, also one the mouse filter (ignoresMouse) drops. */
        std::function<void()> additionalOnMouseDown = [] {};
        /** Called on every value change, with or without a bubble. */
        std::function<void()> onValueChangeExtra = [] {};
        HVSliderValueLabel* valueLabel = nullptr;

        /** Whether the bubbles of these knobs may show at all; set from the settings. */
        static bool showValuePopups;

    private:
        void showValueLabel();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVPopupLabelKnob)
    };
} // namespace hv
