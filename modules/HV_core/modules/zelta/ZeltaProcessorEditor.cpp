#include "ZeltaProcessorEditor.h"

#include "Zelta1Processor.h"
#include "identifiers/Identifiers.h"

ZeltaProcessorEditor::ZeltaProcessorEditor (Zelta1Processor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , state (processorToEdit.moduleState)
{
    setUpRow (drive, "Drive", hv::ids::zeltaDrive, 0.0, 30.0, 0.01, 20.0);
    setUpRow (amount, "Amount", hv::ids::zeltaAmount, 0.0, 1.0, 0.01, 0.4);
    setUpRow (outBoost, "Out Boost", hv::ids::zeltaOutBoost, -6.0, 6.0, 0.1, 0.0);

    setResizable (true, false);
    setSize (400, 300);
}

ZeltaProcessorEditor::~ZeltaProcessorEditor() = default;

void ZeltaProcessorEditor::setUpRow (Row& row,
                                     const juce::String& name,
                                     const juce::Identifier& property,
                                     double minimum,
                                     double maximum,
                                     double interval,
                                     double doubleClickValue)
{
    row.label.setText (name, juce::dontSendNotification);
    row.label.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (row.label);

    row.slider.setName (name);
    row.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    row.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
    row.slider.setRange (minimum, maximum, interval);
    row.slider.setDoubleClickReturnValue (true, doubleClickValue);
    row.slider.getValueObject().referTo (state.getPropertyAsValue (property, nullptr));
    addAndMakeVisible (row.slider);
}

void ZeltaProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void ZeltaProcessorEditor::resized()
{
    Row* rows[] = { &drive, &amount, &outBoost };
    const auto numRows = (int)std::size (rows);

    const auto x = (getWidth() - labelWidth - sliderWidth) / 2;
    auto y = (getHeight() - numRows * rowHeight) / 2;

    for (auto* row : rows)
    {
        row->label.setBounds (x, y, labelWidth, rowHeight);
        row->slider.setBounds (x + labelWidth, y, sliderWidth, rowHeight);
        y += rowHeight;
    }
}
