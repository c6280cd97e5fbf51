/*
 * Keeps a number read-out, two step buttons, a text entry and some keys in step with one slider
 * value. Every input ends in setValue; the slider's onValueChange then rewrites the read-out and
 * passes the change on through onValueChangeExtra. The label is display only: a double click on
 * the slider opens its editor, and the confirmed text comes back through applyEnteredText.
 */
#include "FineTuneSliderExtended.h"

namespace hv
{
    FineTuneSliderExtended::FineTuneSliderExtended()
    {
        valueLabel.setColour (juce::Label::textColourId, colours->valueLabelText);
        valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
        valueLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);

        addAndMakeVisible (valueLabel);
        addAndMakeVisible (upButton);
        addAndMakeVisible (downButton);

        // The slider holds the result within its range, so a step up from the maximum changes
        // nothing. The notification is asynchronous: the read-out follows shortly after the click.
        upButton.onClick = [this] { setValue (getValue() + 1.0, juce::sendNotificationAsync); };
        downButton.onClick = [this] { setValue (getValue() - 1.0, juce::sendNotificationAsync); };

        attachValueLabel();
    }

    // onValueChange belongs to the base class and outlives valueLabel and onValueChangeExtra,
    // which its lambda uses, so it is cleared while they still exist.
    FineTuneSliderExtended::~FineTuneSliderExtended()
    {
        valueLabel.onTextChange = nullptr;
        onValueChange = nullptr;
    }

    void FineTuneSliderExtended::resized()
    {
        const auto r = floatLocalBounds;
        const auto w = r.getWidth(), h = r.getHeight();
        const auto fontHeight = 0.617f * h;
        const auto gap = 0.1f * fontHeight;
        // All sizes but the label's width follow the height. With w = 380 and h = 100 the label
        // runs from 6.2 to 283.3, and the buttons from 313.3 to 350, which leaves 30 on either
        // side of them.
        const auto buttonWidth = 0.48889f * 0.75f * h;
        const auto buttonHeight = 0.375f * h;

        valueLabel.setFont (fonts->digital.withHeight (fontHeight));
        valueLabel.setFloatBounds ({ r.getX() + gap,
                                     r.getY() + 0.56f * h - fontHeight / 2.0f,
                                     w - 0.3f * h - buttonWidth - 0.3f * h - gap,
                                     fontHeight });

        const auto buttonX = r.getX() + w - 0.3f * h - buttonWidth;
        // The two buttons meet at half the height and together fill it from 0.125 to 0.875.
        upButton.setFloatBounds ({ buttonX, r.getY() + 0.125f * h, buttonWidth, buttonHeight });
        downButton.setFloatBounds ({ buttonX, r.getY() + 0.5f * h, buttonWidth, buttonHeight });
    }

    void FineTuneSliderExtended::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (ignoresMouse (e))
            return;
        if (onDoubleClick)
            onDoubleClick();
    }

    // The base class sees the key first and its result is dropped; the return value tells only
    // whether one of the five keys below was handled.
    bool FineTuneSliderExtended::keyPressed (const juce::KeyPress& key)
    {
        FineTuneSlider::keyPressed (key);

        if (key.getModifiers().isAnyModifierKeyDown())
            return false;

        const auto code = key.getKeyCode();
        const auto interval = getInterval();
        double target = 0.0;

        if (code == juce::KeyPress::deleteKey)
            target = getDoubleClickReturnValue();
        else if (code == juce::KeyPress::homeKey)
            target = getMinimum();
        else if (code == juce::KeyPress::endKey)
            target = getMaximum();
        else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
        {
            // An interval of zero means a continuous slider with no step to take; the key still
            // counts as handled.
            if (interval == 0.0)
                return true;
            target = getValue() + (code == juce::KeyPress::pageUpKey ? interval : -interval);
        }
        else
            return false;

        // Synchronous, so the read-out is already up to date when the key press returns. Page Up
        // at 480 in a range of 400 to 480 asks for 481 and stays at 480.
        setValue (target, juce::sendNotificationSync);
        return true;
    }

    void FineTuneSliderExtended::updateValueLabel (int hz)
    {
        // Without notification, because onTextChange would treat the new text as a user's entry
        // and set the value again.
        valueLabel.setText (juce::String (hz) + " Hz", juce::dontSendNotification);
    }

    void FineTuneSliderExtended::attachValueLabel()
    {
        valueLabel.setEditable (false, false, false);
        // Presses over the number fall through to the slider, so drags and double clicks work
        // there too.
        valueLabel.setInterceptsMouseClicks (false, false);

        onDoubleClick = [this] { openValueEditor(); };

        onValueChange = [this]
        {
            updateValueLabel ((int)getValue());
            if (onValueChangeExtra)
                onValueChangeExtra();
        };

        valueLabel.onTextChange = [this] { applyEnteredText(); };

        updateValueLabel ((int)getValue());
    }

    void FineTuneSliderExtended::openValueEditor()
    {
        valueLabel.showEditor();
        auto* editor = valueLabel.getCurrentTextEditor();
        if (editor == nullptr)
            return;

        editor->setInputRestrictions (3, "0123456789");
        editor->setName ("pitchValueEditor");
        editor->setColour (juce::TextEditor::highlightColourId, colours->selectionHighlight.withAlpha (0.1f));
        editor->setColour (juce::TextEditor::textColourId, colours->entryText);
        editor->setColour (juce::TextEditor::highlightedTextColourId, colours->selectedEntryText);
        // The text goes in after the colours because a TextEditor applies its text colour only to
        // text added later. "440 Hz" is cut to "440" to suit the digits-only field.
        editor->setText (valueLabel.getText().upToFirstOccurrenceOf (" ", false, false), true);
        editor->selectAll();
    }

    void FineTuneSliderExtended::applyEnteredText()
    {
        // Empty text reads as 0 and so becomes the minimum; with a range of 400 to 480, "999"
        // becomes 480.
        const auto entered = valueLabel.getText().upToFirstOccurrenceOf (" ", false, false).getIntValue();
        const auto clamped = juce::jlimit ((int)getMinimum(), (int)getMaximum(), entered);
        setValue (clamped, juce::sendNotificationAsync);
        // Needed even when the value does not change: at 480 an entry of "999" sends no change
        // message, and the label would keep showing the raw text.
        updateValueLabel (clamped);
    }
} // namespace hv
