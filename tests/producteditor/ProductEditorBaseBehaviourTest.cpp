/*
 * Steps the product line's editor through its controls, callbacks and timer by hand and checks
 * what reaches parameters, indicators, meters, popups and the shared look-and-feel. The fixture
 * supplies a plug-in processor for each test, and makeEditor builds an editor over it after
 * destroying the one before, so a reference from an earlier call is dead after the next. State
 * that an editor must start from, such as the power or a changed configuration, is therefore set
 * before makeEditor. Fades advance by direct calls of timerCallback, while reactions that travel
 * through the message loop are let through with pumpMessages before they are checked.
 */
#include "ProductEditorBaseFixture.h"

#include "identifiers/CoreIdentifiers.h"
#include "identifiers/ModuleIdentifiers.h"
#include "identifiers/ProductIdentifiers.h"
#include "kit/HVPopupLabelKnob.h"
#include "kit/PopupLabelSlider.h"

#include "support/MouseEvents.h"

using namespace testing_support;

//==============================================================================
TEST_F (ProductEditorBaseFixture, BoundControlsFollowTheHostAndReachTheirParameters)
{
    auto& editor = makeEditor (1000);

    // The two ends of one binding; the name serves only to label a failure.
    struct Case
    {
        const char* name;
        juce::ParameterID id;
        juce::Slider* slider;
    };

    const Case sliders[] = {
        { "gain", hv::ids::ampGain, &editor.mainKnob },
        { "input", hv::ids::inputVolume, &editor.inputFader },
        { "output", hv::ids::outputVolume, &editor.outputFader },
    };

    for (const auto& c : sliders)
    {
        auto& p = parameter (c.id);

        // The two directions use different positions, 0.25 and 0.75, so the second check cannot
        // pass on the value the first one left behind. No messages are pumped in between, so each
        // side has to follow within the call itself.
        p.setValueNotifyingHost (0.25f);
        // The slider holds values in the parameter's own range while the host speaks in 0 to 1,
        // hence the conversion before comparing.
        EXPECT_NEAR (c.slider->getValue(), p.convertFrom0to1 (0.25f), 1.0e-3) << c.name << ": host to control";

        c.slider->setValue (p.convertFrom0to1 (0.75f), juce::sendNotificationSync);
        EXPECT_NEAR (p.getValue(), 0.75f, 1.0e-3) << c.name << ": control to host";
    }

    auto& power = parameter (hv::ids::power);
    power.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (editor.powerButton->getToggleState());
    power.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (editor.powerButton->getToggleState());
    // The button was left on by the step before, so this is a real change; setting a state it
    // already has would notify no one.
    editor.powerButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_LT (power.getValue(), 0.5f);
}

