#include "SimpleEQComponent.h"

#include "SimpleEQProcessor.h"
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
            double minimum, maximum, interval, centre, doubleClickValue;
        };

        constexpr double linear = 0.0; // no centre: the travel is not skewed

        const SliderSpec sliderSpecs[SimpleEQComponent::numSliders] = {
            { ids::lowCutFreq, "Low Cut Freq", 0.0, 500.0, 1.0, 150.0, 0.0 },
            { ids::lowCutQ, "Low Cut Q", 0.3, 3.0, 0.01, 1.0, 1.0 },
            { ids::lowShelfFreq, "Low Shelf Freq", 20.0, 1000.0, 1.0, 250.0, 200.0 },
            { ids::lowShelfGain, "Low Shelf Gain", -12.0, 12.0, 0.1, linear, 0.0 },
            { ids::lowShelfQ, "Low Shelf Q", 0.18, 5.65, 0.01, 1.0, 1.0 },
            { ids::lowMidPeakFreq, "Low Mid Peak Freq", 20.0, 20000.0, 1.0, 1000.0, 500.0 },
            { ids::lowMidPeakGain, "Low Mid Peak Gain", -12.0, 12.0, 0.1, linear, 0.0 },
            { ids::lowMidPeakQ, "Low Mid Peak Q", 0.025, 40.0, 0.01, 1.0, 1.0 },
            { ids::midMidPeakFreq, "Mid Mid Peak Freq", 20.0, 20000.0, 1.0, 1000.0, 1000.0 },
            { ids::midMidPeakGain, "Mid Mid Peak Gain", -12.0, 12.0, 0.1, linear, 0.0 },
            { ids::midMidPeakQ, "Mid Mid Peak Q", 0.025, 40.0, 0.01, 1.0, 1.0 },
            { ids::highMidPeakFreq, "High Mid Peak Freq", 20.0, 20000.0, 1.0, 1000.0, 4000.0 },
            { ids::highMidPeakGain, "High Mid Peak Gain", -12.0, 12.0, 0.1, linear, 0.0 },
            { ids::highMidPeakQ, "High Mid Peak Q", 0.025, 40.0, 0.01, 1.0, 1.0 },
            { ids::highShelfFreq, "High Shelf Freq", 1000.0, 22000.0, 1.0, 5000.0, 8000.0 },
            { ids::highShelfGain, "High Shelf Gain", -12.0, 12.0, 0.1, linear, 0.0 },
            { ids::highShelfQ, "High Shelf Q", 0.18, 5.65, 0.01, 1.0, 1.0 },
            { ids::highCutFreq, "High Cut Freq", 1000.0, 22000.0, 1.0, 10000.0, 22000.0 },
            { ids::highCutQ, "High Cut Q", 0.3, 3.0, 0.01, 1.0, 1.0 },
        };

        const juce::Identifier* const switchProperties[SimpleEQComponent::numBands] = {
            &ids::lowCutOn,      &ids::lowShelfOn,  &ids::lowMidPeakOn, &ids::midMidPeakOn,
            &ids::highMidPeakOn, &ids::highShelfOn, &ids::highCutOn,
        };

        // Per column, low cut to high cut; the cut bands have no gain.
        const juce::Identifier* const frequencyColumn[SimpleEQComponent::numBands] = {
            &ids::lowCutFreq,      &ids::lowShelfFreq,  &ids::lowMidPeakFreq, &ids::midMidPeakFreq,
            &ids::highMidPeakFreq, &ids::highShelfFreq, &ids::highCutFreq,
        };

        const juce::Identifier* const gainColumn[SimpleEQComponent::numBands] = {
            nullptr,
            &ids::lowShelfGain,
            &ids::lowMidPeakGain,
            &ids::midMidPeakGain,
            &ids::highMidPeakGain,
            &ids::highShelfGain,
            nullptr,
        };

        const juce::Identifier* const qColumn[SimpleEQComponent::numBands] = {
            &ids::lowCutQ,      &ids::lowShelfQ,  &ids::lowMidPeakQ, &ids::midMidPeakQ,
            &ids::highMidPeakQ, &ids::highShelfQ, &ids::highCutQ,
        };
    } // namespace

    SimpleEQComponent::SimpleEQComponent (SimpleEQProcessor& processorToEdit)

        : HalvaneProcessorModuleEditorBase (processorToEdit)
    {
        for (size_t i = 0; i < sliderRows.size(); ++i)
        {
            const auto& spec = sliderSpecs[i];
            auto& row = sliderRows[i];
            auto& s = row.slider;

            addAndMakeVisible (row.label);
            row.label.setText (spec.text, juce::dontSendNotification);
            addAndMakeVisible (s);
            s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);

            const auto skew = spec.centre == linear ? 1.0 : skewForCentre (spec.minimum, spec.maximum, spec.centre);
            s.setNormalisableRange (withWholeStepSnapping ({ spec.minimum, spec.maximum, spec.interval, skew }));
            s.setDoubleClickReturnValue (true, spec.doubleClickValue);
            s.setComponentID (spec.id.toString());
            row.label.attachToComponent (&s, false);
            row.label.setLookAndFeel (&lookAndFeel);
            s.setLookAndFeel (&lookAndFeel);

            const auto id = spec.id;
            s.onValueChange = [this, &s, id] { moduleState.setProperty (id, s.getValue(), nullptr); };
        }

        for (size_t i = 0; i < switchRows.size(); ++i)
        {
            auto& row = switchRows[i];
            auto& t = row.toggle;
            const auto id = *switchProperties[i];

            addAndMakeVisible (row.label);
            row.label.setText ("On", juce::dontSendNotification);
            row.label.setJustificationType (juce::Justification::left);
            row.label.attachToComponent (&t, true);
            addAndMakeVisible (t);
            t.setClickingTogglesState (true);
            t.setComponentID (id.toString());
            row.label.setLookAndFeel (&lookAndFeel);
            t.setLookAndFeel (&lookAndFeel);
            t.onClick = [this, &t, id] { moduleState.setProperty (id, t.getToggleState(), nullptr); };
        }

        for (int i = 0; i < moduleState.getNumProperties(); ++i)
            refreshControls (moduleState.getPropertyName (i));

        moduleState.addListener (this);
        setSize (1000, 550);
    }

    SimpleEQComponent::~SimpleEQComponent()
    {
        moduleState.removeListener (this);

        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    juce::Slider& SimpleEQComponent::slider (const juce::Identifier& property)
    {
        for (auto& row : sliderRows)
            if (row.slider.getComponentID() == property.toString())
                return row.slider;

        jassertfalse;
        return sliderRows.front().slider;
    }

    void SimpleEQComponent::refreshControls (const juce::Identifier& property)
    {
        const auto& value = moduleState.getProperty (property);

        for (auto& row : sliderRows)
            if (row.slider.getComponentID() == property.toString())
                row.slider.setValue ((double)value, juce::dontSendNotification);

        for (auto& row : switchRows)
            if (row.toggle.getComponentID() == property.toString())
                row.toggle.setToggleState ((bool)value, juce::dontSendNotification);
    }

    void SimpleEQComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree == moduleState)
            refreshControls (property);
    }

    void SimpleEQComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void SimpleEQComponent::resized()
    {
        const auto bounds = getLocalBounds();
        const auto col = bounds.getWidth() / 8;
        const auto margin = bounds.getWidth() / 16;
        const auto top = bounds.getY() + bounds.getHeight() / 9;
        const auto rowHeight = bounds.getHeight() / 3;

        for (int i = 0; i < numBands; ++i)
        {
            const auto cx = bounds.getX() + margin + i * col;

            if (gainColumn[i] != nullptr)
                slider (*gainColumn[i]).setBounds (cx, top, col - 10, col - 10);

            switchRows[(size_t)i].toggle.setBounds (
                bounds.getX() + col - 20 + i * col, top + rowHeight - 65, col - 20, 50);
            slider (*frequencyColumn[i]).setBounds (cx, top + rowHeight, col - 20, col - 20);
            slider (*qColumn[i]).setBounds (cx, top + 2 * rowHeight, col - 24, col - 24);
        }
    }
} // namespace hv
