/*
 * Shows the cabinet's output level as one labelled slider bound to the module's state tree, so
 * moving it changes the property that CabProcessor turns into its gain.
 */
#include "CabProcessorEditor.h"

#include "CabProcessor.h"
#include "identifiers/Identifiers.h"

CabProcessorEditor::CabProcessorEditor (CabProcessor& processorToEdit)
    : HalvaneProcessorModuleEditorBase (processorToEdit)
{
    addSliderForProperty (
        outputLabel, outputSlider, "Convolution Out", { -12.0, 12.0, 0.1 }, hv::ids::convolutionOut, 5.0);

    // setSize calls resized, which places only children that already exist, so the row is added
    // first.
    setSize (400, 300);
    setResizable (true, true);
}

CabProcessorEditor::~CabProcessorEditor()
{
    // lookAndFeel is declared after the label and slider and is therefore destroyed before them;
    // both must let go of it here.
    outputLabel.setLookAndFeel (nullptr);
    outputSlider.setLookAndFeel (nullptr);
}

void CabProcessorEditor::addSliderForProperty (juce::Label& label,
                                               juce::Slider& slider,
                                               const juce::String& text,
                                               const juce::NormalisableRange<double>& range,
                                               const juce::Identifier& propertyId,
                                               double doubleClickValue)
{
    addPropertySliderRow (label, slider, text, range, propertyId, doubleClickValue, lookAndFeel);
}

void CabProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CabProcessorEditor::resized()
{
    layOutChildrenAsCentredColumn();
}