// The unbound rows matter as much as the bound ones: they must give -1, because 0 would be the
// index of a real parameter.
TEST_F (ProductEditorBaseFixture, ControlParameterIndexNamesTheBoundParameterOrNone)
{
    auto& editor = makeEditor (1000);
    // The table below dereferences this pointer, so the test has to stop here if it is null.
    ASSERT_NE (editor.gateSettingsWindow.gateSettings, nullptr);

    struct Case
    {
        const char* name;
        juce::Component* component;
        // Null marks a control without a parameter, for which -1 is expected.
        const char* parameterId;
    };

    const Case cases[] = {
        { "gain", &editor.mainKnob, "Amp-Gain" },
        { "input", &editor.inputFader, "Input-Volume" },
        { "output", &editor.outputFader, "Output-Volume" },
        { "gate threshold", &editor.gateSettingsWindow.gateSettings->thresholdSlider, "Gate-Threshold" },
        { "power", editor.powerButton.get(), "Bypass" },
        { "menu", &editor.menuButton, nullptr },
        { "switch 1", editor.switch1.get(), nullptr },
        { "background", &editor.backgroundImage, nullptr },
        { "cabinet", &editor.irComboBox, nullptr },
    };

    for (const auto& c : cases)
    {
        // getParameter returns null for an unknown id, so every id written in the table must exist
        // in the processor.
        const auto expected =
            c.parameterId != nullptr ? processor->parameters.getParameter (c.parameterId)->getParameterIndex() : -1;
        EXPECT_EQ (editor.getControlParameterIndex (*c.component), expected) << c.name;
    }
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, PowerOnFadesInAfterAWaitAndOffDropsAtOnce)
{
    // Off before the editor is built, so that it starts dark and the click below is a real change
    // to on.
    setPower (false);
    auto& editor = makeEditor (1000);
    ASSERT_FALSE (editor.levels.empty());
    EXPECT_EQ (editor.levels.back(), 0.0f);

    editor.powerButton->setToggleState (true, juce::sendNotificationSync);
    ASSERT_GT (parameter (hv::ids::power).getValue(), 0.5f);
    editor.levels.clear();

    std::vector<float> perTick;
    for (int tick = 1; tick <= 40; ++tick)
    {
        // Emptied before each tick, so that the last entry can only come from that tick. A tick
        // that asks for no level is stored as -1, which no real level from 0 to 1 can be mistaken
        // for.
        editor.levels.clear();
        editor.timerCallback();
        perTick.push_back (editor.levels.empty() ? -1.0f : editor.levels.back());
    }

    for (int tick = 1; tick <= 5; ++tick)
        EXPECT_EQ (perTick[(size_t)tick - 1], -1.0f) << "still at tick " << tick;
    // Five ticks of waiting are followed by 32 equal steps: tick 6 gives 1/32, tick 21 gives 16/32
    // = 0.5 and tick 37 gives 32/32. Tick n sits at index n - 1, so index 36 below is the last
    // step and index 37 the first silent tick after it.
    for (int tick = 6; tick <= 37; ++tick)
        EXPECT_FLOAT_EQ (perTick[(size_t)tick - 1], (float)(tick - 5) / 32.0f) << "tick " << tick;
    EXPECT_FLOAT_EQ (perTick[36], 1.0f);
    EXPECT_EQ (perTick[37], -1.0f) << "the fade has ended";
    EXPECT_FALSE (editor.powerFadeActive);

    editor.levels.clear();
    // No tick runs between this click and the checks, so the level must drop to 0 inside the click
    // itself, and the step counter must go back to 0 with it.
    editor.powerButton->setToggleState (false, juce::sendNotificationSync);
    ASSERT_FALSE (editor.levels.empty());
    EXPECT_EQ (editor.levels.back(), 0.0f) << "off without a fade";
    EXPECT_EQ (editor.powerFadeStep, 0);
}

// With fading out enabled, a reversal continues from the step already reached. Fifteen ticks leave
// the fade at step 10, so the first tick after switching off must give 9/32; a new wait would give
// no level on that tick, and a restart from the top would give a higher one.
TEST_F (ProductEditorBaseFixture, FadeReversedWhileRunningTurnsWithoutANewWait)
{
    auto config = ProductBaseEditor::productConfig();
    config.fadeWhenSwitchingOff = true;
    setPower (false);
    auto& editor = makeEditor (1000, config);

    editor.powerButton->setToggleState (true, juce::sendNotificationSync);
    for (int tick = 0; tick < 15; ++tick) // 5 still, then 10 steps up
        editor.timerCallback();
    ASSERT_EQ (editor.powerFadeStep, 10);

    editor.powerButton->setToggleState (false, juce::sendNotificationSync);
    // Drops whatever the click itself recorded, so the single entry checked below belongs to the
    // tick.
    editor.levels.clear();
    editor.timerCallback();

    ASSERT_EQ (editor.levels.size(), 1u);
    EXPECT_FLOAT_EQ (editor.levels[0], 9.0f / 32.0f);
}

