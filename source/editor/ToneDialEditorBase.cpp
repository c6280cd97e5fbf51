/*
 * Builds and runs a plug-in editor whose optional switches, lamps and LEDs are chosen by a Config
 * and whose texts and colours come from template arguments. Construction has a fixed order:
 * optional parts, then initEditor(), size and layout, and last the meter reactions and the list of
 * scaled images. From then on a 30 Hz timer steps the fades and polls the display, guiState
 * changes arrive in valueTreePropertyChanged(), and the lambdas from setLambdas() answer clicks.
 * Geometry goes through layoutEditorContents(), which relies on flags that updateSecondMeters()
 * must have set before it.
 */
#include "ToneDialEditorBase.h"

#include "identifiers/CoreIdentifiers.h"
#include "identifiers/ProductIdentifiers.h"
#include "kit/HVPopupLabelKnob.h"
#include "kit/KeyboardFocusRequest.h"
#include "kit/PopupLabelSlider.h"
#include "platform/HostEnvironment.h"
#include "settings/LevelMeterFeed.h"
#include "settings/SettingsManager.h"

namespace
{
    constexpr float editorAspect = 0.713f; // height over width
    constexpr int minimumWidth = 500;
    constexpr int maximumWidth = 5000;
    // Applied on top of the common image scale. Code that sets the scale of the whole image list
    // also overwrites the power button's, so this factor has to be applied again after such a
    // loop.
    constexpr double powerButtonScaleFactor = 1.005;
    constexpr float veilAlpha = 0.85f;
    // Converts a fade step into an LED level: step 8 gives 8 * 0.03125 = 0.25.
    constexpr float powerFadeIncrement = 0.03125f; // 1 / 32

    // The visibility test makes a repeated call harmless and keeps the close callback from running
    // for a window that was not open. The window is hidden first, so a callback that looks at its
    // visibility already sees it closed.
    void hideAndNotify (hv::HVPopupWindow& window)
    {
        if (!window.isVisible())
            return;

        window.setVisible (false);
        window.onWindowClose();
    }

    /** Runs one meter update through the shared feed; returns whether the meter should repaint. */
    template <typename Meter>
    bool feedMeter (Meter& meter, float peak)
    {
        // The shared feed works on its own state type, so the meter's fields are copied in and, if
        // the feed reports a change, copied back. When it returns false the meter keeps its old
        // values, whatever happened to the copy.
        hv::LevelMeterState state;
        state.enabled = meter.active;
        state.level = meter.level;
        state.clip = meter.clipping;
        state.clipHoldCounter = meter.clipHoldCount;

        if (!hv::feedLevelMeter (state, peak))
            return false;

        meter.level = state.level;
        meter.clipping = state.clip;
        meter.clipHoldCount = state.clipHoldCounter;
        return true;
    }
} // namespace

