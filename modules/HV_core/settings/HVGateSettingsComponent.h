#pragma once

#include "GateHorizontalSlider.h"
#include "HVGateButtonTooltip.h"
#include "HVGateDotButton.h"
#include "HVGateLevelMeter.h"
#include "HVSettingsTickToggleButton.h"
#include "kit/FloatPrecisionComponent.h"
#include "kit/HVSliderValueLabel.h"
#include "kit/NimbraLabel.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"
#include "theme/HVFonts.h"
#include "theme/MetronomeColors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hv
{
    /** The gate window's body: the on/off switch of the noise gate and its threshold, a marker over the
        level bar of the signal after the gate, with a dot that resets the threshold to its default.
        The controls are bound to the parameters "Gate-Enable" and "Gate-Threshold"; while the gate is
        off the threshold row is greyed out. */
    class HVGateSettingsComponent : public FloatPrecisionComponent
    {
    public:
        /** Radio group of the two switch options. */
        static constexpr int switchRadioGroup = 122;

        explicit HVGateSettingsComponent (juce::AudioProcessorValueTreeState& parameters);
        ~HVGateSettingsComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Greys the threshold row out or brings it back after the switch's state. */
        void updateGateEnabledState();

        GateHorizontalSlider thresholdSlider;
        NimbraLabel title { "Gate settings", juce::Justification::centred };
        NimbraLabel gateLabel { "Gate:", juce::Justification::centredRight };
        NimbraLabel onLabel { "On", juce::Justification::centredLeft };
        NimbraLabel offLabel { "Off", juce::Justification::centredLeft };
        HVSettingsTickToggleButton onTick;
        HVSettingsTickToggleButton offTick;
        NimbraLabel thresholdLabel { "Gate threshold:", juce::Justification::centredRight };
        HVGateLevelMeter levelMeter { true };
        HVGateDotButton resetButton;
        HVGateButtonTooltip resetTooltip { "Reset gate" };
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enableAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> thresholdAttachment;
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();
        std::shared_ptr<MetronomeColors> metronomeColours = MetronomeColors::getInstance();
        HVSliderValueLabel valueLabel;
        juce::ParameterID gateEnableId { "Gate-Enable", 1 };
        juce::ParameterID gateThresholdId { "Gate-Threshold", 1 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVGateSettingsComponent)
    };
} // namespace hv
