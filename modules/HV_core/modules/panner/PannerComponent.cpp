#include "PannerComponent.h"

#include "PannerProcessor.h"

namespace hv
{
    PannerComponent::PannerComponent (PannerProcessor& processorToEdit, juce::RangedAudioParameter* panParameter)

        : HalvaneProcessorModuleEditorBase (processorToEdit)
    {
        label.setText ("Pan", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.attachToComponent (&slider, false);
        label.setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (label);

        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
        slider.setComponentID ("pan");
        slider.setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (slider);

        if (panParameter != nullptr)
            attachment = std::make_unique<juce::SliderParameterAttachment> (*panParameter, slider, nullptr);
        else
            slider.setEnabled (false);

        setSize (200, 200);
    }

    PannerComponent::~PannerComponent()
    {
        attachment.reset();
        label.setLookAndFeel (nullptr);
        slider.setLookAndFeel (nullptr);
    }

    void PannerComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void PannerComponent::resized()
    {
        slider.setBounds (getLocalBounds().withSizeKeepingCentre (getWidth() / 2, 110));
    }
} // namespace hv
