#include "ZeltaProcessorEditor.h"

#include "Zelta1Processor.h"
#include "identifiers/Identifiers.h"

ZeltaProcessorEditor::ZeltaProcessorEditor (Zelta1Processor& processorToEdit)
    : HalvaneProcessorModuleEditorBase (processorToEdit)
{
    addSliderForProperty (driveLabel, driveSlider, "Drive", { 0.0, 30.0, 0.01 }, hv::ids::zeltaDrive, 20.0f);
    addSliderForProperty (amountLabel, amountSlider, "Amount", { 0.0, 1.0, 0.01 }, hv::ids::zeltaAmount, 0.4f);
    addSliderForProperty (outBoostLabel, outBoostSlider, "Out Boost", { -6.0, 6.0, 0.1 }, hv::ids::zeltaOutBoost, 0.0f);

    setSize (400, 300);
    setResizable (true, true);
}

ZeltaProcessorEditor::~ZeltaProcessorEditor()
{
    for (auto* component : std::initializer_list<juce::Component*> {
             &driveLabel, &driveSlider, &amountLabel, &amountSlider, &outBoostLabel, &outBoostSlider })
        component->setLookAndFeel (nullptr);
}

void ZeltaProcessorEditor::addSliderForProperty (juce::Label& label,
                                                 juce::Slider& slider,
                                                 const juce::String& text,
                                                 const juce::NormalisableRange<double>& range,
                                                 const juce::Identifier& propertyId,
                                                 float doubleClickValue)
{
    addPropertySliderRow (label, slider, text, range, propertyId, doubleClickValue, lookAndFeel);
}

void ZeltaProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void ZeltaProcessorEditor::resized()
{
    layOutChildrenAsCentredColumn();
}