//==============================================================================
template <typename Names, typename Colors>
ToneDialEditorBase<Names, Colors>::ToneDialEditorBase (ToneDialProcessorBase& p,
                                                       Config configToUse,
                                                       std::unique_ptr<PowerButton> power,
                                                       std::unique_ptr<hv::BypassLed> led)
    : hv::HalvaneEditorBase (p, p.parameters, true, true)
    , toneDialProcessor (p)
    , cabIrDropDownMenu (configToUse.cabCount == 2)
    , powerButton (std::move (power))
    , powerLed (std::move (led))
    , config (configToUse)
    , guiStateUpdateFunctions { { hv::ids::showReferenceImage,
                                  [this] (const juce::var& value)
                                  {
                                      // New scales are set only when the image is switched on and
                                      // the images are not drawn from their sources; the repaint
                                      // is needed in both directions.
                                      if (!isHighDensityDisplay && (bool)value)
                                          rescaleImages();
                                      repaint();
                                  } } }
    , productGuiStateListener (p.guiState, &guiStateUpdateFunctions, GuiStateListener::Delivery::onMessageThread)
{
    // The power button is required: createParameterAttachments() and layoutMainControls() use it
    // without a null test. The LED may be null, and code that uses it tests for that.
    jassert (powerButton != nullptr);
    juce::Logger::writeToLog ("ToneDialEditorBase constructor");

    // A width outside the limits (an old or foreign project) would give an unusable window.
    auto width = juce::jlimit (minimumWidth, maximumWidth, toneDialProcessor.uiWidth.load());
    const auto& environment = hv::HostEnvironment::current();
    if (environment.displayFor)
    {
        if (const auto display = environment.displayFor ({}))
        {
            // The window may take up to 90 percent of the usable screen height. With 1000 px the
            // limit is 900: a stored width of 1500 would need 1069 px of height, so it drops to
            // 900 / 0.713 = 1262.
            const auto limit = 0.9f * (float)display->userArea.getHeight();
            if ((float)width * editorAspect > limit)
                width = (int)(limit / editorAspect);
        }
    }

    aboutWindow.productLabel.setText ("Tonedial - Vesper Vovi", juce::dontSendNotification);
    formatManager.registerBasicFormats();

    addAndMakeVisible (backgroundImage);
    backgroundImage.toBack();

    // Parts the configuration does not ask for stay null, which is why later code tests the
    // pointers before using them.
    if (config.hasSwitch1)
        switch1 = std::make_unique<hv::SilverSwitchButton<Colors>> ("Switch1_Up", "Switch1_Down");
    if (config.hasLamp1)
        lamp1 = std::make_unique<hv::PedalLampIndicator> (
            config.lampsHaveOffImage, config.lampsClickable, "PedalLampOn", "PedalLampOff");
    if (config.hasSwitch2)
    {
        // The second lamp has no flag of its own: it comes with the second switch, so code for
        // lamp2 tests hasSwitch2.
        switch2 = std::make_unique<hv::SilverSwitchButton<Colors>> ("Switch2_Up", "Switch2_Down");
        lamp2 = std::make_unique<hv::PedalLampIndicator> (
            config.lampsHaveOffImage, config.lampsClickable, "Pedal2LampOn", "Pedal2LampOff");
    }

    if (&juce::LookAndFeel::getDefaultLookAndFeel() != static_cast<juce::LookAndFeel*> (&baseLookAndFeel.get()))
    {
        // Done only when the shared look is not yet the default, so opening another editor does
        // not empty the typeface cache again.
        juce::LookAndFeel::setDefaultLookAndFeel (&baseLookAndFeel.get());
        // Typefaces fetched before, through the framework's look, would go on drawing boxes.
        juce::Typeface::clearTypefaceCache();
    }
    backgroundVeil.alpha = veilAlpha;
    backgroundVeil.repaint();
    faceSurroundColour = colours->background;

    initEditor();
    // Runs after initEditor() and puts the lamps straight into their final state, so opening the
    // editor plays no fade.
    updateIndicatorsFromParameters();

    aspectRatio = editorAspect;
    setResizable (true, true);
    // Hosts derive the width from the height at the lower limit: 357 px is the least height whose
    // width at the aspect rounds to 500 or more (356 would give 499).
    setResizeLimits (minimumWidth, 357, maximumWidth, 3565);
    // The corner and hosts that ask first get a size near the aspect; resized() fixes the last pixel.
    if (auto* sizeRule = getConstrainer())
        sizeRule->setFixedAspectRatio (1.0 / (double)editorAspect);
    // JUCE calls resized() from inside setSize() when the size changes, so whatever resized()
    // touches must exist by now.
    setSize (width, (int)((float)width * editorAspect));
    checkDisplayScale();

    // The processor can outlive this editor. The SafePointer becomes null once the editor is
    // deleted, so a late call does nothing instead of using a dangling pointer.
    toneDialProcessor.onSetStateUpdate = [editor = juce::Component::SafePointer<ToneDialEditorBase> (this)]
    {
        if (auto* e = editor.getComponent())
        {
            e->updateIrButtonIcon();
            e->updateCustomIrFolderList();
            e->populateIrMenu();
        }
    };

    updateIrButtonIcon();
    // One tick is about 33 ms; the fade steps and the fade delay are counted in these ticks.
    startTimerHz (30);
    updateCustomIrFolderList();

    // The combo box and its look get functions rather than numbers, so they read the current
    // editor size and cabinet count at each use and need no update after a resize.
    irComboBox.getReferenceWidth = [this] { return getWidth(); };
    irComboBox.getCabCount = [this] { return config.cabCount; };
    irComboBox.setLookAndFeel (&micSelectorLookAndFeel);
    micSelectorLookAndFeel.areaHeight = [this] { return getHeight(); };
    micSelectorLookAndFeel.areaWidth = [this] { return getWidth(); };
    micSelectorLookAndFeel.brightItems = [this] { return cabIrDropDownMenu.loadIrButton.getToggleState(); };

    // Must come before the layout, which picks the one-meter or two-meter positions from the flags
    // set here.
    updateSecondMeters();

    layoutEditorContents();
    populateIrMenu();

    // An empty stored path would mark a custom choice that has no file behind it.
    if (toneDialProcessor.cabIrValue.load() == 2 && toneDialProcessor.getCustomIrPath().isNotEmpty())
        loadExternalIr (toneDialProcessor.getCustomIrPath(), false);

    hv::WebsiteNewsManager::checkWebsiteNewsAsync (websiteNewsManager);

    // The meter and channel reactions join the table only now that the editor is laid out. The
    // listener runs them on the message thread: a bus-layout change on a host thread posts them.
    for (const auto& property : { hv::ids::inputPeakL,
                                  hv::ids::inputPeakR,
                                  hv::ids::outputPeakL,
                                  hv::ids::outputPeakR,
                                  hv::ids::postGatePeakL,
                                  hv::ids::monoInputMode,
                                  hv::ids::numInputChannels,
                                  hv::ids::numOutputChannels })
        guiStateUpdateFunctions[property] = [this, property] (const juce::var&)
        { valueTreePropertyChanged (toneDialProcessor.guiState, property); };
    // Lets componentMovedOrResized() close an open cabinet list when the editor changes size.
    addComponentListener (this);

    // The list holds plain pointers to parts that this editor owns. It must be complete before the
    // resampling thread is built from it, and optional parts are added only when they exist, so
    // the loop below needs no null test.
    imageComponents.add (powerButton.get());
    imageComponents.add (&backgroundImage);
    if (config.hasSwitch1)
        imageComponents.add (switch1.get());
    if (config.hasBackgroundLed)
        imageComponents.add (&backgroundLed);
    if (config.hasSwitch2)
        imageComponents.add (switch2.get());
    if (config.hasPowerLed && powerLed != nullptr)
        imageComponents.add (powerLed.get());

    resamplingThread = std::make_unique<hv::ResamplingThread> ("Main Resampling Thread", imageComponents);

    const auto scale = (double)getWidth() / (double)designWidth;
    for (auto* component : imageComponents)
    {
        component->setUseSourceImages (isHighDensityDisplay);
        component->setScale (scale);
    }
    // Has to follow the loop, which gave the power button the plain scale.
    powerButton->setScale (scale * powerButtonScaleFactor);
    setResampledImagesReady (false);
}

