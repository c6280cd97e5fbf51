/*
 * Connects the product's own controls to their parameters and lays them out on the face the base
 * classes build. Two sets of controls share the window: panelSwitchValue holds which one shows,
 * the panel switch writes it, and panelSwitchButtonListener answers by swapping them in
 * setAdvancedPanelVisible. Changes of the channel layout arrive through guiStateListener and
 * re-evaluate the pan and ping-pong rules, while the sync button chooses between the time and the
 * note knob. Placement comes from design canvas coordinates or fractions of the window size, and
 * the images are scaled by the window's width against the design width.
 */
#include "ToneDialEditor.h"

#include "ToneDialValueTexts.h"
#include "imaging/ResampleImage.h"
#include "processor/ToneDialProcessor.h"
#include "resources/BinaryData.h"

namespace
{
    // Half a percent on top of the common image scale: at scale 0.5 the power button gets 0.5025.
    // Its bounds are not enlarged with it.
    constexpr double powerImageOverscale = 1.005;

    // The read-outs of every control here share one look.
    const juce::Colour readOutText { 0xFFC8C8C8 };       // TonedialColors text
    const juce::Colour readOutBackground { 0x00000000 }; // black at alpha 0
    // JUCE colours are ARGB, so the leading byte is the alpha: 0x4C is 76, and 76 / 255 is about
    // 0.3.
    const juce::Colour readOutOutline { 0x4C000000 };    // black at alpha 0.3
    constexpr float readOutFontScale = 0.75f;

