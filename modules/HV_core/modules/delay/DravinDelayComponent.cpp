/*
 * Builds six labelled rotary sliders, ties them to parameters of the module's tree and lays them
 * out in three bands. An index from 0 to 5 links the table of texts and IDs, the rows and the
 * positions in resized(), so a change of order has to be made in all of them. Value changes travel
 * through the attachments, with no code here.
 */
#include "DravinDelayComponent.h"

#include "DravinDelayProcessor.h"
#include "identifiers/Identifiers.h"

namespace hv
{
    namespace
    {
        struct RowInfo
        {
            const char* text;
            const juce::ParameterID* parameterId;
        };

        const RowInfo rowInfo[] = { { "Cutoff", &ids::delayCutoff },
                                    { "Static Filter", &ids::delayStaticCutoff },
                                    { "High Pass", &ids::delayHighPass },
                                    { "Width", &ids::delayWidth },
                                    { "Ping Pong Offset", &ids::delayPingPongOffset },
                                    { "Ping Pong Right Offset", &ids::delayPingPongRightOffset } };
    } // namespace

    DravinDelayComponent::DravinDelayComponent (DravinDelayProcessor& moduleToShow,
                                                juce::AudioProcessorValueTreeState* hostTree,
                                                juce::AudioProcessorValueTreeState* moduleTree)
        : HalvaneProcessorModuleEditorBase (moduleToShow)
        , hostParameters (hostTree)
        , moduleParameters (moduleTree)
    {
        juce::ignoreUnused (hostParameters);

        // A null tree or an unknown ID leaves the slider without an attachment; it is still shown
        // but moves no parameter.
        for (size_t i = 0; i < rows.size(); ++i)
            if (auto* parameter = moduleParameters != nullptr
                                      ? moduleParameters->getParameter (rowInfo[i].parameterId->getParamID())
                                      : nullptr)
                rows[i].attachment =
                    std::make_unique<juce::SliderParameterAttachment> (*parameter, rows[i].slider, nullptr);

        for (size_t i = 0; i < rows.size(); ++i)
        {
            auto& row = rows[i];
            addAndMakeVisible (row.label);
            row.label.setText (rowInfo[i].text, juce::dontSendNotification);
            row.label.setJustificationType (juce::Justification::centred);
            // Passing false puts the label above the slider and lets it follow, so resized()
            // positions sliders only.
            row.label.attachToComponent (&row.slider, false);
            addAndMakeVisible (row.slider);
            row.slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            row.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
            row.slider.setLookAndFeel (&lookAndFeel);
        }

        setSize (450, 450);
    }

    DravinDelayComponent::~DravinDelayComponent()
    {
        // lookAndFeel is declared after rows and so is destroyed before them; the sliders have to
        // let go of it first.
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);
    }

    void DravinDelayComponent::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff000000));
    }

    void DravinDelayComponent::resized()
    {
        auto area = getLocalBounds();
        area.removeFromTop (20);
        // At 450 x 450 the strip leaves 430, so two bands are 143 high and the last takes the
        // remaining 144.
        const auto rowHeight = area.getHeight() / 3;

        auto top = area.removeFromTop (rowHeight);
        const auto colWidth = top.getWidth() / 3;
        for (auto index : { 2, 0, 1 }) // High Pass, Cutoff, Static Filter
            rows[(size_t)index].slider.setBounds (top.removeFromLeft (colWidth).withSizeKeepingCentre (120, 120));

        auto middle = area.removeFromTop (rowHeight);
        // The width is halved before the cut is made, so both halves are 225 wide.
        rows[4].slider.setBounds (middle.removeFromLeft (middle.getWidth() / 2).withSizeKeepingCentre (110, 110));
        rows[5].slider.setBounds (middle.withSizeKeepingCentre (110, 110));

        rows[3].slider.setBounds (area.withSizeKeepingCentre (100, 100));
    }
} // namespace hv