TEST_F (ProductEditorBaseFixture, LampClickTogglesItsSwitchAndTheBoundParameter)
{
    // The power has to be on, since lamps stay dark without it and could not show their switch.
    setPower (true);
    auto& editor = makeEditor (1000);
    // Switch 1 has no parameter in this product, so the test binds it to one here to see a lamp
    // click travel the whole way: lamp, switch, parameter.
    editor.createButtonAttachment (editor.powerAttachment, *editor.switch1, hv::ids::doublerPower);
    auto& doubler = parameter (hv::ids::doublerPower);
    // The starting state is read and not assumed, so the test holds whichever default the
    // parameter has.
    const auto before = doubler.getValue() > 0.5f;
    ASSERT_EQ (editor.switch1->getToggleState(), before);

    editor.lamp1->onClick();
    // The switch may change only once a message has been delivered, so the test waits for it
    // before reading the parameter.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.switch1->getToggleState() != before; }));

    EXPECT_EQ (doubler.getValue() > 0.5f, !before);
    EXPECT_EQ (editor.lamp1->isOn, !before) << "the lamp follows its switch while the power is on";

    // With the power off every lamp is dark, whatever its switch says.
    setPower (false);
    // Called directly, so the check does not depend on the power change refreshing the lamps by
    // itself.
    editor.updatePedalLamps();
    EXPECT_FALSE (editor.lamp1->isOn);
    EXPECT_FALSE (editor.lamp2->isOn);
}

