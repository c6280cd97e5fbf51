#include "DoublerComponent.h"

#include "DoublerProcessor.h"
#include "identifiers/Identifiers.h"

#include <cmath>

namespace hv
{
    namespace
    {
        /** The skew that puts centre at mid-travel of start … end. */
        double skewForCentre (double start, double end, double centre)
        {
            return std::log (0.5) / std::log ((centre - start) / (end - start));
        }

        struct SliderSpec
        {
            const juce::Identifier& id;
            const char* text;
            double minimum, maximum, interval, doubleClickValue;
            bool enabled;
        };

        // In construction order; "Allpass Freq" gets its skew from its mid-point, 1000.
        const SliderSpec sliderSpecs[DoublerComponent::numPropertySliders] = {
            { ids::pitchLeft, "Pitch Left Cents", -100.0, 100.0, 0.01, 0.0, false },
            { ids::pitchRight, "Pitch Right Cents", -100.0, 100.0, 0.01, 0.0, false },
            { ids::pitchMax, "Pitch Max Cents", 12.0, 20.0, 0.01, 18.0, true },
            { ids::delayRampTime, "Delay Ramp Time", 3.0, 50.0, 0.01, 30.0, true },
            { ids::delayLeft, "Delay Left", 0.0, 30.0, 0.01, 0.0, true },
            { ids::delayRight, "Delay Right", 0.0, 30.0, 0.01, 0.0, true },
            { ids::panLeft, "Pan Left", -1.0, 1.0, 0.1, -1.0, false },
            { ids::panRight, "Pan Right", -1.0, 1.0, 0.1, 1.0, false },
            { ids::wetTrimDB, "Wet Trim", -12.0, 0.0, 0.1, 0.0, true },
            { ids::wetGain, "Wet Gain", 0.0, 1.0, 0.01, 0.5, false },
            { ids::dryGain, "Dry Gain", 0.0, 1.0, 0.01, 0.0, true },
            { ids::modDepth, "Mod Depth", 0.0, 1.0, 0.01, 0.0, false },
            { ids::modDepthStart, "Mod Start", 0.0, 1.0, 0.01, 0.5, true },
            { ids::modDepthMax, "Mod Max", 0.0, 1.0, 0.01, 1.0, true },
            { ids::modMaxDelayLength, "Mod Max Delay", 5.0, 50.0, 0.1, 10.0, true },
            { ids::modLfoFreq, "Mod LFO Freq", 0.01, 0.5, 0.01, 0.05, true },
            { ids::allPassFreq, "Allpass Freq", 100.0, 10000.0, 1.0, 1000.0, true },
        };

        struct ToggleSpec
        {
            const juce::Identifier& id;
            const char* text;
        };

        const ToggleSpec toggleSpecs[DoublerComponent::numToggles] = {
            { ids::mute1, "Mute L" },
            { ids::mute1_05, "Mute L 0.5" },
            { ids::mute2, "Mute R" },
            { ids::mute2_05, "Mute R 0.5" },
            { ids::bypassPitchers, "Bypass Pitchers" },
            { ids::bypassModulators, "Bypass Modulators" },
            { ids::bypassAllPass, "Bypass Allpass" },
            { ids::polarity, "Polarity" },
        };

        void place (juce::Component& control, juce::Rectangle<int> cell, int width, int height)
        {
            control.setBounds (cell.withSizeKeepingCentre (width, height));
        }
    } // namespace

    DoublerComponent::DoublerComponent (DoublerProcessor& moduleToShow,
                                        juce::RangedAudioParameter* amount,
                                        juce::RangedAudioParameter* depth)

