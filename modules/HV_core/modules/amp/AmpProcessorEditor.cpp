#include "AmpProcessorEditor.h"

#include "AmpProcessor.h"
#include "identifiers/Identifiers.h"

AmpProcessorEditor::AmpProcessorEditor (AmpProcessor& processorToEdit)
    : HalvaneProcessorModuleEditorBase (processorToEdit)
{
    // The amplifier's gains move in single-precision tenths of a dB.
    const juce::NormalisableRange<double> range (-6.0, 6.0, (double)0.1f);

    addSliderForProperty (
        clipperInLabel, clipperInSlider, "Clipper Input", range, hv::ids::ampClipperIn, AmpProcessor::defaultClipperIn);
    addSliderForProperty (clipperOutLabel,
                          clipperOutSlider,
                          "Clipper Output",
                          range,
                          hv::ids::ampClipperOut,
                          AmpProcessor::defaultClipperOut);
    addSliderForProperty (
        dspOutLabel, dspOutSlider, "Amp Output", range, hv::ids::ampDspOut, AmpProcessor::defaultDspOut);

    setSize (400, 300);
    setResizable (true, true);
}

AmpProcessorEditor::~AmpProcessorEditor()
{
    for (auto* component : std::initializer_list<juce::Component*> {
             &clipperInLabel, &clipperInSlider, &clipperOutLabel, &clipperOutSlider, &dspOutLabel, &dspOutSlider })
        component->setLookAndFeel (nullptr);
}

void AmpProcessorEditor::addSliderForProperty (juce::Label& label,
                                               juce::Slider& slider,
                                               const juce::String& text,
                                               const juce::NormalisableRange<double>& range,
                                               const juce::Identifier& propertyId,
                                               double doubleClickValue)
{
    addPropertySliderRow (label, slider, text, range, propertyId, doubleClickValue, lookAndFeel);
}

void AmpProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void AmpProcessorEditor::resized()
{
    layOutChildrenAsCentredColumn();
}
