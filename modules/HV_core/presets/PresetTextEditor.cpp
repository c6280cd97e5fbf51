/*
 * Sets up the name field once, in the constructor, through the setters of the base editor.
 */
#include "PresetTextEditor.h"

namespace hv
{
    PresetTextEditor::PresetTextEditor (bool maskInput)
    {
        setIndents (0, 0);
        setJustification (juce::Justification::centred);
        // Limits the length only: no list of allowed characters is given, so any character can be
        // typed.
        setInputRestrictions (maxLength);

        setColour (juce::TextEditor::textColourId, presetColours->activeText);
        setColour (juce::TextEditor::highlightedTextColourId, presetColours->activeText);
        setColour (juce::TextEditor::backgroundColourId, presetColours->editorBackground);
        setColour (juce::TextEditor::highlightColourId, presetColours->editorHighlight);

        if (maskInput)
            setPasswordCharacter ((juce::juce_wchar)0x2022); // bullet
    }
} // namespace hv
