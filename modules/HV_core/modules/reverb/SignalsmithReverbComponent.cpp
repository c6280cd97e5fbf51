#include "SignalsmithReverbComponent.h"

#include "modules/base/HalvaneProcessorModuleBase.h"

namespace hv
{
    namespace
    {
        std::unique_ptr<juce::SliderParameterAttachment> attach (juce::RangedAudioParameter* parameter,
                                                                 juce::Slider& slider)
        {
            if (parameter == nullptr)
                return {};

            return std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, nullptr);
        }
    } // namespace

    SignalsmithReverbComponent::SignalsmithReverbComponent (HalvaneProcessorModuleBase& moduleToShow,
                                                            juce::RangedAudioParameter* wet,
                                                            juce::RangedAudioParameter* maxWet)

        : HalvaneProcessorModuleEditorBase (moduleToShow)
        , wetAttachment (attach (wet, wetSlider))
        , maxWetAttachment (attach (maxWet, maxWetSlider))
    {
        addRotarySliderWithLabel (wetLabel, wetSlider, "Wet", "wet", lookAndFeel);
        addRotarySliderWithLabel (maxWetLabel, maxWetSlider, "Max Wet", "maxWet", lookAndFeel);
        setSize (200, 400);
    }

    SignalsmithReverbComponent::~SignalsmithReverbComponent()
    {
        wetAttachment.reset();
        maxWetAttachment.reset();

        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    void SignalsmithReverbComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void SignalsmithReverbComponent::resized()
    {
        auto area = getLocalBounds();
        auto top = area.removeFromTop (area.getHeight() / 2);
        wetSlider.setBounds (top.withSizeKeepingCentre (top.getWidth() / 2, 110));
        maxWetSlider.setBounds (area.withSizeKeepingCentre (area.getWidth() / 2, 110));
    }
} // namespace hv
