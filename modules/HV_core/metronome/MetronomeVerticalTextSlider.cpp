#include "MetronomeVerticalTextSlider.h"

namespace hv
{
    MetronomeVerticalTextSlider::MetronomeVerticalTextSlider (int minimum, int maximum, int initial, int digits)
        : minValue (minimum)
        , maxValue (maximum)
        , defaultValue (initial)
        , maxDigits (digits)
    {
        setRange (minValue, maxValue, 0.0);
        setValue (defaultValue, juce::sendNotificationAsync);
    }

    void MetronomeVerticalTextSlider::attachValueLabel (NimbraLabel* label)
    {
        jassert (label != nullptr);

        onDoubleClick = [this, label]
        {
            if (!isEnabled())
                return;
            label->showEditor();
            if (auto* editor = label->getCurrentTextEditor())
            {
                editor->setJustification (juce::Justification::centred);
                editor->setInputRestrictions (maxDigits, "0123456789");
                editor->setColour (juce::TextEditor::textColourId, colours->valueText);
                editor->applyColourToAllText (colours->valueText);
            }
        };

        onValueChange = [this, label]
        {
            label->setText (juce::String ((int)getValue()), juce::dontSendNotification);
            onValueChangeExtra();
        };

        label->onTextChange = [this, label]
        {
            const auto v = juce::jlimit (minValue, maxValue, label->getText().getIntValue());
            // Shown at once too: when the clamped value equals the current one the slider sends
            // no notification, and the label would keep the raw entry.
            label->setText (juce::String (v), juce::dontSendNotification);
            setValue (v, juce::sendNotificationAsync);
            label->setColour (juce::Label::textColourId, colours->valueText);
        };

        auto colourIfEnabled = [this, label] (juce::Colour c)
        {
            if (isEnabled())
                label->setColour (juce::Label::textColourId, c);
        };
        onMouseEnter = [this, colourIfEnabled] { colourIfEnabled (colours->valueTextOver); };
        onMouseExit = [this, colourIfEnabled] { colourIfEnabled (colours->valueText); };
        onMouseDown = [this, colourIfEnabled] { colourIfEnabled (colours->valueTextDown); };
        onMouseUp = [this, colourIfEnabled] { colourIfEnabled (colours->valueText); };

        label->setText (juce::String ((int)getValue()), juce::dontSendNotification);
    }

    void MetronomeVerticalTextSlider::mouseEnter (const juce::MouseEvent& e)
    {
        onMouseEnter();
        FloatPrecisionMinimalSlider::mouseEnter (e);
    }

    void MetronomeVerticalTextSlider::mouseExit (const juce::MouseEvent& e)
    {
        // Leaving while dragging does not count: the drag still owns the value.
        if (!isMouseOverOrDragging (false))
            onMouseExit();
        FloatPrecisionMinimalSlider::mouseExit (e);
    }

    void MetronomeVerticalTextSlider::mouseDown (const juce::MouseEvent& e)
    {
        if (!e.mods.isRightButtonDown())
            onMouseDown();
        FloatPrecisionMinimalSlider::mouseDown (e);
    }

    void MetronomeVerticalTextSlider::mouseUp (const juce::MouseEvent& e)
    {
        if (!e.mods.isRightButtonDown())
            onMouseUp();
        FloatPrecisionMinimalSlider::mouseUp (e);
    }

    void MetronomeVerticalTextSlider::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // No return to a default value: a double click opens the typed entry instead.
        if (!e.mods.isRightButtonDown())
            onDoubleClick();
    }
} // namespace hv