// Tears down from the outside in: calls from the processor and the state tree are cut off first,
// then the open list is closed, the timer stopped, and the default look released if no other
// editor needs it.
template <typename Names, typename Colors>
ToneDialEditorBase<Names, Colors>::~ToneDialEditorBase()
{
    // First, so that a restore from now on reaches nothing of this editor.
    toneDialProcessor.onSetStateUpdate = [] {};

    juce::Logger::writeToLog ("ToneDialEditorBase destructor");
    // The reactions in the table capture this editor, so the listener must let go before the
    // members they use are destroyed.
    productGuiStateListener.detach();
    removeComponentListener (this);

    // The open list shows rows that wrap members of this editor: close it before they go.
    closeIrList();
    // Cleared without notification, since a change message would run onIrComboBoxChange() in the
    // middle of the teardown.
    irComboBox.clear (juce::dontSendNotification);
    // The look is a member of this editor, and JUCE requires that no component still uses a look
    // when it is destroyed.
    irComboBox.setLookAndFeel (nullptr);

    // timerCallback() touches many members, so it must not run once they start to go.
    stopTimer();

    // Another product editor may still be open and use the shared look-and-feel.
    if (baseLookAndFeel.getReferenceCount() <= 1
        && &juce::LookAndFeel::getDefaultLookAndFeel() == static_cast<juce::LookAndFeel*> (&baseLookAndFeel.get()))
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::createParameterAttachments()
{
    // Each attachment ties a control to its parameter in both directions and moves the control to
    // the parameter's current value when it is created.
    createButtonAttachment (powerAttachment, *powerButton, hv::ids::power);
    createSliderAttachment (gainAttachment, mainKnob, hv::ids::ampGain);
    createSliderAttachment (outputAttachment, outputFader, hv::ids::outputVolume);
    createSliderAttachment (inputAttachment, inputFader, hv::ids::inputVolume);
}

// The old attachment is released before the new one is built. Plain assignment would build the new
// one first, and for a moment two attachments would listen to the same slider.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::createSliderAttachment (std::unique_ptr<SliderAttachment>& slot,
                                                                juce::Slider& slider,
                                                                const juce::ParameterID& parameter)
{
    slot.reset();
    slot = std::make_unique<SliderAttachment> (parameters, parameter.getParamID(), slider);
}

// Releases the old attachment first, for the same reason as createSliderAttachment().
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::createButtonAttachment (std::unique_ptr<ButtonAttachment>& slot,
                                                                juce::Button& button,
                                                                const juce::ParameterID& parameter)
{
    slot.reset();
    slot = std::make_unique<ButtonAttachment> (parameters, parameter.getParamID(), button);
}

// Reads the parameter's raw value rather than the button, with 0.5 as the border between off and
// on. A missing parameter counts as off.
template <typename Names, typename Colors>
bool ToneDialEditorBase<Names, Colors>::isPowerOn() const
{
    if (auto* value = parameters.getRawParameterValue (hv::ids::power.getParamID()))
        return value->load() > 0.5f;
    return false;
}

// Jumps to the state that the parameters describe, without a fade. Running fades are cancelled and
// both step counters go to the end that matches the power state, so the next fade starts from what
// is on screen.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateIndicatorsFromParameters()
{
    // The LED image is chosen from a fraction of the knob's maximum: 6 on a knob that ends at 10
    // gives 0.6.
    updateChannelLed ((float)(mainKnob.getValue() / mainKnob.getMaximum()));

    const auto on = isPowerOn();
    const auto level = on ? 1.0f : 0.0f;
    setPowerIndicatorLevel (level);

    if (config.hasBackgroundLed)
        backgroundLed.setAlpha (level);

    updatePedalLamps();

    ledFadeActive = false;
    powerFadeActive = false;
    powerFadeStep = on ? powerFadeSteps : 0;
    ledFadeStep = on ? ledFadeSteps : 0;
}

//==============================================================================
template <typename Names, typename Colors>
int ToneDialEditorBase<Names, Colors>::getControlParameterIndex (juce::Component& component)
{
    // Hosts use the index to find the parameter behind the control under the mouse. -1 means none,
    // both for a component that is not matched below and for an ID without a parameter.
    const auto indexOf = [this] (const juce::ParameterID& id)
    {
        auto* parameter = parameters.getParameter (id.getParamID());
        return parameter != nullptr ? parameter->getParameterIndex() : -1;
    };

    if (&component == &mainKnob)
        return indexOf (hv::ids::ampGain);
    if (&component == &inputFader)
        return indexOf (hv::ids::inputVolume);
    if (&component == &outputFader)
        return indexOf (hv::ids::outputVolume);
    // The threshold slider can only be compared while the gate window has its settings component.
    if (gateSettingsWindow.gateSettings != nullptr && &component == &gateSettingsWindow.gateSettings->thresholdSlider)
        return indexOf (hv::ids::gateThreshold);
    if (&component == powerButton.get())
        return indexOf (hv::ids::power);

    return -1;
}

// Closes whichever menu the press fell outside of, then hands the event to the base class.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = event.eventComponent;

    // The menu button is left out because its onClick toggles the menu: hiding it on the press
    // would make the following click open it again. Only direct children of the menu count as
    // inside.
    if (burgerMenu.isVisible() && pressed != nullptr && pressed->getParentComponent() != &burgerMenu
        && pressed != &menuButton)
        hideBurgerMenu();

    if (irComboBox.isPopupActive())
    {
        // JUCE names its popup menu window "menu". Walking up through the parents finds that
        // window from any depth, so a press on a part of a list row keeps the list open. A null
        // component counts as outside.
        auto insideList = false;
        for (auto* c = pressed; c != nullptr; c = c->getParentComponent())
        {
            if (c->getName() == "menu")
            {
                insideList = true;
                break;
            }
        }

        if (!insideList)
            irComboBox.hidePopup();
    }

    hv::HalvaneEditorBase::mouseDown (event);
}

//==============================================================================
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::valueTreePropertyChanged (juce::ValueTree& tree,
                                                                  const juce::Identifier& property)
{
    using namespace hv::ids;

    if (property == inputPeakL || property == inputPeakR || property == outputPeakL || property == outputPeakR
        || property == postGatePeakL)
    {
        // Whichever peak changed, all five are read and passed on together; a property that is not
        // set reads as 0.
        const auto read = [&tree] (const juce::Identifier& id) { return (float)tree.getProperty (id, 0.0f); };
        updateLevelMeters (
            read (inputPeakL), read (inputPeakR), read (outputPeakL), read (outputPeakR), read (postGatePeakL));
        return;
    }

    if (property == monoInputMode || property == numInputChannels || property == numOutputChannels)
    {
        // Flags first, then layout, because the remaining meter moves when its partner appears or
        // goes.
        updateSecondMeters();
        layoutEditorContents();
    }
}

