/*
 * Drives a knob's value bubble from mouse events, value changes and a one-shot hover timer.
 * Entering starts the timer, whose callback shows the bubble; a press shows it at once, and a
 * release, an exit or the bubble's own timed hide removes it. valueLabel may be null, and the knob
 * then still works as a slider.
 */
#include "HVPopupLabelKnob.h"

namespace hv
{
    bool HVPopupLabelKnob::showValuePopups = true;

    HVPopupLabelKnob::HVPopupLabelKnob()
    {
        setValueChangeLambda();
    }

    HVPopupLabelKnob::~HVPopupLabelKnob()
    {
        stopTimer();
    }

    void HVPopupLabelKnob::setValueChangeLambda()
    {
        // Assigning another onValueChange drops both steps, so additional handlers belong in
        // onValueChangeExtra.
        onValueChange = [this]
        {
            if (valueLabel != nullptr)
            {
                updateValueLabel();
                valueLabel->cancelScheduledHide();
            }
            if (onValueChangeExtra != nullptr)
                onValueChangeExtra();
        };
    }

    void HVPopupLabelKnob::updateValueLabel()
    {
        if (valueLabel == nullptr)
            return;
        valueLabel->setValue ((float)getValue());
        if (valueLabel->isVisible())
            positionValueLabel();
    }

    void HVPopupLabelKnob::showValueLabel()
    {
        // Callers have already checked valueLabel for null. With popups switched off, this call
        // hides the bubble instead.
        valueLabel->setVisible (showValuePopups);
    }

    void HVPopupLabelKnob::timerCallback()
    {
        if (valueLabel != nullptr)
        {
            if (valueLabel->isVisible())
            {
                if (!isMouseOverOrDragging (true))
                    valueLabel->setVisible (false);
            }
            else
            {
                // updateValueLabel() places only a visible bubble, so a hidden one is placed
                // explicitly before it shows.
                positionValueLabel();
                updateValueLabel();
                showValueLabel();
            }
        }
        stopTimer();
    }

    void HVPopupLabelKnob::mouseEnter (const juce::MouseEvent& e)
    {
        startTimer (hoverDelayMs);
        juce::Slider::mouseEnter (e);
    }

    void HVPopupLabelKnob::mouseExit (const juce::MouseEvent& e)
    {
        stopTimer();
        // A scheduled hide is left to run its 400 ms, so the bubble can outlast the pointer's
        // exit.
        if (valueLabel != nullptr && !valueLabel->hideScheduled)
            valueLabel->setVisible (false);
        juce::Slider::mouseExit (e);
    }

    void HVPopupLabelKnob::mouseDown (const juce::MouseEvent& e)
    {
        // Without this, a click released within the hover delay would have its bubble shown again
        // when the timer fired.
        stopTimer();
        if (additionalOnMouseDown != nullptr)
            additionalOnMouseDown();
        // The base call comes before scheduleHide() below, because a value change made in it
        // cancels a timed hide.
        if (!ignoresMouse (e))
            juce::Slider::mouseDown (e);

        if (isEnabled() && valueLabel != nullptr)
        {
            // Shown before the update, since updateValueLabel() re-places the bubble only while it
            // is visible.
            showValueLabel();
            updateValueLabel();
            if (e.mods.isAltDown())
                valueLabel->scheduleHide();
        }
    }

    void HVPopupLabelKnob::mouseDrag (const juce::MouseEvent& e)
    {
        if (!ignoresMouse (e))
            juce::Slider::mouseDrag (e);
        if (isEnabled() && valueLabel != nullptr)
            updateValueLabel();
    }

    void HVPopupLabelKnob::mouseUp (const juce::MouseEvent& e)
    {
        if (ignoresMouse (e))
            return;
        juce::Slider::mouseUp (e);

        if (isEnabled() && valueLabel != nullptr)
        {
            if (e.mods.isAltDown())
                valueLabel->scheduleHide();
            else
                valueLabel->setVisible (false);
        }
    }

    void HVPopupLabelKnob::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // The framework resets the value here when the owner has set a double-click value.
        if (!ignoresMouse (e))
            juce::Slider::mouseDoubleClick (e);

        if (isEnabled() && valueLabel != nullptr)
        {
            showValueLabel();
            updateValueLabel();
            // Scheduled last, so that the value change of a reset cannot cancel it.
            valueLabel->scheduleHide();
        }
    }
} // namespace hv