TEST_F (ProductEditorBaseFixture, LampsWithoutClicksLeaveTheirSwitches)
{
    auto config = ProductBaseEditor::productConfig();
    config.lampsClickable = false;
    auto& editor = makeEditor (1000, config);
    const auto before = editor.switch2->getToggleState();

    editor.lamp2->onClick();
    // Gives a toggle that was merely queued the time to arrive; without this the check would pass
    // too early.
    pumpMessages (50);

    EXPECT_EQ (editor.switch2->getToggleState(), before);
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, MetersRiseAtOnceFallByAFactorAndHoldAClip)
{
    auto& editor = makeEditor (1000);
    auto& meter = editor.inputMeterL;

    // Fed through GuiState, as the processor's meter timers feed it.
    processor->guiState.setProperty (hv::ids::inputPeakL, 1.0f, nullptr);
    EXPECT_FLOAT_EQ (meter.level, 1.0f);
    EXPECT_TRUE (meter.clipping) << "0 dBFS clips";
    processor->guiState.setProperty (hv::ids::inputPeakL, 0.0f, nullptr);
    EXPECT_FLOAT_EQ (meter.level, 0.95f);
    // The property is already 0, and a ValueTree reports only changes, so the second fall has to
    // be fed directly. Each update without a higher peak multiplies the level by 0.95: 1.0, 0.95,
    // 0.9025.
    editor.updateLevelMeters (0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (meter.level, 0.9025f);

    // The clip shows for 60 updates, the one that set it included.
    editor.updateLevelMeters (1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The earlier peak came three updates before this one and its clip was still lit, so passing
    // up to update 60 also shows that a new rise to full scale restarts the hold. The quiet update
    // after the loop is number 61 and puts it out.
    for (int update = 2; update <= 60; ++update)
    {
        editor.updateLevelMeters (0.1f, 0.0f, 0.0f, 0.0f, 0.0f);
        ASSERT_TRUE (meter.clipping) << "update " << update;
    }
    editor.updateLevelMeters (0.1f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE (meter.clipping);

    editor.updateLevelMeters (0.999f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE (meter.clipping) << "just below full scale";
}

TEST_F (ProductEditorBaseFixture, SteadyFullScaleLevelDoesNotKeepTheClipLit)
{
    // Only the rise to full scale lights the clip. Update 1 lifts the level from 0 to 1 and starts
    // the hold of 60 updates; the later ones find the level already there and do not renew it, so
    // it is out at update 61. The third argument feeds the left output meter and the fifth the
    // gate bar.
    auto& editor = makeEditor (1000);

    for (int update = 1; update <= 61; ++update)
        editor.updateLevelMeters (0.0f, 0.0f, 1.0f, 0.0f, 1.0f);

    EXPECT_FALSE (editor.outputMeterL.clipping);
    ASSERT_NE (editor.gateSettingsWindow.gateSettings, nullptr);
    EXPECT_FALSE (editor.gateSettingsWindow.gateSettings->levelMeter.clip);
    EXPECT_FLOAT_EQ (editor.gateSettingsWindow.gateSettings->levelMeter.level, 1.0f) << "the gate bar is fed too";
}

TEST_F (ProductEditorBaseFixture, InactiveMeterKeepsItsState)
{
    auto& editor = makeEditor (1000);
    editor.inputMeterR.active = false;
    // A value that shows any interference: a rise would make it 1.0 and a fall 0.3 * 0.95 = 0.285.
    editor.inputMeterR.level = 0.3f;

    editor.updateLevelMeters (0.0f, 1.0f, 0.0f, 0.0f, 0.0f);

    EXPECT_FLOAT_EQ (editor.inputMeterR.level, 0.3f);
    EXPECT_FALSE (editor.inputMeterR.clipping);
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, ControlsCarryTheirTextsAndFocusOrder)
{
    auto& editor = makeEditor (1000);
    const auto names = hv::ToneDialComponentNames::getInstance();

    // A null text skips the name checks for that row, and a focus order of 0 is JUCE's value for a
    // component with no explicit place in the order.
    struct Case
    {
        juce::Component* component;
        const hv::ComponentText* text;
        int focusOrder;
    };

    const Case cases[] = {
        { &editor.mainKnob, &names->gain, 1 },
        { editor.powerButton.get(), &names->power, 2 },
        { editor.switch1.get(), &names->pedal, 3 },
        { editor.switch2.get(), &names->pedal2, 4 },
        { &editor.inputFader, &names->inputLevel, 5 },
        { &editor.outputFader, &names->outputLevel, 6 },
        { &editor.irComboBox, &names->cabMenu, 11 },
        { &editor.menuButton, &names->menu, 12 },
        { &editor.cabMenuButton, &names->cabMenu, 0 },
        // Shown, and named, in the standalone application only; the stop button stands in for the
        // record button.
        { &editor.startRecordingButton, nullptr, 7 },
        { &editor.stopRecordingButton, nullptr, 7 },
        { &editor.recordingFolderButton, nullptr, 8 },
        { &editor.metronomeButton, nullptr, 9 },
        { &editor.tunerButton, nullptr, 10 },
    };

    for (const auto& c : cases)
    {
        if (c.text != nullptr)
        {
            EXPECT_EQ (c.component->getName(), c.text->name);
            EXPECT_EQ (c.component->getDescription(), c.text->description) << c.text->name;
            EXPECT_EQ (c.component->getHelpText(), c.text->helpText) << c.text->name;
        }
        // The label comes from the component, because the row's text may be null here.
        EXPECT_EQ (c.component->getExplicitFocusOrder(), c.focusOrder) << c.component->getName();
    }

    EXPECT_EQ (editor.inputLabel.getText(), "IN");
    EXPECT_EQ (editor.outputLabel.getText(), "OUT");
    EXPECT_EQ (editor.inputLabel.findColour (juce::Label::textColourId), juce::Colour (0xFFDFDCB9));
}

TEST_F (ProductEditorBaseFixture, ShowValuePopupsFollowTheStoredSetting)
{
    auto& editor = makeEditor (1000);
    auto& settings = editor.preferencesWindow.preferences->settings;
    ASSERT_TRUE (settings.setValuePopupsStatus != nullptr);

    // Both flags are static, so one setting governs every knob and slider in the process and
    // outlives this editor. Ending on true leaves popups enabled for the tests that follow.
    settings.setValuePopupsStatus (false);
    EXPECT_FALSE (hv::HVPopupLabelKnob::showValuePopups);
    EXPECT_FALSE (hv::PopupLabelSlider::showValuePopups);
    settings.setValuePopupsStatus (true);
    EXPECT_TRUE (hv::HVPopupLabelKnob::showValuePopups);
    EXPECT_TRUE (hv::PopupLabelSlider::showValuePopups);
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, PressOutsideTheBurgerMenuClosesItAndOnItsItemsDoesNot)
{
    auto& editor = makeEditor (1000);
    editor.showBurgerMenu();
    ASSERT_TRUE (editor.burgerMenu.isVisible());

    auto* item = editor.burgerMenu.getChildComponent (0);
    ASSERT_NE (item, nullptr);
    // The handler called is the editor's, while the event names the component that was pressed, as
    // when a parent listens to the mouse events of its children. The decision to close rests on
    // that component.
    editor.mouseDown (mouseEvent (*item, {}, {}, {}));
    EXPECT_TRUE (editor.burgerMenu.isVisible());

    // If the press closed the menu, the button's own click would then find it hidden and open it
    // again.
    editor.mouseDown (mouseEvent (editor.menuButton, {}, {}, {}));
    EXPECT_TRUE (editor.burgerMenu.isVisible()) << "the menu button toggles it itself";

    editor.mouseDown (mouseEvent (editor.mainKnob, {}, {}, {}));
    EXPECT_FALSE (editor.burgerMenu.isVisible());
}

TEST_F (ProductEditorBaseFixture, MenuButtonTogglesTheBurgerMenu)
{
    auto& editor = makeEditor (1000);

    editor.menuButton.onClick();
    EXPECT_TRUE (editor.burgerMenu.isVisible());
    editor.menuButton.onClick();
    EXPECT_FALSE (editor.burgerMenu.isVisible());
}

TEST_F (ProductEditorBaseFixture, MessagePopupsShowTheVeilAndTheVeilClosesThem)
{
    auto& editor = makeEditor (1000);

    editor.unsupportedFileTypePopup.setVisible (true);
    // The veil is brought up by this callback, which the test calls by hand after making the popup
    // visible.
    editor.unsupportedFileTypePopup.onWindowOpen();
    EXPECT_TRUE (editor.backgroundVeil.isVisible());
    EXPECT_EQ (editor.backgroundVeil.getBounds(), editor.getLocalBounds());
    EXPECT_FLOAT_EQ (editor.backgroundVeil.alpha, 0.85f);

    // Stands in for a press on the veil, and must hide both the popup and the veil.
    editor.backgroundVeil.callbackOnMouseDown();

    EXPECT_FALSE (editor.unsupportedFileTypePopup.isVisible());
    EXPECT_FALSE (editor.backgroundVeil.isVisible());
}

TEST_F (ProductEditorBaseFixture, NotificationDotsShowOnTheMenuButtonAndItsProductsItem)
{
    auto& editor = makeEditor (1000);

    editor.setNotificationDotsVisible (true);
    EXPECT_TRUE (editor.menuButton.showNotificationDot);
    EXPECT_TRUE (editor.burgerMenu.seeOurProductsButton.showNotificationDot);

    editor.setNotificationDotsVisible (false);
    EXPECT_FALSE (editor.menuButton.showNotificationDot);
    EXPECT_FALSE (editor.burgerMenu.seeOurProductsButton.showNotificationDot);
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, ProductLookAndFeelStaysWhileAnyProductEditorIsOpen)
{
    // Built by hand because makeEditor destroys the editor before it, and this test needs two
    // alive at once, each over its own processor.
    auto first = std::make_unique<ProductBaseEditor> (*processor);
    auto secondProcessor = std::make_unique<ToneDialProcessor>();
    auto second = std::make_unique<ProductBaseEditor> (*secondProcessor);

    // Taken from the second editor, which outlives the first, so the pointer is still good after
    // the first one is gone.
    auto* productStyle = &second->baseLookAndFeel.get();
    EXPECT_EQ (&first->baseLookAndFeel.get(), productStyle) << "one shared look-and-feel";

    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), productStyle);
    // A component with no parent and no look-and-feel of its own falls back to the default one, so
    // it shows what newly created components would get.
    juce::Component later;
    EXPECT_NE (dynamic_cast<hv::BaseLookAndFeel<hv::TonedialColors>*> (&later.getLookAndFeel()), nullptr);

    second.reset();
    juce::Component afterAll;
    // Checked by type and not against productStyle, whose object may be gone once the last editor
    // has released it.
    EXPECT_EQ (dynamic_cast<hv::BaseLookAndFeel<hv::TonedialColors>*> (&afterAll.getLookAndFeel()), nullptr);
    // The processor goes after its editor, which was built on a reference to it.
    secondProcessor.reset();
}

TEST_F (ProductEditorBaseFixture, StateRestoreReachesTheOpenEditorAndNothingAfterIt)
{
    juce::MemoryBlock state;
    processor->cabIrValue.store (1);
    processor->getStateInformation (state);
    // The saved state holds cabinet 1 while the live value returns to 0, so the restore below
    // makes a visible change.
    processor->cabIrValue.store (0);

    auto& editor = makeEditor (1000);
    EXPECT_EQ (editor.cabMenuButton.mode, 0);

    processor->setStateInformation (state.getData(), (int)state.getSize());
    pumpMessages (50);
    EXPECT_EQ (editor.cabMenuButton.mode, 1) << "the restored cabinet shows";

    // A restore with no editor reaches nothing (the sanitizer run checks it); the next editor shows it.
    current.reset();
    // Back to 0, so that the 1 read below can only come from the second restore.
    processor->cabIrValue.store (0);
    processor->setStateInformation (state.getData(), (int)state.getSize());
    // Anything still queued for the destroyed editor would run now.
    pumpMessages (50);
    EXPECT_EQ (processor->cabIrValue.load(), 1);
    EXPECT_EQ (makeEditor (1000).cabMenuButton.mode, 1);
}

TEST_F (ProductEditorBaseFixture, ResizeClosesTheOpenListAndDestructionWithItOpenIsSafe)
{
    ignoreXErrors();
    auto& editor = makeEditor (1000);
    editor.addToDesktop (0);
    editor.setVisible (true);

    editor.irComboBox.showPopup();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.irComboBox.isPopupActive(); }, 2000));
    editor.setSize (1200, 855);
    // No messages are pumped after the resize, so the list must be closed by the resize itself.
    EXPECT_FALSE (editor.irComboBox.isPopupActive());

    editor.irComboBox.showPopup();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.irComboBox.isPopupActive(); }, 2000));
    pumpMessages (50);
    current.reset();
    // Lets the menu's remaining callbacks run after the editor they belonged to has been
    // destroyed.
    pumpMessages (100);
    // The call returns true if it had a menu to dismiss, so false means that none was left open.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "no menu outlives the editor";
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, ChannelLedFollowsTheKnobAgainstTheCrossOvers)
{
    auto config = ProductBaseEditor::productConfig();
    config.hasPowerLed = true;
    auto& editor = makeEditor (1000, config);
    processor->guiState.setProperty (hv::ids::crossOver1, 0.3f, nullptr);
    processor->guiState.setProperty (hv::ids::crossOver2, 0.6f, nullptr);

    // The two cross-overs split the knob's travel into three zones, and a position exactly on a
    // cross-over belongs to the zone above: 0.29 gives image 0, 0.3 gives 1 and 0.6 gives 2.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.29f, 0 }, { 0.3f, 1 },
                                            { 0.5f, 1 }, { 0.6f, 2 },  { 1.0f, 2 } };
    for (const auto& [position, image] : cases)
    {
        editor.updateChannelLed (position);
        EXPECT_EQ (editor.powerLed->imageIndex, image) << position;
    }

    // The knob drives it: at its maximum the last image shows.
    editor.updateChannelLed (0.0f);
    // The image was put back to 0 just before, so reaching 2 has to come from the knob's own
    // change.
    editor.mainKnob.setValue (editor.mainKnob.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (editor.powerLed->imageIndex, 2);
    EXPECT_TRUE (editor.imageComponents.contains (editor.powerLed.get()));

    // Without the LED in the configuration nothing changes.
    auto& plain = makeEditor (1000);
    // The first editor is gone by now, destroyed in makeEditor. Starting from image 0 makes a
    // change visible, as position 1.0 would otherwise select image 2.
    plain.powerLed->imageIndex = 0;
    plain.updateChannelLed (1.0f);
    EXPECT_EQ (plain.powerLed->imageIndex, 0);
    // The LED object exists even when it is not configured, but it has not been added to any
    // parent.
    EXPECT_FALSE (plain.powerLed->isShowing() || plain.powerLed->getParentComponent() != nullptr);
}

