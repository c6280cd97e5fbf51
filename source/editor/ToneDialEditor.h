#pragma once

#include "editor/ToneDialEditorBase.h"
#include "kit/DelayLed.h"
#include "kit/FadeableBypassButton.h"
#include "kit/FloatPrecisionImage.h"
#include "kit/HVSliderValueLabel.h"
#include "kit/MainKnob.h"
#include "kit/MonoturnImageToggleButton.h"
#include "kit/MonoturnLabel.h"
#include "kit/PanKnob.h"
#include "kit/PanelSwitchButton.h"
#include "kit/TonedialLookAndFeel.h"
#include "processor/GuiStateListener.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

class ToneDialProcessor;

/** The product's editor: the product line's face with the pan knob of the dry signal, and the
    advanced panel of delay and Vibrel controls that the panel switch swaps in for the main face.

    Everything else (gain knob, power switch, pedal switches and lamps, faders, meters, cabinet list,
    menus, popups, timer) comes from the bases and is only placed, named and ordered here. A new editor
    always starts with the panel closed: its state belongs to the editor, not to the processor.
*/
class ToneDialEditor : public ToneDialEditorBaseType
{
public:
    using Base = ToneDialEditorBaseType;

    /** The product's choice of the line's features: one cabinet, two pedal switches, clickable lamps. */
    static Base::Config productConfig();

    /** Calls a function with a value's new content whenever it changes; listens for as long as it
        lives. */
    class ValueListener : public juce::Value::Listener
    {
    public:
        ValueListener (juce::Value& valueToFollow, std::function<void (const juce::var&)> functionToCall);
        ~ValueListener() override;

        void valueChanged (juce::Value& changed) override;

    private:
        juce::Value& value;
        std::function<void (const juce::var&)> function;

        JUCE_DECLARE_NON_COPYABLE (ValueListener)
    };

    explicit ToneDialEditor (ToneDialProcessor& processor);
    ~ToneDialEditor() override;

    //==============================================================================
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex (juce::Component& component) override;

    void rescaleImages() override;
    void setComponentNames() override;
    void setFocusOrder() override;
    void layoutMainControls() override;
    void layoutLevelControls() override;
    float getMeterRowY() override;
    float getInputColumnX() override;
    float getOutputColumnX() override;
    void setPowerIndicatorLevel (float level) override;
    /** The advanced panel is closed whenever the window opens, also when the host kept the editor. */
    void hostWindowShownAgain() override;

    /** Shows the advanced panel and hides the main face's controls, or the other way round. */
    void setAdvancedPanelVisible (const juce::var& open);
    /** The pan knob and its caption show only when a mono input feeds a stereo output. */
    void updatePanKnobVisibility();
    /** Ping-pong needs a stereo output; with a mono one its disabled picture takes its place. */
    void updatePingPongVisibility();
    /** With the panel open, the time knob shows unsynced and the note knob synced. */
    void updateDelayKnobVisibility (bool panelOpen);

    /** Whether the advanced panel is open. */
    bool isAdvancedPanelOpen() const;

    //==============================================================================
    ToneDialProcessor& toneDialProduct;

    juce::Image referenceImage;
    juce::Image referenceImageRescaled;
    hv::FadeableBypassButton<hv::TonedialColors>* fadeablePowerButton = nullptr;
    hv::TonedialLookAndFeel lookAndFeel;
    hv::HVSliderValueLabel panValueLabel;
    hv::PanKnob panKnob { &lookAndFeel };
    hv::MonoturnLabel panLabel { "Input Pan", "PAN", juce::Justification::right };
    hv::PanelSwitchButton panelSwitchButton;
    hv::FloatPrecisionImage delayPanelImage;
    hv::MonoturnImageToggleButton<hv::TonedialColors> speedLampButton;
    hv::DelayLed delayLed;
    hv::MainKnob depthKnob { "dial4_0", 126 };
    hv::MainKnob amountKnob { "dial3_0", 126 };
    hv::MainKnob delayTimeKnob { "dial2_0", 126 };
    hv::MainKnob delayNoteKnob { "dial2_0", 126 };
    hv::MainKnob delayFeedbackKnob { "dial2_0", 126 };
    hv::MainKnob delayLevelKnob { "dial2_0", 126 };
    hv::HVSliderValueLabel depthValueLabel;
    hv::HVSliderValueLabel amountValueLabel;
    hv::HVSliderValueLabel delayTimeValueLabel;
    hv::HVSliderValueLabel delayNoteValueLabel;
    hv::HVSliderValueLabel delayFeedbackValueLabel;
    hv::HVSliderValueLabel delayLevelValueLabel;

    std::unique_ptr<SliderAttachment> depthAttachment, amountAttachment, panAttachment, delayTimeAttachment,
        delayNoteAttachment, delayFeedbackAttachment, delayLevelAttachment;
    std::unique_ptr<ButtonAttachment> delaySwitchAttachment, delayLedAttachment, vibrelSwitchAttachment,
        vibrelLampAttachment, pingPongAttachment, syncAttachment;

    hv::MonoturnImageToggleButton<hv::TonedialColors> syncButton;
    hv::MonoturnImageToggleButton<hv::TonedialColors> pingPongButton;
    hv::FloatPrecisionImage pingPongDisabledImage;

    /** The panel's parts, in the order they are added. */
    std::array<hv::FloatPrecisionPositioner*, 12> advancedPanelComponents;

    juce::var panelSwitchState { false };
    juce::Value panelSwitchValue { panelSwitchState };
    ValueListener panelSwitchButtonListener;

    GuiStateListener::UpdateFunctions guiStateUpdateFunctions;
    GuiStateListener guiStateListener;

private:
    void resampleReferenceImage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneDialEditor)
};