// Sets the flags and the visibility but moves nothing, so a layout must follow. Mono mode hides
// the second input meter even with two input channels; the output side depends on its channel
// count alone. Missing properties read as false or 0 and hide the meters.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateSecondMeters()
{
    const auto& state = toneDialProcessor.guiState;
    const auto mono = (bool)state.getProperty (hv::ids::monoInputMode, false);
    showSecondInputMeter = !mono && (int)state.getProperty (hv::ids::numInputChannels, 0) > 1;
    showSecondOutputMeter = (int)state.getProperty (hv::ids::numOutputChannels, 0) > 1;
    inputMeterR.setVisible (showSecondInputMeter);
    outputMeterR.setVisible (showSecondOutputMeter);
}

//==============================================================================
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::setComponentNames()
{
    // Skips null, so optional parts can be passed without a test at the call.
    const auto apply = [] (juce::Component* component, const hv::ComponentText& text)
    {
        if (component == nullptr)
            return;
        component->setName (text.name);
        component->setDescription (text.description);
        component->setHelpText (text.helpText);
    };

    const auto& names = *productComponentNames;
    if (config.hasSwitch1)
        apply (switch1.get(), names.pedal);
    if (config.hasSwitch2)
        apply (switch2.get(), names.pedal2);
    apply (&menuButton, names.menu);
    apply (&mainKnob, names.gain);
    apply (powerButton.get(), names.power);
    // The button and the combo box lying over it present themselves as one control, so they share
    // one text.
    apply (&cabMenuButton, names.cabMenu);
    apply (&irComboBox, names.cabMenu);
    apply (&inputFader, names.inputLevel);
    apply (&outputFader, names.outputLevel);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::setFocusOrder()
{
    // The recorder and metronome buttons only show in the standalone application; the stop button
    // stands in for the record button while a take runs, so it takes the same place.
    mainKnob.setExplicitFocusOrder (1);
    powerButton->setExplicitFocusOrder (2);
    // A product without pedals leaves 3 and 4 unused. The gap does not matter, since only the
    // relation between the numbers decides the order.
    if (switch1 != nullptr)
        switch1->setExplicitFocusOrder (3);
    if (switch2 != nullptr)
        switch2->setExplicitFocusOrder (4);
    inputFader.setExplicitFocusOrder (5);
    outputFader.setExplicitFocusOrder (6);
    startRecordingButton.setExplicitFocusOrder (7);
    stopRecordingButton.setExplicitFocusOrder (7);
    recordingFolderButton.setExplicitFocusOrder (8);
    metronomeButton.setExplicitFocusOrder (9);
    tunerButton.setExplicitFocusOrder (10);
    irComboBox.setExplicitFocusOrder (11);
    menuButton.setExplicitFocusOrder (12);
}

//==============================================================================
// Layout

template <typename Names, typename Colors>
juce::Rectangle<float> ToneDialEditorBase<Names, Colors>::canvasToEditor (float x, float y, float w, float h) const
{
    // Maps a rectangle from the design canvas to the editor, x and width by the editor's width, y
    // and height by its height. In a 1000 px wide editor, an x of a quarter of designWidth lands
    // at 250. Fractions are kept, since the result goes to setFloatBounds().
    const auto W = (float)getWidth();
    const auto H = (float)getHeight();
    const auto cw = (float)designWidth;
    const auto ch = (float)designHeight;
    return { x / cw * W, y / ch * H, w / cw * W, h / ch * H };
}

// The text height follows the label height. withHeight() returns a changed copy, so the shared
// product font stays as it is.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::setLabelBoundsAndFont (
    hv::FloatPrecisionLabel& label, const juce::Font& font, float x, float y, float width, float height)
{
    label.setFloatBounds ({ x, y, width, height });
    label.setFont (font.withHeight (height));
}

// The line that the meters, faders and their labels are placed around: about 675.9 px in an editor
// 713 px high.
template <typename Names, typename Colors>
float ToneDialEditorBase<Names, Colors>::getMeterRowY()
{
    return 0.948f * (float)getHeight();
}

// Left edge of the input meters. The label is placed to its left and the fader starts slightly
// before it, so moving this moves the whole group.
template <typename Names, typename Colors>
float ToneDialEditorBase<Names, Colors>::getInputColumnX()
{
    return 0.1097f * (float)getWidth();
}

// Left edge of the output group. At 1000 px width the input meters end at 109.7 + 179 = 288.7 and
// the output label starts near 296, so there is little room between the groups.
template <typename Names, typename Colors>
float ToneDialEditorBase<Names, Colors>::getOutputColumnX()
{
    return 0.362f * (float)getWidth();
}

// Slightly above the meter row, by 0.5 percent of the height: about 3.6 px at a height of 713.
template <typename Names, typename Colors>
float ToneDialEditorBase<Names, Colors>::getToolButtonsCentreY()
{
    return getMeterRowY() - 0.005f * (float)getHeight();
}

