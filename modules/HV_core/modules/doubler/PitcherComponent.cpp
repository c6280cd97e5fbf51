/*
 * Builds the pitch shifter's panel and ties its controls to parameters. The constructor's
 * initialiser list makes the attachments first, then its body sets up the controls and fills the
 * combo box, and setting the size triggers the layout. The destructor undoes the links before the
 * members go.
 */
#include "PitcherComponent.h"

#include "modules/base/HalvaneProcessorModuleBase.h"

namespace hv
{
    namespace
    {
        // Returns an empty pointer for a null parameter, so the control is still shown but changes
        // nothing. The last argument is the undo manager: none is used.
        template <typename Attachment, typename Parameter, typename Control>
        std::unique_ptr<Attachment> attach (Parameter* parameter, Control& control)
        {
            if (parameter == nullptr)
                return {};

            return std::make_unique<Attachment> (*parameter, control, nullptr);
        }
    } // namespace

    // The attachments keep references to the controls, so the controls must stay declared before
    // them in the class.
    PitcherComponent::PitcherComponent (HalvaneProcessorModuleBase& moduleToShow,
                                        juce::RangedAudioParameter* pitch,
                                        juce::RangedAudioParameter* maxDelay,
                                        juce::AudioParameterChoice* windowFunction)

        : HalvaneProcessorModuleEditorBase (moduleToShow)
        , pitchAttachment (attach<juce::SliderParameterAttachment> (pitch, pitchSlider))
        , maxDelayAttachment (attach<juce::SliderParameterAttachment> (maxDelay, maxDelaySlider))
        , windowAttachment (attach<juce::ComboBoxParameterAttachment> (windowFunction, windowBox))
    {
        addRotarySliderWithLabel (pitchLabel, pitchSlider, "Pitch", "pitch", lookAndFeel);
        addRotarySliderWithLabel (maxDelayLabel, maxDelaySlider, "Max Delay (ms)", "maxDelay", lookAndFeel);

        addAndMakeVisible (windowLabel);
        windowLabel.setText ("Window Function", juce::dontSendNotification);
        windowLabel.setJustificationType (juce::Justification::centred);
        // The label sits above the box and follows it, which is why resized() never places it.
        windowLabel.attachToComponent (&windowBox, false);
        windowLabel.setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (windowBox);
        windowBox.setLookAndFeel (&lookAndFeel);
        windowBox.setComponentID ("window");

        // The attachment was made before there were items to select: show the current choice now.
        if (windowFunction != nullptr)
        {
            // Ids start at 1 because a combo box uses id 0 for no selection; choice index 2
            // therefore has id 3.
            windowBox.addItemList (windowFunction->choices, 1);
            windowBox.setSelectedId (windowFunction->getIndex() + 1, juce::dontSendNotification);
        }

        // Calls resized() straight away, so it comes after the controls are set up.
        setSize (200, 200);
    }

    PitcherComponent::~PitcherComponent()
    {
        // Unhooked first, so no parameter change reaches a control during the teardown.
        windowAttachment.reset();
        pitchAttachment.reset();
        maxDelayAttachment.reset();

        // lookAndFeel is declared last and so destroyed first, while the controls still exist;
        // they must drop their pointers to it here.
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    void PitcherComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void PitcherComponent::resized()
    {
        auto area = getLocalBounds().withSizeKeepingCentre (getWidth() / 2, getHeight() / 2);
        // Each cut shrinks the same rectangle, so the order of these calls decides where the
        // controls land.
        windowBox.setBounds (area.removeFromBottom (120).withSizeKeepingCentre (140, 40));
        pitchSlider.setBounds (area.removeFromLeft (100).withSizeKeepingCentre (100, 100));
        maxDelaySlider.setBounds (area.withSizeKeepingCentre (100, 100));
    }
} // namespace hv
