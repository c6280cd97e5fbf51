#include "ToneDialEditor.h"

#include "processor/ToneDialProcessor.h"

ToneDialEditor::ToneDialEditor (ToneDialProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
{
    juce::Logger::writeToLog ("ToneDialEditor::ToneDialEditor");

    title.setText (p.getName(), juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (title);

    setSize (processor.uiWidth, juce::roundToInt (processor.uiWidth * aspectRatio));
}

ToneDialEditor::~ToneDialEditor()
{
    juce::Logger::writeToLog ("ToneDialEditor::~ToneDialEditor");
    processor.onSetStateUpdate = [] {};
}

void ToneDialEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
}

void ToneDialEditor::resized()
{
    title.setFont (juce::Font ((float)getHeight() * 0.06f, juce::Font::bold));
    title.setBounds (getLocalBounds());
    processor.uiWidth = getWidth();
}
