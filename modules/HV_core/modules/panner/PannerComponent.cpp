#include "PannerComponent.h"

#include "PannerProcessor.h"

namespace hv
{
    PannerComponent::PannerComponent (PannerProcessor& processorToEdit, juce::RangedAudioParameter* panParameter)
        : juce::AudioProcessorEditor (processorToEdit)
    {
        label.setText ("Pan", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);

        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
        slider.setComponentID ("pan");
        addAndMakeVisible (slider);

        if (panParameter != nullptr)
            attachment = std::make_unique<juce::SliderParameterAttachment> (*panParameter, slider, nullptr);
        else
            slider.setEnabled (false);

        setSize (200, 200);
    }

    PannerComponent::~PannerComponent() = default;

    void PannerComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void PannerComponent::resized()
    {
        auto area = getLocalBounds();
        label.setBounds (area.removeFromTop (labelHeight));
        slider.setBounds (area.reduced (10, 0));
    }
} // namespace hv
