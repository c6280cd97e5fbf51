/*
 * Supplies the editor colours and paints a text field's background as a black rounded rectangle.
 */
#include "HVPopupTextEditorLookAndFeel.h"

namespace hv
{
    HVPopupTextEditorLookAndFeel::HVPopupTextEditorLookAndFeel()
    {
        // These are fallbacks: a colour set on the editor itself takes precedence.
        setColour (juce::TextEditor::textColourId, colors->editorText);
        setColour (juce::TextEditor::highlightedTextColourId, colors->editorText);
        setColour (juce::TextEditor::backgroundColourId, colors->editorBackground);
        setColour (juce::TextEditor::highlightColourId, colors->editorHighlight);
    }

    void HVPopupTextEditorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
    {
        // The field's own size, whatever the caller passes; its background colour is not used.
        const auto height = (float)editor.getHeight();
        g.setColour (juce::Colours::black);
        // The corner scales with the field: a height of 50 gives a radius of 3.
        g.fillRoundedRectangle (0.0f, 0.0f, (float)editor.getWidth(), height, 0.06f * height);
    }

    // The empty override keeps the base class from drawing its outline, focused or not.
    void HVPopupTextEditorLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}
} // namespace hv
