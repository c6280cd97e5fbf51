/*
 * Keeps a value bubble in step with a slider. Hovering starts a timer that shows it late, a press
 * shows it at once, and drags and value changes refresh it. Leaving or releasing hides it, unless
 * a hide has been scheduled on the bubble instead.
 */
#include "PopupLabelSlider.h"

namespace hv
{
    // One switch for all sliders; a change takes effect the next time a bubble is shown.
    bool PopupLabelSlider::showValuePopups = true;

    PopupLabelSlider::PopupLabelSlider()
        : colours (HVColors::getInstance())
    {
        setValueChangeLambda();
    }

    PopupLabelSlider::PopupLabelSlider (const juce::String& name)
        : FloatPrecisionHorizontalSlider (name)
        , colours (HVColors::getInstance())
    {
        setValueChangeLambda();
    }

    PopupLabelSlider::~PopupLabelSlider()
    {
        stopTimer();
    }

    void PopupLabelSlider::setValueChangeLambda()
    {
        // Assigning another onValueChange replaces this handler, and with it the refresh for
        // changes made without the mouse.
        onValueChange = [this]
        {
            if (valueLabel == nullptr)
                return;
            updateValueLabel();
            valueLabel->cancelScheduledHide();
        };
    }

    void PopupLabelSlider::updateValueLabel()
    {
        if (valueLabel == nullptr)
            return;
        valueLabel->setValue ((float)getValue());
        // A hidden bubble takes the new value but is not moved.
        if (valueLabel->isVisible())
            positionValueLabel();
    }

    void PopupLabelSlider::showValueLabel()
    {
        // Callers check valueLabel for null first. With popups switched off this hides the bubble.
        valueLabel->setVisible (showValuePopups);
        valueLabel->toFront (false);
    }

    void PopupLabelSlider::timerCallback()
    {
        // The timer would repeat, so stopping it here makes the hover delay fire once.
        stopTimer();
        // Called directly because updateValueLabel skips positioning while the bubble is still
        // hidden.
        positionValueLabel();
        updateValueLabel();
        if (valueLabel != nullptr)
            showValueLabel();
    }

    void PopupLabelSlider::mouseEnter (const juce::MouseEvent& e)
    {
        startTimer (hoverDelayMs);
        juce::Slider::mouseEnter (e);
    }

    void PopupLabelSlider::mouseExit (const juce::MouseEvent& e)
    {
        stopTimer();
        // A bubble with a scheduled hide is left to run out its time.
        if (valueLabel != nullptr && !valueLabel->hideScheduled)
            valueLabel->setVisible (false);
        juce::Slider::mouseExit (e);
    }

    void PopupLabelSlider::mouseDown (const juce::MouseEvent& e)
    {
        stopTimer();
        if (additionalOnMouseDown != nullptr)
            additionalOnMouseDown();
        if (!ignoresMouse (e))
            juce::Slider::mouseDown (e);

        if (isEnabled() && valueLabel != nullptr)
        {
            // Shown before the update, which positions only a visible bubble. This also happens
            // for a press that ignoresMouse kept from the slider.
            showValueLabel();
            updateValueLabel();
            if (e.mods.isAltDown())
                valueLabel->scheduleHide();
        }
    }

    void PopupLabelSlider::mouseDrag (const juce::MouseEvent& e)
    {
        if (!ignoresMouse (e))
            juce::Slider::mouseDrag (e);
        if (isEnabled() && valueLabel != nullptr)
            updateValueLabel();
    }

    void PopupLabelSlider::mouseUp (const juce::MouseEvent& e)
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

    void PopupLabelSlider::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // The framework resets the value here when the owner has set a double-click value.
        if (!ignoresMouse (e))
            juce::Slider::mouseDoubleClick (e);

        // The release before this has usually hidden the bubble, so it is shown again and hidden
        // by schedule.
        if (isEnabled() && valueLabel != nullptr)
        {
            showValueLabel();
            updateValueLabel();
            valueLabel->scheduleHide();
        }
    }
} // namespace hv
