/*
 * Configures a centred text field with popup colours, a length limit and an optional password
 * character.
 */
#include "HVPopupTextEditor.h"

namespace hv
{
    HVPopupTextEditor::HVPopupTextEditor (bool isPassword)
    {
        setIndents (0, 0);
        setJustification (juce::Justification::centred);
        if (isPassword)
            setPasswordCharacter ((juce::juce_wchar)0x2022); // bullet
        // Only the length is limited; any character is accepted.
        setInputRestrictions (maxLength);

        setColour (juce::TextEditor::textColourId, colors->editorText);
        // Selected text keeps its colour, so only the highlight behind it marks a selection.
        setColour (juce::TextEditor::highlightedTextColourId, colors->editorText);
        setColour (juce::TextEditor::backgroundColourId, colors->editorBackground);
        setColour (juce::TextEditor::highlightColourId, colors->editorHighlight);
    }
} // namespace hv
