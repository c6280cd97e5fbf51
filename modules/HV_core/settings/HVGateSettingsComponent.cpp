/*
 * Builds, binds and lays out the noise gate's controls. Parameter attachments carry values between
 * the host and the On tick and threshold slider; the Off tick has no attachment and follows
 * through the radio group and the On tick's callback. That callback also passes the switch's state
 * to updateGateEnabledState(), which adjusts the threshold row. Layout works in shares of the
 * component's own size, except for the title, which is measured by the parent's height.
 */
#include "HVGateSettingsComponent.h"

namespace hv
{
    namespace
    {
        void applyText (juce::Component& c, const ComponentText& t)
        {
            c.setName (t.name);
            c.setDescription (t.description);
            c.setHelpText (t.helpText);
        }

        // The controls' column starts here, as a share of the width.
        constexpr float controlColumn = 0.38f;
        constexpr float labelColumn = 0.355f;
        constexpr float meterWidth = 0.55f;
        constexpr float sliderShareOfMeter = 0.92f;
    } // namespace

    HVGateSettingsComponent::HVGateSettingsComponent (juce::AudioProcessorValueTreeState& parameters)
        : valueLabel (HVColors::getInstance()->text,
                      juce::Colours::black.withAlpha (0.0f),
                      juce::Colours::black.withAlpha (0.3f),
                      0.75f)
    {
        applyText (onTick, componentNames->gateOn);
        applyText (offTick, componentNames->gateOff);
        applyText (thresholdSlider, componentNames->gateThreshold);
        applyText (resetButton, componentNames->gateReset);

        for (auto* c :
             std::initializer_list<juce::Component*> { &title, &gateLabel, &onLabel, &offLabel, &onTick, &offTick })
            addAndMakeVisible (c);

        // The raw value read further down is dereferenced, so the switch is wired up only when its
        // parameter exists.
        if (parameters.getParameter (gateEnableId.getParamID()) != nullptr)
        {
            enableAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                parameters, gateEnableId.getParamID(), onTick);
            onTick.setRadioGroupId (switchRadioGroup);
            offTick.setRadioGroupId (switchRadioGroup);

            // The host may switch the gate off: the pair then shows "Off".
            onTick.onStateChange = [this]
            {
                // This runs on changes in both directions. A radio group clears the other buttons
                // when one turns on, but turns none on when one goes off, hence the explicit step
                // for the Off tick.
                updateGateEnabledState();
                if (!onTick.getToggleState())
                    offTick.setToggleState (true, juce::dontSendNotification);
            };

            // The Off tick has no attachment, so its first state has to be read from the
            // parameter. Nothing is notified, as this only mirrors the value.
            if (*parameters.getRawParameterValue (gateEnableId.getParamID()) > 0.5f)
                onTick.setToggleState (true, juce::dontSendNotification);
            else
                offTick.setToggleState (true, juce::dontSendNotification);
        }