TEST_F (ProductEditorBaseFixture, BackgroundLedLightsOverTheSecondHalfOfItsFade)
{
    auto config = ProductBaseEditor::productConfig();
    config.hasBackgroundLed = true;
    setPower (false);
    auto& editor = makeEditor (1000, config);
    ASSERT_EQ (editor.backgroundLed.getAlpha(), 0.0f);

    editor.powerButton->setToggleState (true, juce::sendNotificationSync);
    std::vector<float> alphas;
    for (int tick = 1; tick <= 48; ++tick)
    {
        editor.timerCallback();
        alphas.push_back (editor.backgroundLed.getAlpha());
    }

    // No wait: step n after tick n.
    for (int step = 1; step <= 23; ++step)
        EXPECT_EQ (alphas[(size_t)step - 1], 0.0f) << "step " << step;
    // The fade has 47 steps, and the alpha is 2 * step / 47 - 1, held at 0 while that is negative.
    // Step 23 gives 46/47 - 1, still below zero; step 24 gives 48/47 - 1, about 0.02; step 47
    // gives 1. The tolerance is needed because a JUCE component keeps its alpha in 8 bits.
    EXPECT_NEAR (alphas[23], 2.0f * 24.0f / 47.0f - 1.0f, 0.01f);
    EXPECT_NEAR (alphas[46], 1.0f, 0.01f);
    EXPECT_FALSE (editor.ledFadeActive);

    // Off without the fade option: dark at once.
    editor.powerButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (editor.backgroundLed.getAlpha(), 0.0f);
}

