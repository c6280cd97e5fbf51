#include "SimpleEQComponent.h"

#include "SimpleEQProcessor.h"

namespace hv
{
    namespace
    {
        juce::NormalisableRange<double> skewedRange (double start, double end, double midPoint)
        {
            juce::NormalisableRange<double> range (start, end);
            range.setSkewForCentre (midPoint);
            return range;
        }
    } // namespace

    SimpleEQComponent::SimpleEQComponent (SimpleEQProcessor& processorToEdit)
        : juce::AudioProcessorEditor (processorToEdit)
        , state (processorToEdit.moduleState)
    {
        columns.resize ((size_t)SimpleEQProcessor::numBands);

        for (int i = 0; i < SimpleEQProcessor::numBands; ++i)
        {
            const auto& p = SimpleEQProcessor::getBandProperties (i);
            auto& column = columns[(size_t)i];

            column.title = std::make_unique<juce::Label> (juce::String(), p.name);
            column.title->setJustificationType (juce::Justification::centred);
            addAndMakeVisible (*column.title);

            // Continuous ranges: an interval would snap, and the panel would show a rounded value.
            addSlider (column, 0, p.frequency, "Freq", skewedRange (10.0, 24000.0, 1000.0), " Hz");

            if (p.gain != nullptr)
                addSlider (column, 1, *p.gain, "Gain", { -24.0, 24.0 }, " dB");

            addSlider (column, 2, p.q, "Q", skewedRange (0.1, 10.0, 1.0), {});

            column.onProperty = p.on;
            column.onButton = std::make_unique<juce::ToggleButton> ("On");
            column.onButton->setComponentID (p.on.toString());
            column.onButton->onClick = [this, &column]
            { state.setProperty (column.onProperty, column.onButton->getToggleState(), nullptr); };
            addAndMakeVisible (*column.onButton);
        }

        for (int i = 0; i < state.getNumProperties(); ++i)
            refreshControls (state.getPropertyName (i));

        state.addListener (this);
        setSize (columnWidth * SimpleEQProcessor::numBands, headerHeight + 3 * rowHeight + toggleHeight);
    }

    SimpleEQComponent::~SimpleEQComponent()
    {
        state.removeListener (this);
    }

    void SimpleEQComponent::addSlider (Column& column,
                                       int row,
                                       const juce::Identifier& property,
                                       const juce::String& name,
                                       juce::NormalisableRange<double> range,
                                       const juce::String& suffix)
    {
        SliderBinding binding { property,
                                row,
                                std::make_unique<juce::Label> (juce::String(), name),
                                std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                                juce::Slider::TextBoxBelow) };

        binding.label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*binding.label);

        auto& slider = *binding.slider;
        slider.setComponentID (property.toString());
        slider.setNormalisableRange (range);
        slider.setNumDecimalPlacesToDisplay (2);
        slider.setTextValueSuffix (suffix);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
        slider.onValueChange = [this, &slider, property] { state.setProperty (property, slider.getValue(), nullptr); };
        addAndMakeVisible (slider);

        column.sliders.push_back (std::move (binding));
    }

    void SimpleEQComponent::refreshControls (const juce::Identifier& property)
    {
        const auto& value = state.getProperty (property);

        for (auto& column : columns)
        {
            for (auto& binding : column.sliders)
                if (binding.property == property)
                    binding.slider->setValue ((double)value, juce::dontSendNotification);

            if (column.onProperty == property)
                column.onButton->setToggleState ((bool)value, juce::dontSendNotification);
        }
    }

    void SimpleEQComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree == state)
            refreshControls (property);
    }

    void SimpleEQComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void SimpleEQComponent::resized()
    {
        // Rows line up across the bands: frequency, gain (empty for the cut bands), Q, switch.
        for (size_t i = 0; i < columns.size(); ++i)
        {
            auto& column = columns[i];
            const auto x = (int)i * columnWidth;

            column.title->setBounds (x, 0, columnWidth, headerHeight);

            for (auto& binding : column.sliders)
            {
                auto cell = juce::Rectangle<int> (x, headerHeight + binding.row * rowHeight, columnWidth, rowHeight);
                binding.label->setBounds (cell.removeFromTop (16));
                binding.slider->setBounds (cell);
            }

            column.onButton->setBounds (
                juce::Rectangle<int> (x, headerHeight + 3 * rowHeight, columnWidth, toggleHeight).reduced (20, 2));
        }
    }
} // namespace hv
