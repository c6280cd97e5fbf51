#include "CabProcessorEditor.h"

#include "CabProcessor.h"
#include "identifiers/Identifiers.h"

CabProcessorEditor::CabProcessorEditor (CabProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , state (processorToEdit.moduleState)
{
    outputLabel.setText ("Convolution Out", juce::dontSendNotification);
    outputLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (outputLabel);

    outputSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    outputSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
    outputSlider.setRange (-12.0, 12.0, 0.1);
    outputSlider.getValueObject().referTo (state.getPropertyAsValue (hv::ids::convolutionOut, nullptr));
    addAndMakeVisible (outputSlider);

    setResizable (true, false);
    setSize (400, 300);
}

CabProcessorEditor::~CabProcessorEditor() = default;

void CabProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CabProcessorEditor::resized()
{
    juce::Component* rows[] = { &outputLabel, &outputSlider };
    const auto numRows = (int)std::size (rows);

    const auto x = (getWidth() - rowWidth) / 2;
    auto y = (getHeight() - numRows * rowHeight) / 2;

    for (auto* row : rows)
    {
        row->setBounds (x, y, rowWidth, rowHeight);
        y += rowHeight;
    }
}