        : HalvaneProcessorModuleEditorBase (moduleToShow)
    {
        for (size_t i = 0; i < sliderRows.size(); ++i)
        {
            const auto& spec = sliderSpecs[i];
            auto& row = sliderRows[i];
            auto& s = row.slider;
            setUpSlider (row.label, s, spec.text);
            s.setComponentID (spec.id.toString());

            const auto skew = spec.id == ids::allPassFreq ? skewForCentre (spec.minimum, spec.maximum, 1000.0) : 1.0;
            s.setNormalisableRange (withWholeStepSnapping ({ spec.minimum, spec.maximum, spec.interval, skew }));
            s.setDoubleClickReturnValue (true, spec.doubleClickValue);
            s.setEnabled (spec.enabled);

            const auto id = spec.id;
            s.onValueChange = [this, &s, id] { moduleState.setProperty (id, s.getValue(), nullptr); };
        }

        for (size_t i = 0; i < toggleRows.size(); ++i)
        {
            const auto& spec = toggleSpecs[i];
            auto& row = toggleRows[i];
            addAndMakeVisible (row.label);
            row.label.setText (spec.text, juce::dontSendNotification);
            row.label.setJustificationType (juce::Justification::centred);
            row.label.attachToComponent (&row.toggle, true);
            addAndMakeVisible (row.toggle);
            row.toggle.setClickingTogglesState (true);
            row.toggle.setComponentID (spec.id.toString());
            row.toggle.setLookAndFeel (&lookAndFeel);

            auto& t = row.toggle;
            const auto id = spec.id;
            t.onClick = [this, &t, id] { moduleState.setProperty (id, t.getToggleState(), nullptr); };
        }

        setUpSlider (amountLabel, amountSlider, "Amount");
        setUpSlider (depthLabel, depthSlider, "Depth");
        amountSlider.setComponentID (ids::amount.getParamID());
        depthSlider.setComponentID (ids::depth.getParamID());

        if (amount != nullptr)
            amountAttachment = std::make_unique<juce::SliderParameterAttachment> (*amount, amountSlider);

        if (depth != nullptr)
            depthAttachment = std::make_unique<juce::SliderParameterAttachment> (*depth, depthSlider);

        addAndMakeVisible (windowLabel);
        windowLabel.setText ("Window", juce::dontSendNotification);
        windowLabel.setJustificationType (juce::Justification::centred);
        windowLabel.attachToComponent (&windowBox, false);
        addAndMakeVisible (windowBox);
        windowBox.setComponentID (ids::window.toString());
        windowBox.addItem ("Hann", PitcherTap::hann);
        windowBox.addItem ("Welch", PitcherTap::welch);
        windowBox.addItem ("Sine", PitcherTap::sine);
        windowBox.setLookAndFeel (&lookAndFeel);
        windowBox.onChange = [this]
        {
            if (windowBox.getSelectedId() != 0)
                moduleState.setProperty (ids::window, windowBox.getSelectedId(), nullptr);
        };

        refreshFromTree();
        moduleState.addListener (this);

        setLookAndFeel (&lookAndFeel);
        setSize (700, 810);
    }

    DoublerComponent::~DoublerComponent()
    {
        moduleState.removeListener (this);
        cancelPendingUpdate();
        amountAttachment.reset();
        depthAttachment.reset();

        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);