        addAndMakeVisible (thresholdLabel);
        levelMeter.drawOverlay = true;
        addAndMakeVisible (levelMeter);
        // Added after the meter, so the marker is drawn in front of the bar it overlaps.
        addAndMakeVisible (thresholdSlider);
        thresholdAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, gateThresholdId.getParamID(), thresholdSlider);

        // Added hidden, unlike the other controls; the slider gets a pointer to it below.
        addChildComponent (valueLabel);
        valueLabel.decimals = 0;
        valueLabel.trimTrailingZero = false;
        thresholdSlider.valueLabel = &valueLabel;

        addAndMakeVisible (resetButton);
        addChildComponent (resetTooltip);
        resetButton.tooltip = &resetTooltip;
        // The slider attachment sets the double-click value to the parameter's default. The
        // notification is needed for the attachment to pass the reset on to the parameter.
        resetButton.onClick = [this]
        { thresholdSlider.setValue (thresholdSlider.getDoubleClickReturnValue(), juce::sendNotificationAsync); };
    }

    // The attachments go before the slider and the ticks they bind.
    HVGateSettingsComponent::~HVGateSettingsComponent()
    {
        // The label is declared after the slider and so destroyed before it; the slider must not
        // keep a pointer to it.
        thresholdSlider.valueLabel = nullptr;
        thresholdAttachment.reset();
        enableAttachment.reset();
    }

    void HVGateSettingsComponent::updateGateEnabledState()
    {
        const auto on = onTick.getToggleState();
        thresholdLabel.setColour (juce::Label::textColourId, on ? colours->text : colours->grey64);
        thresholdSlider.setEnabled (on);
        levelMeter.enabled = on;
        levelMeter.repaint();
    }

    void HVGateSettingsComponent::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        const auto inset = 0.01f * r.getHeight();
        const auto panel = r.reduced (inset);
        const auto corner = (r.getHeight() - 2.0f * inset) * 0.015f;

        g.setColour (colours->panelBackground);
        g.fillRoundedRectangle (panel, corner);

        const auto thickness = juce::jmin (0.01f * r.getHeight(), 1.0f);
        // A stroke is centred on its path, so moving the path in by half the thickness keeps the
        // outline within the panel. At a height of 200 the thickness is min(2, 1) = 1 and the
        // shift 0.5.
        const auto outline = panel.reduced (thickness / 2.0f);
        g.setColour (metronomeColours->popupOutline);
        g.drawRoundedRectangle (outline.withWidth (juce::jmax (0.0f, outline.getWidth()))
                                    .withHeight (juce::jmax (0.0f, outline.getHeight())),
                                corner,
                                thickness);
    }

    void HVGateSettingsComponent::resized()
    {
        const auto r = floatLocalBounds;
        const auto w = r.getWidth();
        const auto h = r.getHeight();
        const auto ox = r.getX();
        const auto oy = r.getY();
        // Without a parent the title falls back to this component's own height.
        const auto parentHeight = getParentComponent() != nullptr ? (float)getParentHeight() : h;
        const auto x0 = ox + controlColumn * w;
        const auto tick = 0.09f * h;
        const auto rowHeight = 0.1f * h;
        const auto optionWidth = 0.35f * h;

        const auto titleHeight = 1.8f * 0.06f * parentHeight;
        title.placeCentred (fonts->regular, ox + w / 2.0f, oy + 1.2f * 0.06f * parentHeight, w / 2.0f, titleHeight);

        // Takes the left edge and turns it into the centre that placeCentred expects.
        const auto place = [&] (NimbraLabel& label, float x, float centreY, float width)
        { label.placeCentred (fonts->regular, x + width / 2.0f, centreY, width, rowHeight); };

        const auto switchY = oy + 0.4f * h;
        place (gateLabel, ox, switchY, labelColumn * w);
        onTick.setFloatBounds ({ x0, switchY - tick / 2.0f, tick, tick });
        // The switch row runs left to right, each x building on the one before. At 1000 by 280
        // with the origin at 0, the On tick starts at 380, its label at 415.2, the Off tick at
        // 533.2 and its label at 568.4.
        const auto onLabelX = x0 + tick + 0.01f * w;
        place (onLabel, onLabelX, switchY, optionWidth);
        const auto offTickX = onLabelX + optionWidth + 0.02f * w;
        offTick.setFloatBounds ({ offTickX, switchY - tick / 2.0f, tick, tick });
        place (offLabel, offTickX + tick + 0.01f * w, switchY, optionWidth);

        const auto thresholdY = oy + 0.7f * h;
        place (thresholdLabel, ox, thresholdY, labelColumn * w);
        const auto meterHeight = 0.024f * h;
        levelMeter.setFloatBounds ({ x0, thresholdY - meterHeight / 2.0f, meterWidth * w, meterHeight });

        // The marker's tip points down at the bar.
        const auto sliderHeight = 0.125f * h;
        // The top is 0.1125 h above the bar's centre line and the height 0.125 h, so the slider
        // ends 0.0125 h below that line, just past the bar's lower edge at 0.012 h.
        thresholdSlider.setFloatBounds (
            { x0, thresholdY - 0.05f * h - 0.0625f * h, sliderShareOfMeter * meterWidth * w, sliderHeight });

        // The value label and the reset hint are both sized from this. At a height of 280 the
        // slider is 35 high and this is 26.25, giving a value label of 52.5 by 26.25.
        const auto bubble = 0.75f * sliderHeight;
        valueLabel.labelWidth = 2.0f * bubble;
        valueLabel.labelHeight = bubble;
        valueLabel.gapAbove = 0.1f * bubble;

        const auto dot = 0.05f * h;
        // 0.253 is half the slider's width share, 0.92 * 0.55 = 0.506, which puts the dot under
        // the slider's middle. Change these shares together.
        const auto dotCentreX = x0 + 0.253f * w;
        const auto dotCentreY = oy + 0.775f * h;
        resetButton.setFloatBounds ({ dotCentreX - dot / 2.0f, dotCentreY - dot / 2.0f, dot, dot });

        const auto tipWidth = 5.15f * bubble;
        // Measured from the dot's centre, so 1.1 dots leaves a gap of 0.6 dot between the hint and
        // the dot's left edge.
        const auto tipRight = dotCentreX - 1.1f * dot;
        resetTooltip.setFloatBounds ({ tipRight - tipWidth, dotCentreY - bubble / 2.0f, tipWidth, bubble });
    }
} // namespace hv