// Places the contents for the current size, then rebuilds the scaled images. It also runs without
// a size change, when the channel count or mono mode changes.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::layoutEditorContents()
{
    burgerMenuWidthFactor = 0.3f;
    burgerMenuTopFactor = 0.62f;

    const auto W = (float)getWidth();
    const auto H = (float)getHeight();
    // The exchange stores the new width and returns the old one, so the state is marked as changed
    // only when the width really differs and not on every layout.
    if (toneDialProcessor.uiWidth.exchange (getWidth()) != getWidth())
        toneDialProcessor.noteStateChange();

    backgroundImage.setFloatBounds ({ 0.0f, 0.0f, W, H });

    layoutMainControls();
    layoutLevelControls();
    fitCustomIrBrowser();

    // On a high-density display the images are drawn from their sources, so there is nothing to
    // resample.
    if (isHighDensityDisplay)
        return;

    const auto scale = (double)W / (double)designWidth;
    for (auto* component : imageComponents)
        if (component != nullptr)
            component->setScale (scale);
    // The loop has just given this button the plain scale, as it is part of the same list.
    if (powerButton != nullptr)
        powerButton->setScale (scale * powerButtonScaleFactor);

    // Marked as not ready while the scaled images are rebuilt. run() is called directly, and the
    // mark goes back only after it returns. The constructor's own layout happens before the thread
    // object exists, hence the null test.
    setResampledImagesReady (false);
    if (resamplingThread != nullptr)
        resamplingThread->run();
    setResampledImagesReady (true);
    repaint();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::layoutMainControls()
{
    powerButton->setFloatBounds (canvasToEditor (625, 782, 312, 360));
    if (config.hasPowerLed && powerLed != nullptr)
        powerLed->setFloatBounds (canvasToEditor (774, 654, 749, 674));
    if (config.hasLamp1 && lamp1 != nullptr)
        lamp1->setFloatBounds (canvasToEditor (796, 507, 737, 656));
    if (config.hasSwitch1 && switch1 != nullptr)
        switch1->setFloatBounds (canvasToEditor (1374, 741, 166, 234));
    // Uses the same place as the first switch, just as lamp2 uses the place of lamp1.
    if (config.hasSwitch2 && switch2 != nullptr)
        switch2->setFloatBounds (canvasToEditor (1374, 741, 166, 234));
    if (config.hasSwitch2 && lamp2 != nullptr)
        lamp2->setFloatBounds (canvasToEditor (796, 507, 737, 656));
    if (config.hasBackgroundLed)
        backgroundLed.setFloatBounds (canvasToEditor (0, 0, 2430, 447));
    mainKnob.setFloatBounds (canvasToEditor (1653, 635, 600, 600));
}

// Sizes derive mostly from the editor height and the horizontal positions from its width. The
// fixed aspect ratio keeps the two in proportion.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::layoutLevelControls()
{
    const auto W = (float)getWidth();
    const auto H = (float)getHeight();
    const auto c = getToolButtonsCentreY();
    const auto r = getMeterRowY();
    const auto xi = getInputColumnX();
    const auto xo = getOutputColumnX();

    const auto h1 = 0.0473f * H;
    const auto w1 = 1.076f * h1;
    const juce::Rectangle<float> cabArea { 0.905f * W - w1 / 2.0f, c - h1 / 2.0f, w1, h1 };
    cabMenuButton.setFloatBounds (cabArea);
    // The combo box covers the button exactly. It takes the mouse, while the button below draws
    // the icon and learns of the hover through the callbacks in setLambdas().
    irComboBox.setFloatBounds (cabArea);

    const auto h2 = 0.053f * H;
    const auto w2 = 1.0732f * h2;
    menuButton.setFloatBounds ({ 0.957f * W - w2 / 2.0f, c - h2 / 2.0f, w2, h2 });

    // A meter is m high. In a pair, the upper one starts 1.195 m above the row and the lower one
    // 0.53 m below it, which leaves a gap of 0.725 m: about 1.7 px at a height of 713. The right
    // meters are placed even while hidden.
    const auto m = 0.0032f * H;
    const auto mw = 0.179f * W;
    const auto d = 0.365f * m;
    const auto upper = r - 2.0f * d - 0.465f * m;
    const auto lower = r + d + 0.165f * m;
    inputMeterL.setFloatBounds ({ xi, showSecondInputMeter ? upper : r - d, mw, m });
    inputMeterR.setFloatBounds ({ xi, lower, mw, m });
    outputMeterL.setFloatBounds ({ xo, showSecondOutputMeter ? upper : r - 0.5f * m, mw, m });
    outputMeterR.setFloatBounds ({ xo, lower, mw, m });

    // The labels end a quarter of their height before the meter column. At 1000 by 713 the label
    // is about 61 px wide and ends 5 px before the meters.
    const auto lh = 0.0285f * H;
    const auto lw = 3.0f * lh;
    const auto gap = 0.25f * lh;
    setLabelBoundsAndFont (inputLabel, productFonts->medium, xi - gap - lw, r - lh / 2.0f, lw, lh);
    setLabelBoundsAndFont (outputLabel, productFonts->medium, xo - gap - lw, r - lh / 2.0f, lw, lh);

    // The fader lies over the meters, shifted a little to the left: at 1000 px width it runs from
    // about 103 to 281, the input meters from 109.7 to 288.7.
    const auto fh = 0.035f * H;
    const auto fw = 0.92f * 1.08f * mw;
    const auto shift = 0.92f * 0.04f * mw;
    inputFader.setFloatBounds ({ xi - shift, r - 0.36f * fh, fw, fh });
    outputFader.setFloatBounds ({ xo - shift, r - 0.36f * fh, fw, fh });

    // The value labels get only their measures here, not a position.
    const auto vh = 1.3f * fh;
    for (auto* label : { &inputValueLabel, &outputValueLabel, &knobValueLabel })
    {
        label->labelWidth = 1.76f * vh;
        label->labelHeight = vh;
        label->gapAbove = 0.2f * vh;
    }

    // A visible popup is centred again after a resize: at 1000 by 713 it is 400 by 192, placed at
    // 300, 260.5.
    const auto pw = 0.4f * W;
    const auto ph = 0.48f * pw;
    for (auto* popup : { &fileTooLargePopup, &unsupportedFileTypePopup, &irErrorPopup })
        if (popup->isVisible())
            popup->setFloatBounds ({ W / 2.0f - pw / 2.0f, H / 2.0f - ph / 2.0f, pw, ph });
}

//==============================================================================
// Image scaling

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::setResampledImagesReady (bool ready)
{
    // Call this with false whenever the scale changes, as images made for the old scale no longer
    // fit, and with true once new ones are made.
    for (auto* component : imageComponents)
        if (component != nullptr)
            component->setResampledImagesReady (ready);
}

// Has to run after isHighDensityDisplay changes; otherwise the images keep the drawing mode they
// were given before.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateImageDrawingMode()
{
    for (auto* component : imageComponents)
        if (component != nullptr)
            component->setUseSourceImages (isHighDensityDisplay);
}

// Sets the new scales and marks the scaled images as outdated, but does not rebuild them.
// layoutEditorContents() does the same and then resamples.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::rescaleImages()
{
    const auto scale = (double)getWidth() / (double)designWidth;
    for (auto* component : imageComponents)
        if (component != nullptr)
            component->setScale (scale);
    if (powerButton != nullptr)
        powerButton->setScale (scale * powerButtonScaleFactor);
    setResampledImagesReady (false);
}

// The open list was placed for the old size, so a resize closes it. A mere move does not.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::componentMovedOrResized (juce::Component& component,
                                                                 bool wasMoved,
                                                                 bool wasResized)
{
    juce::ignoreUnused (wasMoved);
    if (&component == this && wasResized && irComboBox.isPopupActive())
        irComboBox.hidePopup();
}