        setLookAndFeel (nullptr);
    }

    void DoublerComponent::setUpSlider (juce::Label& label, juce::Slider& s, const juce::String& text)
    {
        addAndMakeVisible (label);
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.attachToComponent (&s, false);
        addAndMakeVisible (s);
        s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
        s.setLookAndFeel (&lookAndFeel);
    }

    juce::Slider& DoublerComponent::slider (const juce::Identifier& property)
    {
        for (auto& row : sliderRows)
            if (row.slider.getComponentID() == property.toString())
                return row.slider;

        jassertfalse;
        return sliderRows.front().slider;
    }

    juce::ToggleButton& DoublerComponent::toggle (const juce::Identifier& property)
    {
        for (auto& row : toggleRows)
            if (row.toggle.getComponentID() == property.toString())
                return row.toggle;

        jassertfalse;
        return toggleRows.front().toggle;
    }

    void DoublerComponent::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff000000));

        const auto& allPass = slider (ids::allPassFreq);
        const auto& allPassLabel = sliderRows.back().label;

        // Around the host-parameter knobs; the depth knob's bottom edge serves as the height.
        g.setColour (juce::Colour (0xff008000).darker (0.4f));
        g.drawRect (getWidth() / 3, amountLabel.getY() - 10, getWidth() / 3, depthSlider.getBottom() + 20, 2);

        // Around the modulation band.
        g.setColour (juce::Colour (0xff0000ff).darker (0.4f));
        g.drawRect (0, getHeight() - 135, getWidth(), 135, 1);

        // Around the all-pass controls.
        g.setColour (juce::Colour (0xff800080).darker (0.4f));
        g.drawRect (juce::Rectangle<int>::leftTopRightBottom (allPassLabel.getX(),
                                                              allPassLabel.getY(),
                                                              toggle (ids::bypassAllPass).getRight() - 8,
                                                              allPass.getBottom() + 8),
                    1);
    }

    void DoublerComponent::resized()
    {
        auto area = getLocalBounds();

        auto modulation = area.removeFromBottom (106);
        const auto fifth = modulation.getWidth() / 5;

        for (const auto* id : { &ids::modDepth, &ids::modDepthStart, &ids::modDepthMax, &ids::modMaxDelayLength })
            place (slider (*id), modulation.removeFromLeft (fifth), 100, 100);

        place (slider (ids::modLfoFreq), modulation, 100, 100);

        const auto third = area.getWidth() / 3;
        auto left = area.removeFromLeft (third);
        auto middle = area.removeFromLeft (third);
        auto right = area;

        place (slider (ids::pitchLeft), left.removeFromTop (160), 100, 100);
        place (slider (ids::delayLeft), left.removeFromTop (140), 80, 80);
        place (slider (ids::panLeft), left.removeFromTop (140), 80, 80);

        for (const auto* id : { &ids::mute1, &ids::mute1_05, &ids::bypassPitchers, &ids::bypassModulators })
            place (toggle (*id), left.removeFromTop (40), 40, 40);

        place (windowBox,
               left.withWidth (juce::jmin (120, left.getWidth())).withHeight (juce::jmin (65, left.getHeight())),
               80,
               40);
        place (
            slider (ids::pitchMax), left.removeFromRight (80).withHeight (juce::jmin (60, left.getHeight())), 80, 80);

        place (slider (ids::pitchRight), right.removeFromTop (160), 100, 100);
        place (slider (ids::delayRight), right.removeFromTop (140), 80, 80);
        place (slider (ids::panRight), right.removeFromTop (140), 80, 80);
        place (toggle (ids::mute2), right.removeFromTop (40), 40, 40);
        place (toggle (ids::mute2_05), right.removeFromTop (40), 40, 40);
        place (slider (ids::allPassFreq), right.removeFromLeft (100), 100, 100);
        right.removeFromLeft (100);
        right.removeFromTop (20);
        place (toggle (ids::bypassAllPass), right.removeFromTop (40), 40, 40);
        place (toggle (ids::polarity), right.removeFromTop (40), 40, 40);

        middle.removeFromTop (30);
        place (amountSlider, middle.removeFromTop (160), 120, 120);
        place (depthSlider, middle.removeFromTop (220), 100, 100);

        auto pair = middle.removeFromTop (130);
        place (slider (ids::delayRampTime), pair.removeFromLeft (pair.getWidth() / 2), 100, 100);
        place (slider (ids::wetTrimDB), pair, 100, 100);

        pair = middle.removeFromTop (120);
        place (slider (ids::dryGain), pair.removeFromLeft (pair.getWidth() / 2), 100, 100);
        place (slider (ids::wetGain), pair, 100, 100);
    }

    void DoublerComponent::refreshFromTree()
    {
        for (auto& row : sliderRows)
            row.slider.setValue ((double)moduleState.getProperty (row.slider.getComponentID()),
                                 juce::dontSendNotification);

        for (auto& row : toggleRows)
            row.toggle.setToggleState ((bool)moduleState.getProperty (row.toggle.getComponentID()),
                                       juce::dontSendNotification);

        const auto window = (int)moduleState.getProperty (ids::window, 1);

        if (window >= PitcherTap::hann && window <= PitcherTap::sine)
            windowBox.setSelectedId (window, juce::dontSendNotification);
        else
            windowBox.setSelectedId (0, juce::dontSendNotification);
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