TEST_F (ProductEditorBaseFixture, ReferenceImageSwitchMarksImagesStaleOnAScaleOneDisplay)
{
    auto& editor = makeEditor (1000);
    editor.setSize (1001, 713);
    ASSERT_FALSE (editor.isHighDensityDisplay);
    // The flag must be up beforehand, or finding it down later would prove nothing about the
    // switch.
    ASSERT_TRUE (editor.backgroundImage.resampledImagesReady.load());

    processor->guiState.setProperty (hv::ids::showReferenceImage, true, nullptr);
    pumpMessages (20);

    EXPECT_FALSE (editor.backgroundImage.resampledImagesReady.load());
}

TEST_F (ProductEditorBaseFixture, FirstTickInTheStandaloneApplicationRunsItsSetUpOnce)
{
    // The wrapper type is picked up when a processor is constructed, so the fixture's plug-in
    // processor has to be replaced. The type is put back to undefined straight afterwards, so that
    // it does not carry over to processors made later.
    processor.reset();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<ToneDialProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    auto& editor = makeEditor (1000);
    ASSERT_TRUE (editor.isStandalone);
    // Construction alone must not do the set-up; it waits for the first timer tick.
    EXPECT_FALSE (editor.standaloneSettingsAdded);

    editor.timerCallback();
    EXPECT_TRUE (editor.standaloneSettingsAdded);
    EXPECT_TRUE (editor.standaloneSetUpDone);

    // A plug-in never runs it.
    current.reset();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto plugin = std::make_unique<ToneDialProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // Declared after its processor, so it is destroyed first when the test ends.
    ProductBaseEditor pluginEditor (*plugin);
    pluginEditor.timerCallback();
    EXPECT_FALSE (pluginEditor.standaloneSettingsAdded);
}