//==============================================================================
// Timer, fades, lamps and meters

namespace
{
    /** Moves a fade one step up or down; true when that step reached its end. */
    bool stepFade (int& step, bool up, int steps)
    {
        // With 32 steps, going up ends on the step from 31 to 32 and going down on the step from 1
        // to 0. The test uses the value before the step.
        const auto before = step;
        step += up ? 1 : -1;
        return up ? before >= steps - 1 : before <= 1;
    }
} // namespace

// Runs on the message thread, so it can touch components freely. The two fades advance
// independently, each by one step per tick.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::timerCallback()
{
    updateTunerDisplay();

    if (powerFadeActive)
    {
        // The power LED waits a number of ticks before its first step, while the background LED
        // starts at once. The counter is cleared when the fade ends, so the next fade waits again.
        if (powerFadeDelayCount < powerFadeDelayTicks)
        {
            ++powerFadeDelayCount;
        }
        else
        {
            if (stepFade (powerFadeStep, powerFadeUp, powerFadeSteps))
            {
                powerFadeActive = false;
                powerFadeDelayCount = 0;
            }

            // Clamped because a fade that starts at its own end still takes one step, which
            // carries the counter past the range.
            setPowerIndicatorLevel (juce::jlimit (0.0f, 1.0f, (float)powerFadeStep * powerFadeIncrement));
        }
    }

    if (config.hasBackgroundLed && ledFadeActive)
    {
        // If ledFadeSteps were 40, step 20 would give an opacity of 0, step 30 would give 0.5 and
        // step 40 would give 1.
        if (stepFade (ledFadeStep, ledFadeUp, ledFadeSteps))
            ledFadeActive = false;

        // Dark for the first half of the steps, then brightening linearly.
        backgroundLed.setAlpha (juce::jmax (0.0f, 2.0f * (float)ledFadeStep / (float)ledFadeSteps - 1.0f));
    }

    showExternalIrErrors();
    pollDisplayScale();

    // Only needed inside a host. The peer is null while the editor is not on a window.
    if (!isStandalone)
        if (auto* peer = getPeer())
            if (hostWindowWatch.shownAgain (peer->getNativeHandle()))
                hostWindowShownAgain();

    // Waits for the first tick, when the constructor has finished; the flag makes it run once.
    if (isStandalone && !standaloneSettingsAdded)
    {
        runStandaloneSetUpOnce();
        standaloneSettingsAdded = true;
        hv::KeyboardFocusRequest::request (*this);
    }
}

// Starts both fades towards the current power state from wherever their steps stand. A change of
// direction halfway therefore continues from the present brightness instead of jumping.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::startPowerFade()
{
    const auto on = isPowerOn();

    if (on || config.fadeWhenSwitchingOff)
    {
        // The wait counter resets only when a fade ends, so a reversed fade turns at once.
        powerFadeUp = on;
        powerFadeActive = true;
        ledFadeUp = on;
        ledFadeActive = true;
        return;
    }

    // Switching off without a fade must also cancel a rising one, or the next tick would light the
    // LEDs again. The steps go to 0 so that the next fade begins from dark.
    powerFadeActive = false;
    ledFadeActive = false;
    powerFadeStep = 0;
    ledFadeStep = 0;
    setPowerIndicatorLevel (0.0f);
    if (config.hasBackgroundLed)
        backgroundLed.setAlpha (0.0f);
}

// A lamp is lit only when both the power and its switch are on. The switch keeps its own state
// while the power is off, so the lamp returns when the power does.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updatePedalLamps()
{
    const auto on = isPowerOn();

    if (config.hasSwitch1 && config.hasLamp1 && lamp1 != nullptr && switch1 != nullptr)
    {
        lamp1->isOn = on && switch1->getToggleState();
        lamp1->repaint();
    }

    if (config.hasSwitch2 && lamp2 != nullptr && switch2 != nullptr)
    {
        lamp2->isOn = on && switch2->getToggleState();
        lamp2->repaint();
    }
}

// Changes only the opacity; which image the LED shows is decided by updateChannelLed().
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::setPowerIndicatorLevel (float level)
{
    if (config.hasPowerLed && powerLed != nullptr)
        powerLed->setAlpha (level);
}

