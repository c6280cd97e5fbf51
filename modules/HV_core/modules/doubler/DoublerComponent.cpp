#include "DoublerComponent.h"

#include "DoublerProcessor.h"
#include "identifiers/Identifiers.h"

namespace hv
{
    namespace
    {
        struct NumberControl
        {
            const juce::Identifier& id;
            const char* name;
            double minimum, maximum, interval;
            bool editable;
        };

        // Ranges cover the useful voicings; a value outside one is shown at the end of the travel and
        // left as it is in the tree.
        const NumberControl numberControls[] = {
            { ids::pitchMax, "Pitch Max (cents)", 9.1, 100.0, 0.1, true },
            { ids::pitchLeft, "Pitch Left (cents)", -100.0, 100.0, 0.01, false },
            { ids::pitchRight, "Pitch Right (cents)", -100.0, 100.0, 0.01, false },
            { ids::delayRampTime, "Ramp Time (ms)", 1.0, 150.0, 0.1, true },
            { ids::modDepth, "Mod Depth", 0.0, 1.0, 0.001, true },
            { ids::modDepthMax, "Mod Depth Max", 0.0, 1.0, 0.01, true },
            { ids::modDepthStart, "Mod Depth Start", 0.0, 1.0, 0.01, true },
            { ids::modMaxDelayLength, "Mod Max Delay (ms)", 0.0, 60.0, 0.1, true },
            { ids::modLfoFreq, "LFO Frequency (Hz)", 0.0, 10.0, 0.01, true },
            { ids::delayLeft, "Delay Left (ms)", 0.0, 170.0, 0.1, true },
            { ids::delayRight, "Delay Right (ms)", 0.0, 170.0, 0.1, true },
            { ids::panLeft, "Pan Left", -1.0, 1.0, 0.01, true },
            { ids::panRight, "Pan Right", -1.0, 1.0, 0.01, true },
            { ids::wetTrimDB, "Wet Trim (dB)", -30.0, 12.0, 0.1, true },
            { ids::wetGain, "Wet Gain", 0.0, 1.0, 0.01, false },
            { ids::dryGain, "Dry Gain", 0.0, 1.0, 0.01, true },
            { ids::allPassFreq, "All-Pass Frequency (Hz)", 20.0, 20000.0, 1.0, true },
        };

        struct SwitchControl
        {
            const juce::Identifier& id;
            const char* name;
        };

        const SwitchControl switchControls[] = {
            { ids::mute1, "Mute Left A" },
            { ids::mute1_05, "Mute Left B" },
            { ids::mute2, "Mute Right A" },
            { ids::mute2_05, "Mute Right B" },
            { ids::bypassPitchers, "Bypass Pitchers" },
            { ids::bypassModulators, "Bypass Modulators" },
            { ids::bypassAllPass, "Bypass All-Pass" },
            { ids::polarity, "Invert Polarity" },
        };
    } // namespace

    DoublerComponent::DoublerComponent (DoublerProcessor& module,
                                        juce::RangedAudioParameter* amount,
                                        juce::RangedAudioParameter* depth)
        : juce::AudioProcessorEditor (module)
        , state (module.moduleState)
    {
        for (auto* slider : { &amountSlider, &depthSlider })
        {
            slider->setSliderStyle (juce::Slider::LinearHorizontal);
            slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 20);
        }

        amountSlider.setComponentID (ids::amount.getParamID());
        depthSlider.setComponentID (ids::depth.getParamID());
        addRow ("Amount", amountSlider);
        addRow ("Depth", depthSlider);

        if (amount != nullptr)
            amountAttachment = std::make_unique<juce::SliderParameterAttachment> (*amount, amountSlider);

        if (depth != nullptr)
            depthAttachment = std::make_unique<juce::SliderParameterAttachment> (*depth, depthSlider);

        for (const auto& c : numberControls)
        {
            auto* slider =
                propertySliders.add (new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight));
            slider->setComponentID (c.id.toString());
            slider->setRange (c.minimum, c.maximum, c.interval);
            slider->setTextBoxStyle (juce::Slider::TextBoxRight, !c.editable, 70, 20);
            slider->setEnabled (c.editable);

            if (c.id == ids::allPassFreq)
                slider->setSkewFactorFromMidPoint (1000.0);

            const auto id = c.id;
            slider->onValueChange = [this, slider, id] { state.setProperty (id, slider->getValue(), nullptr); };
            addRow (c.name, *slider);
        }

        for (const auto& c : switchControls)
        {
            auto* toggle = toggles.add (new juce::ToggleButton());
            toggle->setComponentID (c.id.toString());

            const auto id = c.id;
            toggle->onClick = [this, toggle, id] { state.setProperty (id, toggle->getToggleState(), nullptr); };
            addRow (c.name, *toggle);
        }

        windowBox.setComponentID (ids::window.toString());
        windowBox.addItem ("Hann", PitcherTap::hann);
        windowBox.addItem ("Welch", PitcherTap::welch);
        windowBox.addItem ("Sine", PitcherTap::sine);
        windowBox.onChange = [this]
        {
            if (windowBox.getSelectedId() != 0)
                state.setProperty (ids::window, windowBox.getSelectedId(), nullptr);
        };
        addRow ("Window", windowBox);

        refreshFromTree();
        state.addListener (this);

        setResizable (true, false);
        setSize (520, (int)rows.size() * rowHeight + 20);
    }

    DoublerComponent::~DoublerComponent()
    {
        state.removeListener (this);
        cancelPendingUpdate();
    }

    void DoublerComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void DoublerComponent::resized()
    {
        auto area = getLocalBounds().reduced (10);

        for (auto& row : rows)
        {
            auto line = area.removeFromTop (rowHeight);
            row.label->setBounds (line.removeFromLeft (labelWidth));
            row.control->setBounds (line);
        }
    }

    void DoublerComponent::refreshFromTree()
    {
        for (auto* slider : propertySliders)
            slider->setValue ((double)state.getProperty (slider->getComponentID()), juce::dontSendNotification);

        for (auto* toggle : toggles)
            toggle->setToggleState ((bool)state.getProperty (toggle->getComponentID()), juce::dontSendNotification);

        const auto window = (int)state.getProperty (ids::window, 1);

        if (window >= PitcherTap::hann && window <= PitcherTap::sine)
            windowBox.setSelectedId (window, juce::dontSendNotification);
        else
            windowBox.setSelectedId (0, juce::dontSendNotification);
    }

    void DoublerComponent::addRow (const juce::String& name, juce::Component& control)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), name);
        addAndMakeVisible (*label);
        addAndMakeVisible (control);
        rows.push_back ({ std::move (label), &control });
    }

    void DoublerComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
    {
        // Shown later on the message thread, whichever thread changed the tree.
        triggerAsyncUpdate();
    }

    void DoublerComponent::handleAsyncUpdate()
    {
        refreshFromTree();
    }
} // namespace hv