    juce::Image embeddedImage (const void* data, int size)
    {
        // The cache hands out the already decoded image when the same data is asked for again, so
        // opening another editor need not decode it once more.
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Sets both states together, so that a control swapped out of view does not stay enabled
    // behind the other face.
    void showAndEnable (juce::Component& component, bool shouldShow)
    {
        component.setVisible (shouldShow);
        component.setEnabled (shouldShow);
    }

    void applyText (juce::Component& component, const hv::ComponentText& text)
    {
        component.setName (text.name);
        component.setDescription (text.description);
        component.setHelpText (text.helpText);
    }
} // namespace

//==============================================================================
ToneDialEditor::ValueListener::ValueListener (juce::Value& valueToFollow,
                                              std::function<void (const juce::var&)> functionToCall)
    : value (valueToFollow)
    , function (std::move (functionToCall))
{
    // Listeners belong to this particular juce::Value object, not to the data it shares with
    // others. The value must therefore outlive the listener; the editor declares panelSwitchValue
    // before panelSwitchButtonListener, so it is destroyed after it.
    value.addListener (this);
}

ToneDialEditor::ValueListener::~ValueListener()
{
    value.removeListener (this);
}

void ToneDialEditor::ValueListener::valueChanged (juce::Value&)
{
    // Calling an empty std::function would throw, hence the test. The content is read from the
    // followed value, so the argument is not needed.
    if (function)
        function (value.getValue());
}

//==============================================================================
ToneDialEditor::ToneDialEditor (ToneDialProcessor& p)
    : Base (p,
            productConfig(),
            std::make_unique<hv::FadeableBypassButton<hv::TonedialColors>>(),
            std::make_unique<hv::BypassLed>())
    , toneDialProduct (p)
    , fadeablePowerButton (dynamic_cast<hv::FadeableBypassButton<hv::TonedialColors>*> (powerButton.get()))
    , panValueLabel (readOutText, readOutBackground, readOutOutline, readOutFontScale)
    , delayPanelImage (juce::ImageFileFormat::loadFrom (BinaryData::delaypanel_jpg, BinaryData::delaypanel_jpgSize))
    , speedLampButton (embeddedImage (BinaryData::SpeedLampOn_png, BinaryData::SpeedLampOn_pngSize),
                       embeddedImage (BinaryData::SpeedLampOff_png, BinaryData::SpeedLampOff_pngSize))
    , delayLed (p.delayProcessor, p.delayOnParameter)
    , depthValueLabel (readOutText, readOutBackground, readOutOutline, readOutFontScale)
    , amountValueLabel (readOutText, readOutBackground, readOutOutline, readOutFontScale)
    , delayTimeValueLabel (readOutText, readOutBackground, readOutOutline, readOutFontScale)
    , delayNoteValueLabel (readOutText, readOutBackground, readOutOutline, readOutFontScale)
    , delayFeedbackValueLabel (readOutText, readOutBackground, readOutOutline, readOutFontScale)
    , delayLevelValueLabel (readOutText, readOutBackground, readOutOutline, readOutFontScale)
    , syncButton (embeddedImage (BinaryData::SyncOn_png, BinaryData::SyncOn_pngSize),
                  embeddedImage (BinaryData::SyncOff_png, BinaryData::SyncOff_pngSize))
    , pingPongButton (embeddedImage (BinaryData::PingPongOn_png, BinaryData::PingPongOn_pngSize),
                      embeddedImage (BinaryData::PingPongOff_png, BinaryData::PingPongOff_pngSize))
    , pingPongDisabledImage (embeddedImage (BinaryData::PingPongDisabled_jpg, BinaryData::PingPongDisabled_jpgSize))
    , advancedPanelComponents { &delayPanelImage, &speedLampButton, &delayLed,       &depthKnob,
                                &amountKnob,      &delayTimeKnob,   &delayNoteKnob,  &delayFeedbackKnob,
                                &delayLevelKnob,  &syncButton,      &pingPongButton, &pingPongDisabledImage }
    , panelSwitchButtonListener (panelSwitchValue, [this] (const juce::var& open) { setAdvancedPanelVisible (open); })
    , guiStateUpdateFunctions { { "channelConfig",
                                  [this] (const juce::var&)
                                  {
                                      // Both rules ask the processor for its channel
                                      // configuration, so both run again when it changes. They
                                      // touch components, which is why the listener is told to
                                      // deliver on the message thread.
                                      updatePanKnobVisibility();
                                      updatePingPongVisibility();
                                  } },
                                { "monoInputMode", [this] (const juce::var&) { updatePanKnobVisibility(); } } }
    , guiStateListener (p.guiState, &guiStateUpdateFunctions, GuiStateListener::Delivery::onMessageThread)
{
    // The bases ran their hooks before this class existed; now this class's power indicator answers.
    updateIndicatorsFromParameters();

    {
        // Looked up by name at run time, so the code also builds without this resource: the lookup
        // then returns null, referenceImage stays invalid, and the resampling and painting code
        // skips it.
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("ReferenceImage_jpg", size);
        if (data != nullptr && size > 0)
            referenceImage = juce::ImageCache::getFromMemory (data, size);
    }

    addAndMakeVisible (panelSwitchButton);
    // A newly added child lands on top of its siblings. Moving it behind the veil keeps the veil
    // able to cover it; the value read-outs added further down are not moved and stay in front.
    panelSwitchButton.toBehind (&backgroundVeil);
    // The button adopts panelSwitchValue's source, not the reverse, so it starts from the closed
    // state held there. From then on a click changes the shared value, and a change made in code
    // moves the button.
    panelSwitchButton.getToggleStateValue().referTo (panelSwitchValue);

    // onStateChange, not onClick: the attachment's update from a host change of "Delay-Sync" must
    // swap the knobs too. Hover and press changes call it as well; it only re-evaluates the rule.
    syncButton.onStateChange = [this] { updateDelayKnobVisibility (isAdvancedPanelOpen()); };

    // toBehind places a part directly beneath the veil and so above the parts placed before it.
    // The array therefore runs from back to front: delayPanelImage comes first, or it would cover
    // the controls. The parts are added hidden because the panel starts closed.
    for (auto* part : advancedPanelComponents)
    {
        addChildComponent (part->owner);
        part->owner->toBehind (&backgroundVeil);
    }

    addAndMakeVisible (panKnob);
    addChildComponent (panValueLabel);
    panKnob.toBehind (&backgroundVeil);
    panValueLabel.decimals = 1;
    panValueLabel.trimTrailingZero = false;
    panValueLabel.valueToText = ToneDialValueTexts::panText;
    addAndMakeVisible (panLabel);
    panLabel.setColour (juce::Label::textColourId, colours->rotaryOutline);
    panLabel.toBehind (&backgroundVeil);
    panKnob.valueLabel = &panValueLabel;

    // Applies both rules once for the starting state, without waiting for a guiState change to
    // arrive.
    updatePanKnobVisibility();
    updatePingPongVisibility();

    createSliderAttachment (depthAttachment, depthKnob, "depth");
    createSliderAttachment (amountAttachment, amountKnob, "amount");
    createSliderAttachment (panAttachment, panKnob, "pan");
    createSliderAttachment (delayTimeAttachment, delayTimeKnob, "Delay-Time");
    createSliderAttachment (delayNoteAttachment, delayNoteKnob, "Delay-Note");
    createSliderAttachment (delayFeedbackAttachment, delayFeedbackKnob, "Delay-Feedback");
    createSliderAttachment (delayLevelAttachment, delayLevelKnob, "Delay-Level");
    // "Delay-On" and "doubler_power" are each attached to two controls, a pedal switch on the main
    // face and a lamp in the panel, so both faces show the same state. switch1 and switch2 are
    // dereferenced here without a test: productConfig has to keep both switches.
    createButtonAttachment (delaySwitchAttachment, *switch2, "Delay-On");
    createButtonAttachment (delayLedAttachment, delayLed, "Delay-On");
    createButtonAttachment (vibrelSwitchAttachment, *switch1, "doubler_power");
    createButtonAttachment (vibrelLampAttachment, speedLampButton, "doubler_power");
    createButtonAttachment (pingPongAttachment, pingPongButton, "Delay-Ping-Pong");
    createButtonAttachment (syncAttachment, syncButton, "Delay-Sync");

    // The pan read-out is left out because it is set up above with one decimal; these show none.
    const std::pair<hv::MainKnob*, hv::HVSliderValueLabel*> knobReadOuts[] = {
        { &depthKnob, &depthValueLabel },
        { &amountKnob, &amountValueLabel },
        { &delayTimeKnob, &delayTimeValueLabel },
        { &delayNoteKnob, &delayNoteValueLabel },
        { &delayFeedbackKnob, &delayFeedbackValueLabel },
        { &delayLevelKnob, &delayLevelValueLabel },
    };
    for (auto [knob, readOut] : knobReadOuts)
    {
        addChildComponent (*readOut);
        knob->valueLabel = readOut;
        readOut->decimals = 0;
        readOut->trimTrailingZero = false;
    }
    delayTimeValueLabel.suffix = " ms";
    delayNoteValueLabel.valueToText = ToneDialValueTexts::delayNoteText;

    // Joins these parts to the base's list of images, which the loop below and rescaleImages walk.
    // An image component missing from the list would keep its old scale when the window changes
    // size.
    imageComponents.addArray ({ static_cast<hv::HVImageAssetComponent*> (&delayPanelImage),
                                static_cast<hv::HVImageAssetComponent*> (&panelSwitchButton),
                                static_cast<hv::HVImageAssetComponent*> (&pingPongButton),
                                static_cast<hv::HVImageAssetComponent*> (&syncButton),
                                static_cast<hv::HVImageAssetComponent*> (&pingPongDisabledImage) });
    // Hands over the list again now that it has grown.
    if (resamplingThread != nullptr)
        resamplingThread->setComponents (imageComponents);
    // The casts matter: an integer division would give 0 for a window narrower than the design. A
    // window half as wide gives 0.5.
    const auto scale = (double)getWidth() / (double)designWidth;
    for (auto* component : imageComponents)
    {
        component->setUseSourceImages (isHighDensityDisplay);
        component->setScale (scale);
    }
    // Set after the loop, so that the plain scale cannot replace the enlarged one should the list
    // hold the power button too.
    powerButton->setScale (scale * powerImageOverscale);
    setResampledImagesReady (false);

    // Virtual calls made in a base constructor do not reach this class's overrides. Names, layout
    // and focus order are therefore applied here, once the members they touch exist.
    setComponentNames();
    resized();
    setFocusOrder();
}

// Static because the result is an argument of the base constructor, evaluated before any member of
// this class exists.
ToneDialEditor::Base::Config ToneDialEditor::productConfig()
{
    ToneDialEditor::Base::Config config;
    config.hasBackgroundLed = false;
    config.hasPowerLed = false;
    config.lampsHaveOffImage = true;
    config.hasSwitch1 = true;
    config.hasSwitch2 = true;
    config.hasLamp1 = true;
    config.fadeWhenSwitchingOff = false;
    config.lampsClickable = true;
    config.cabCount = 1;
    return config;
}

ToneDialEditor::~ToneDialEditor()
{
    // The sync and ping-pong buttons are declared after the attachments and so go first: release
    // every attachment while all of its controls still exist.
    for (auto* attachment : { &delaySwitchAttachment,
                              &delayLedAttachment,
                              &vibrelSwitchAttachment,
                              &vibrelLampAttachment,
                              &pingPongAttachment,
                              &syncAttachment })
        attachment->reset();
    // A second loop because slider and button attachments are different types, and a braced list
    // needs a single pointer type.
    for (auto* attachment : { &depthAttachment,
                              &amountAttachment,
                              &panAttachment,
                              &delayTimeAttachment,
                              &delayNoteAttachment,
                              &delayFeedbackAttachment,
                              &delayLevelAttachment })
        attachment->reset();

    // Drops the knob's pointer to lookAndFeel: JUCE expects that no component still uses a
    // LookAndFeel when that is destroyed.
    panKnob.setLookAndFeel (nullptr);
    // Detach first, then clear: the listener was given a pointer to this map, and the functions in
    // it capture this editor.
    guiStateListener.detach();
    guiStateUpdateFunctions.clear();
}

//==============================================================================
bool ToneDialEditor::isAdvancedPanelOpen() const
{
    // Reads the shared value itself. juce::Value calls its listeners asynchronously, so just after
    // a click this already gives the new state while the controls are still to be swapped.
    return (bool)panelSwitchValue.getValue();
}

void ToneDialEditor::setAdvancedPanelVisible (const juce::var& openValue)
{
    const auto open = (bool)openValue;

    // The casts give the list one element type. The base may leave a lamp or switch unbuilt, so a
    // null entry is skipped.
    for (auto* mainFaceControl : { static_cast<juce::Component*> (&mainKnob),
                                   static_cast<juce::Component*> (powerButton.get()),
                                   static_cast<juce::Component*> (switch1.get()),
                                   static_cast<juce::Component*> (lamp1.get()),
                                   static_cast<juce::Component*> (switch2.get()),
                                   static_cast<juce::Component*> (lamp2.get()) })
        if (mainFaceControl != nullptr)
            showAndEnable (*mainFaceControl, !open);

    // Shows or hides the whole panel without regard to sync or channels. The two updates below
    // must follow, since opening the panel here shows both the time and the note knob, and both
    // ping-pong pictures.
    for (auto* part : advancedPanelComponents)
        showAndEnable (*part->owner, open);

    updateDelayKnobVisibility (open);
    updatePingPongVisibility();
}

void ToneDialEditor::hostWindowShownAgain()
{
    // Writing the value is enough: the listener swaps the controls and the button follows, as they
    // share it. If the panel is closed already the value does not change and nothing is called.
    panelSwitchValue = false;
}

void ToneDialEditor::updatePanKnobVisibility()
{
    // Configuration 2 is mono in, stereo out. Any other value hides the knob and its caption
    // together.
    const auto monoToStereo = toneDialProduct.getChannelConfig() == 2;
    showAndEnable (panKnob, monoToStereo);
    showAndEnable (panLabel, monoToStereo);
}

void ToneDialEditor::updatePingPongVisibility()
{
    const auto open = isAdvancedPanelOpen();
    const auto monoOutput = toneDialProduct.getChannelConfig() == 0;
    // Enabling depends on the channels alone, visibility also on the panel. With configuration 0
    // and the panel open the button is hidden and the picture shown; with the panel closed neither
    // shows.
    pingPongButton.setEnabled (!monoOutput);
    pingPongButton.setVisible (!monoOutput && open);
    pingPongDisabledImage.setVisible (monoOutput && open);
}

void ToneDialEditor::updateDelayKnobVisibility (bool panelOpen)
{
    // The parameter's own value: an attachment that calls this from the parameter's change
    // notification runs before the tree's raw value has caught up.
    auto* sync = parameters.getParameter ("Delay-Sync");
    // getValue is normalised from 0 to 1, so it is converted to the parameter's own range before
    // the comparison. A missing parameter counts as unsynced.
    const auto synced = sync != nullptr && sync->convertFrom0to1 (sync->getValue()) != 0.0f;
    // Both knobs occupy the same rectangle, so at most one may show. Synced with the panel open
    // gives the note knob; with the panel closed both conditions are false.
    showAndEnable (delayTimeKnob, !synced && panelOpen);
    showAndEnable (delayNoteKnob, synced && panelOpen);
}

//==============================================================================
void ToneDialEditor::setPowerIndicatorLevel (float level)
{
    // The pointer is null when the power button is not of the fadeable type, as the dynamic_cast
    // in the constructor then fails.
    if (fadeablePowerButton == nullptr)
        return;
    fadeablePowerButton->fadeAlpha = level;
    fadeablePowerButton->repaint();
}

// The line, 97 percent down the window, on which layoutLevelControls centres the pan caption; 970
// in a window 1000 high.
float ToneDialEditor::getMeterRowY()
{
    return 0.97f * (float)getHeight();
}

float ToneDialEditor::getInputColumnX()
{
    return 0.1f * (float)getWidth();
}

float ToneDialEditor::getOutputColumnX()
{
    return 0.33f * (float)getWidth();
}

void ToneDialEditor::layoutMainControls()
{
    // On a high density display the components use their source images, so there is nothing to
    // rescale before placing them.
    if (!isHighDensityDisplay)
        rescaleImages();

    struct Placement
    {
        hv::FloatPrecisionPositioner* control;
        float x, y, w, h;
    };
    // Left, top, width and height on the design canvas; canvasToEditor converts them to the
    // window's current size. The time and note knobs have equal entries on purpose, as they take
    // turns in one place: move them together.
    const Placement placements[] = {
        { powerButton.get(), 423, 904, 330, 438 }, { lamp1.get(), 1044, 944, 86, 86 },
        { lamp2.get(), 1424, 945, 86, 85 },        { switch1.get(), 896, 1005, 392, 423 },
        { switch2.get(), 1314, 1012, 403, 389 },   { &mainKnob, 1566, 740, 864, 834 },
        { &delayPanelImage, 246, 684, 2184, 874 }, { &speedLampButton, 332, 737, 60, 60 },
        { &delayLed, 949, 737, 60, 60 },           { &depthKnob, 511, 1150, 228, 228 },
        { &amountKnob, 504, 775, 239, 239 },       { &delayTimeKnob, 1140, 781, 240, 240 },
        { &delayNoteKnob, 1140, 781, 240, 240 },   { &delayFeedbackKnob, 1544, 781, 240, 240 },
        { &delayLevelKnob, 1974, 781, 240, 240 },  { &syncButton, 1019, 1068, 498, 486 },
        { &pingPongButton, 1875, 1084, 503, 462 }, { &pingPongDisabledImage, 1873, 1209, 421, 265 },
    };
    for (const auto& placement : placements)
    {
        if (placement.control == nullptr)
            continue;
        placement.control->setFloatBounds (canvasToEditor (placement.x, placement.y, placement.w, placement.h));
        // Label anchors of the other knobs are set in layoutLevelControls.
        if (placement.control == &mainKnob)
        {
            mainKnob.labelAnchorX = 0.53f;
            mainKnob.labelAnchorY = -0.07f;
        }
    }
}

void ToneDialEditor::layoutLevelControls()
{
    // The base goes first, so the placements below have the last word.
    Base::layoutLevelControls();

    const auto width = (float)getWidth(), height = (float)getHeight();

    // The height follows from the switch's width, not from the window's height, which keeps its
    // proportions: a window 1000 wide gives a switch 78 by about 23.1.
    const auto switchWidth = 0.078f * width;
    panelSwitchButton.setFloatBounds ({ 0.4869f * width, 0.356f * height, switchWidth, 0.2962963f * switchWidth });

    const auto panSize = 0.032f * width;
    panKnob.setFloatBounds ({ 0.556f * width, 0.947f * height, panSize, panSize });

    const auto captionHeight = 0.0285f * height;
    // The caption ends a quarter of its height before the pan knob, whose left edge is also at
    // 0.556 of the width. In a window 1000 high the caption is 28.5 high and 85.5 wide, starts
    // 92.6 left of the knob and ends 7.1 before it.
    setLabelBoundsAndFont (panLabel,
                           productFonts->regular,
                           0.556f * width - 3.0f * captionHeight - 0.25f * captionHeight,
                           getMeterRowY() - 0.5f * captionHeight,
                           3.0f * captionHeight,
                           captionHeight);

    // Read-outs are sized from the pan knob, also those of the larger knobs, so that they match.
    // For a window 1000 wide the pan knob is 32 and s is 27.2, giving labels about 47.9 by 27.2
    // with a gap of 5.4.
    const auto s = 0.85f * panSize;
    for (auto* readOut : { &panValueLabel,
                           &depthValueLabel,
                           &amountValueLabel,
                           &delayTimeValueLabel,
                           &delayNoteValueLabel,
                           &delayFeedbackValueLabel,
                           &delayLevelValueLabel })
    {
        readOut->labelWidth = 1.76f * s;
        readOut->labelHeight = s;
        readOut->gapAbove = 0.2f * s;
    }
    // Must come after the loop, which sets the common width. This is the read-out with the " ms"
    // suffix and gets 35 percent more room, about 64.6 in the same example.
    delayTimeValueLabel.labelWidth = 1.35f * 1.76f * s;

    panKnob.labelAnchorX = 0.53f;
    panKnob.labelAnchorY = -0.07f;
    for (auto* knob : { &amountKnob, &delayTimeKnob, &delayNoteKnob, &delayFeedbackKnob, &delayLevelKnob })
    {
        knob->labelAnchorX = 0.53f;
        knob->labelAnchorY = -0.07f;
    }
    // Below the knob: the panel has no room above it.
    depthKnob.labelAnchorX = 0.53f;
    // The more negative the anchor, the lower the label: -0.07 puts it above the other knobs,
    // -1.87 below this one.
    depthKnob.labelAnchorY = -1.87f;
}

//==============================================================================
void ToneDialEditor::resampleReferenceImage()
{
    if (!referenceImage.isValid())
        return;
    const auto scale = (double)getWidth() / (double)designWidth;
    // Scales from the untouched original, so repeated resizing does not add up losses. The casts
    // cut off fractions: 1001 pixels at scale 0.5 become 500.
    referenceImageRescaled = hv::resampleImage (referenceImage,
                                                (int)(referenceImage.getWidth() * scale),
                                                (int)(referenceImage.getHeight() * scale),
                                                "lanczos3",
                                                1.0f);
}

void ToneDialEditor::rescaleImages()
{
    const auto scale = (double)getWidth() / (double)designWidth;
    for (auto* component : imageComponents)
        if (component != nullptr)
            component->setScale (scale);
    // After the loop for the same reason as in the constructor.
    if (powerButton != nullptr)
        powerButton->setScale (scale * powerImageOverscale);
    setResampledImagesReady (false);
    resampleReferenceImage();
    repaint();
}

void ToneDialEditor::resized()
{
    hv::HalvaneEditorBase::resized();
    // The copy has to follow the new width, because paintOverChildren draws it pixel for pixel
    // without scaling.
    resampleReferenceImage();
}

void ToneDialEditor::paintOverChildren (juce::Graphics& g)
{
    // The overlay is off unless guiState says otherwise; a missing property counts as false.
    if (!(bool)processor.guiState.getProperty ("showReferenceImage", false))
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (isHighDensityDisplay)
    {
        // Stretched at paint time to fill the editor, without keeping the picture's proportions,
        // so the quality set above matters here.
        if (referenceImage.isValid())
            g.drawImage (referenceImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else if (referenceImageRescaled.isValid())
    {
        g.drawImageAt (referenceImageRescaled, 0, 0);
    }
}

//==============================================================================
void ToneDialEditor::setComponentNames()
{
    // The base names the controls it owns; the lines below add the product's own.
    Base::setComponentNames();

    const auto& names = *productComponentNames;
    applyText (panelSwitchButton, names.advancedPanel);
    applyText (panKnob, names.stereoPan);
    applyText (speedLampButton, names.vibrelEffect);
    applyText (delayLed, names.delayEffect);
    applyText (amountKnob, names.vibrelAmount);
    applyText (depthKnob, names.vibrelDepth);
    applyText (delayTimeKnob, names.delayTimeMs);
    applyText (delayNoteKnob, names.delayTimeNote);
    applyText (delayFeedbackKnob, names.delayFeedback);
    applyText (delayLevelKnob, names.delayLevel);
    applyText (syncButton, names.delaySync);
    applyText (pingPongButton, names.delayPingPong);
}

void ToneDialEditor::setFocusOrder()
{
    // Replaces the base's order. The recorder and metronome buttons only show in the standalone
    // application; the stop button stands in for the record button while a take runs, so it takes
    // the same place.
    const std::pair<juce::Component*, int> order[] = {
        { &mainKnob, 1 },
        { powerButton.get(), 2 },
        { switch1.get(), 3 },
        { switch2.get(), 4 },
        { &inputFader, 5 },
        { &outputFader, 6 },
        { &panKnob, 7 },
        { &startRecordingButton, 8 },
        { &stopRecordingButton, 8 },
        { &recordingFolderButton, 9 },
        { &metronomeButton, 10 },
        { &tunerButton, 11 },
        { &irComboBox, 12 },
        { &menuButton, 13 },
        { &speedLampButton, 14 },
        { &delayLed, 15 },
        { &amountKnob, 16 },
        { &depthKnob, 17 },
        { &delayTimeKnob, 18 },
        { &delayNoteKnob, 19 },
        { &delayFeedbackKnob, 20 },
        { &delayLevelKnob, 21 },
        { &syncButton, 22 },
        { &pingPongButton, 23 },
    };
    // JUCE visits lower numbers first and takes 0 as no explicit order, so the table starts at 1.
    // Null entries are controls the base did not build.
    for (auto [component, index] : order)
        if (component != nullptr)
            component->setExplicitFocusOrder (index);
}

int ToneDialEditor::getControlParameterIndex (juce::Component& component)
{
    // The base's answer wins; -1 means it knows no parameter for the component, and only then is
    // the product's table searched.
    const auto baseAnswer = Base::getControlParameterIndex (component);
    if (baseAnswer != -1)
        return baseAnswer;

    // Several components may answer for one parameter: both lamps share theirs with a pedal
    // switch, and the disabled ping-pong picture stands for the button it replaces. The
    // identifiers must match those given to the attachments.
    const std::pair<const juce::Component*, const char*> controls[] = {
        { &depthKnob, "depth" },
        { &amountKnob, "amount" },
        { &delayTimeKnob, "Delay-Time" },
        { &delayNoteKnob, "Delay-Note" },
        { &delayFeedbackKnob, "Delay-Feedback" },
        { &delayLevelKnob, "Delay-Level" },
        { &syncButton, "Delay-Sync" },
        { &pingPongButton, "Delay-Ping-Pong" },
        { &pingPongDisabledImage, "Delay-Ping-Pong" },
        { &panKnob, "pan" },
        { switch1.get(), "doubler_power" },
        { &speedLampButton, "doubler_power" },
        { switch2.get(), "Delay-On" },
        { &delayLed, "Delay-On" },
    };
    for (auto [control, parameterID] : controls)
    {
        if (control != nullptr && control == &component)
        {
            auto* parameter = parameters.getParameter (parameterID);
            // An identifier the tree does not know also ends in -1, like a component without a
            // parameter.
            return parameter != nullptr ? parameter->getParameterIndex() : -1;
        }
    }
    return -1;
}