// Picks one of three LED images from the knob position. With crossovers at 0.4 and 0.7, a position
// of 0.3 gives image 0, 0.4 gives image 1 and 0.7 gives image 2, so a crossover belongs to the
// range above it.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateChannelLed (float knobPosition)
{
    if (!config.hasPowerLed || powerLed == nullptr)
        return;

    const auto& state = toneDialProcessor.guiState;
    // A crossover that is not set reads as 0, which every position from 0 up has reached.
    const auto crossOver1 = (float)state.getProperty (hv::ids::crossOver1, 0.0f);
    const auto crossOver2 = (float)state.getProperty (hv::ids::crossOver2, 0.0f);

    powerLed->imageIndex = knobPosition >= crossOver2 ? 2 : (knobPosition >= crossOver1 ? 1 : 0);
    powerLed->repaint();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateLevelMeters (
    float inputL, float inputR, float outputL, float outputR, float postGateL)
{
    const std::pair<hv::LevelMeter<Colors>*, float> meters[] = {
        { &inputMeterL, inputL }, { &inputMeterR, inputR }, { &outputMeterL, outputL }, { &outputMeterR, outputR }
    };

    // Only meters whose state changed are repainted, which matters because this runs on every peak
    // change.
    for (const auto& [meter, peak] : meters)
        if (feedMeter (*meter, peak))
            meter->repaint();

    // The gate meter exists only along with its settings component. The feed takes it directly,
    // without the copying in feedMeter().
    if (auto* gate = gateSettingsWindow.gateSettings)
        if (hv::feedLevelMeter (gate->levelMeter, postGateL))
            gate->levelMeter.repaint();
}

//==============================================================================
// Callbacks

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::hideIrListIfOpen()
{
    if (irComboBox.isPopupActive())
        irComboBox.hidePopup();
}

// Connects the controls to the editor's methods. The callbacks capture this editor and read flags
// and toggle states when they run, not when they are set.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::setLambdas()
{
    menuButton.onClick = [this]
    {
        if (burgerMenu.isVisible())
            hideBurgerMenu();
        else
            showBurgerMenu();
    };

    // The two menus are not meant to be open together; the menu button's onMouseDown closes this
    // list in turn.
    irComboBox.onShowPopup = [this]
    {
        if (burgerMenu.isVisible())
            burgerMenu.setVisible (false);
    };

    // The box lies over the cabinet button and receives the mouse in its place, so the hover state
    // is passed on by hand.
    irComboBox.onHoverStart = [this]
    {
        if (cabMenuButton.mode == 2)
            cabMenuButton.additionalOnMouseEnter();
        cabMenuButton.isHovered = true;
        cabMenuButton.repaint();
    };

    irComboBox.onHoverEnd = [this]
    {
        if (cabMenuButton.mode == 2)
            cabMenuButton.additionalOnMouseExit();
        cabMenuButton.isHovered = false;
        cabMenuButton.repaint();
    };

    customIrDropdownItem.setCallbacksOnItems ([this] { return cabIrDropDownMenu.loadIrButton.getToggleState(); });

    // These flags are static, so the setting applies to the sliders and knobs of every editor open
    // in the process.
    const auto setShowValuePopups = [] (bool show)
    {
        hv::PopupLabelSlider::showValuePopups = show;
        hv::HVPopupLabelKnob::showValuePopups = show;
    };
    // The stored setting is the negative one, so it is inverted here.
    const auto showFromSettings = []
    { return !hv::SettingsManager::getInstance()->getBool ("dont-show-value-popups"); };

    if (isStandalone)
    {
        // The function is handed over for later changes and then called once to apply the stored
        // setting.
        settingsWindow.settingsComponent.setValuePopupsStatus = setShowValuePopups;
        settingsWindow.settingsComponent.setValuePopupsStatus (showFromSettings());
    }

    preferencesWindow.preferences->settings.setValuePopupsStatus = setShowValuePopups;
    preferencesWindow.preferences->settings.setValuePopupsStatus (showFromSettings());

    for (auto* popup : { &fileTooLargePopup, &unsupportedFileTypePopup, &irErrorPopup })
    {
        popup->onWindowOpen = [this]
        {
            // A veil that is already up stays as it is, and its visibility is not reported a
            // second time.
            if (backgroundVeil.isVisible())
                return;
            backgroundVeil.setVisible (true);
            backgroundVeil.setFloatBounds (getLocalBounds().toFloat());
            backgroundVeilVisibilityChanged (true);
        };
        popup->onWindowClose = [this] { hideBackgroundVeil(); };
    }

    powerButton->onClick = [this]
    {
        // JUCE tells a button's listeners, the parameter attachment among them, before it calls
        // onClick. The power parameter that both calls read therefore already holds the new state.
        startPowerFade();
        updatePedalLamps();
    };

    if (config.hasSwitch1 && switch1 != nullptr)
        switch1->onClick = [this] { updatePedalLamps(); };
    if (config.hasLamp1 && config.lampsClickable && lamp1 != nullptr)
        lamp1->onClick = [this]
        {
            // Clicking the lamp acts as a click on its switch, so the toggle, its listeners and
            // the lamp update follow the usual path. JUCE delivers triggerClick() later as a
            // message, so the state has not changed yet when this returns.
            if (switch1 != nullptr)
                switch1->triggerClick();
        };
    if (config.hasSwitch2 && switch2 != nullptr)
        switch2->onClick = [this] { updatePedalLamps(); };
    if (config.hasSwitch2 && config.lampsClickable && lamp2 != nullptr)
        lamp2->onClick = [this]
        {
            if (switch2 != nullptr)
                switch2->triggerClick();
        };

    mainKnob.onValueChangeExtra = [this] { updateChannelLed ((float)(mainKnob.getValue() / mainKnob.getMaximum())); };

    cabIrDropDownMenu.cab1Button->onClick = [this] { selectCab1(); };
    // The same test on cabCount told the menu in the constructor whether there is a second
    // cabinet.
    if (config.cabCount == 2 && cabIrDropDownMenu.cab2Button != nullptr)
        cabIrDropDownMenu.cab2Button->onClick = [this] { selectCab2(); };
    cabIrDropDownMenu.noCabButton.onClick = [this] { selectNoCab(); };
    cabIrDropDownMenu.loadIrButton.onClick = [this] { selectCustomIr(); };

    customIrDropdownItem.nextButton.onClick = [this] { loadNextIrInFolder(); };
    customIrDropdownItem.previousButton.onClick = [this] { loadPreviousIrInFolder(); };
    customIrDropdownItem.onStepFinished = [this] { refreshIrMenuAndReopen(); };

    irComboBox.onChange = [this] { onIrComboBoxChange(); };

    gateSettingsWindow.onWindowClose = [this]
    {
        setPopupFlag (gateWindowBit, false);
        hideBackgroundVeil();
    };
    // Unlike the error popups, this window reports the veil as visible even if it was already up.
    // Its flag is set before that report.
    gateSettingsWindow.onWindowOpen = [this]
    {
        setPopupFlag (gateWindowBit, true);
        if (!backgroundVeil.isVisible())
        {
            backgroundVeil.setVisible (true);
            backgroundVeil.setFloatBounds (getLocalBounds().toFloat());
        }
        backgroundVeilVisibilityChanged (true);
    };

    backgroundVeil.callbackOnMouseDown = [this] { closeAllPopups(); };
}

// JUCE draws later children over earlier ones, so the order of these calls is the stacking order:
// the LEDs lie under the buttons and the knob.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::addAlwaysVisibleComponents()
{
    setComponentNames();
    setFocusOrder();

    if (config.hasPowerLed && powerLed != nullptr)
        addAndMakeVisible (*powerLed);
    if (config.hasBackgroundLed)
        addAndMakeVisible (backgroundLed);
    addAndMakeVisible (inputLabel);
    addAndMakeVisible (outputLabel);
    inputLabel.setColour (juce::Label::textColourId, colours->rotaryOutline);
    outputLabel.setColour (juce::Label::textColourId, colours->rotaryOutline);

    addAndMakeVisible (menuButton);
    addAndMakeVisible (*powerButton);
    addAndMakeVisible (cabMenuButton);
    // Over the button it opens, and with the other controls behind the veil.
    addAndMakeVisible (irComboBox);
    addAndMakeVisible (mainKnob);
    // Added hidden, as are the two fader labels; the control each is linked to below works with it
    // through a pointer.
    addChildComponent (knobValueLabel);

    mainKnob.valueLabel = &knobValueLabel;
    // For JUCE this is the drag distance in pixels that covers the full range, so a larger number
    // gives finer control.
    mainKnob.setMouseDragSensitivity (600);
    for (auto* label : { &knobValueLabel, &inputValueLabel, &outputValueLabel })
    {
        // One decimal is kept even when it is zero: 5 reads as 5.0.
        label->decimals = 1;
        label->trimTrailingZero = false;
    }

    if (config.hasSwitch1 && switch1 != nullptr)
        addAndMakeVisible (*switch1);
    if (config.hasLamp1 && lamp1 != nullptr)
        addAndMakeVisible (*lamp1);
    if (config.hasSwitch2 && switch2 != nullptr)
        addAndMakeVisible (*switch2);
    if (config.hasSwitch2 && lamp2 != nullptr)
        addAndMakeVisible (*lamp2);

    // This also makes the right meters visible, so updateSecondMeters() has to run afterwards to
    // hide those that are not needed.
    for (auto* meter : { &inputMeterL, &inputMeterR, &outputMeterL, &outputMeterR })
        addAndMakeVisible (*meter);
    addAndMakeVisible (inputFader);
    addAndMakeVisible (outputFader);
    addChildComponent (inputValueLabel);
    addChildComponent (outputValueLabel);
    inputFader.valueLabel = &inputValueLabel;
    outputFader.valueLabel = &outputValueLabel;

    // Closes only the cabinet list. The burger menu is left to onClick, which toggles it.
    menuButton.onMouseDown = [this] { hideIrListIfOpen(); };

    // Each control gets its own copy of this callback, so pressing it closes both menus.
    const auto closeOthers = [this]
    {
        hideBurgerMenu();
        hideIrListIfOpen();
    };

    powerButton->additionalOnMouseDown = closeOthers;
    if (switch1 != nullptr)
        switch1->additionalOnMouseDown = closeOthers;
    if (switch2 != nullptr)
        switch2->additionalOnMouseDown = closeOthers;
    inputFader.additionalOnMouseDown = closeOthers;
    outputFader.additionalOnMouseDown = closeOthers;
    mainKnob.additionalOnMouseDown = closeOthers;
    tunerButton.additionalOnMouseDown = closeOthers;
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::addPopupWindows()
{
    // Added hidden; the index -1 puts each window in front of the children added before it.
    addChildComponent (gateSettingsWindow, -1);
    addChildComponent (irErrorPopup, -1);
    addChildComponent (fileTooLargePopup, -1);
    addChildComponent (unsupportedFileTypePopup, -1);
}

// Goes through hideAndNotify(), so each window that was open also runs its close callback, which
// hides the veil and, for the gate window, clears its flag.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::closeEditorPopups()
{
    hideAndNotify (gateSettingsWindow);
    hideAndNotify (fileTooLargePopup);
    hideAndNotify (unsupportedFileTypePopup);
    hideAndNotify (irErrorPopup);
}

// The dot on the menu button leads to the entry inside the menu, so the two are switched together.
template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::setNotificationDotsVisible (bool visible)
{
    menuButton.showNotificationDot = visible;
    burgerMenu.seeOurProductsButton.showNotificationDot = visible;
    menuButton.repaint();
    burgerMenu.seeOurProductsButton.repaint();
}

// The member definitions are in this source file, so other files can link only to the
// instantiations made here. Another pair of names and colours needs its own line, placed after all
// definitions.
template class ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>;
