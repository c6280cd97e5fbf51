#include "AmpProcessorEditor.h"

#include "AmpProcessor.h"
#include "identifiers/Identifiers.h"

AmpProcessorEditor::AmpProcessorEditor (AmpProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , state (processorToEdit.moduleState)
{
    setUpRow (clipperInput, "Clipper Input", hv::ids::ampClipperIn, AmpProcessor::defaultClipperIn);
    setUpRow (clipperOutput, "Clipper Output", hv::ids::ampClipperOut, AmpProcessor::defaultClipperOut);
    setUpRow (ampOutput, "Amp Output", hv::ids::ampDspOut, AmpProcessor::defaultDspOut);

    setSize (400, 300);
}

AmpProcessorEditor::~AmpProcessorEditor() = default;

void AmpProcessorEditor::setUpRow (Row& row,
                                   const juce::String& name,
                                   const juce::Identifier& property,
                                   double doubleClickValue)
{
    row.label.setText (name, juce::dontSendNotification);
    row.label.setJustificationType (juce::Justification::centredLeft);
    row.label.attachToComponent (&row.slider, true);
    addAndMakeVisible (row.label);

    row.slider.setName (name);
    row.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    row.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
    row.slider.setRange (-6.0, 6.0, 0.1);
    row.slider.setDoubleClickReturnValue (true, doubleClickValue);
    row.slider.getValueObject().referTo (state.getPropertyAsValue (property, nullptr));
    addAndMakeVisible (row.slider);
}

void AmpProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void AmpProcessorEditor::resized()
{
    Row* rows[] = { &clipperInput, &clipperOutput, &ampOutput };
    const auto numRows = (int)std::size (rows);

    auto area = getLocalBounds().reduced (margin);
    area = area.withSizeKeepingCentre (area.getWidth(), numRows * rowHeight);
    area.removeFromLeft (labelWidth);

    // Each label is attached to the left of its slider and follows it.
    for (auto* row : rows)
        row->slider.setBounds (area.removeFromTop (rowHeight));
}
