// The product editor's own controls: where they sit, what they are bound to, when they show, what
// their read-outs say, and the advanced panel that swaps them in for the main face.
#include "ToneDialEditorFixture.h"
#include "support/ArdourArrangements.h"
#include "support/MouseEvents.h"

using namespace testing_support;

namespace
{
    using ToneDialEditorTest = ToneDialEditorFixture;

    // Compares the four numbers one by one, so a failure shows which of them is off, and what
    // names the control. EXPECT_NEAR does not stop the test, so one misplaced control does not
    // hide the results for those after it.
    void expectArea (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
    {
        // The expected figures in the tests are rounded to two decimals, such as 273.71, so an
        // exact comparison would fail on the rounding alone.
        constexpr float tolerance = 0.01f;
        EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
        EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
    }

    // The widget is passed twice because placedArea needs it both as a juce::Component, for its
    // whole-pixel position, and as a positioner, for the fractional bounds added to that position.
    // It compiles only for types that are both. getBounds() alone would lose the fraction these
    // tests compare.
    template <typename Widget>
    juce::Rectangle<float> areaOf (Widget& widget)
    {
        return placedArea (widget, widget);
    }

    // Calls the component's mouse handlers directly, so no window is needed and nothing checks
    // that the component is visible or uncovered. Press and release share the centre point,
    // because a JUCE button counts a click only if the release is still over it.
    void click (juce::Component& component)
    {
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        component.mouseDown (mouseEvent (component, centre, left, centre));
        component.mouseUp (mouseEvent (component, centre, {}, centre));
    }
} // namespace

// Compares the fractional layout with fixed figures for one face size. The rectangles hold only
// for 900 x 641, so the size is asserted first and a wrong size ends the test before it can report
// a string of misplaced controls.
TEST_F (ToneDialEditorTest, FaceAt900PlacesEveryControlOnTheCanvas)
{
    auto& e = makeEditor (900);
    ASSERT_EQ (e.getWidth(), 900);
    // The height is 0.713 times the width, cut to a whole number: 0.713 x 900 = 641.7, so 641.
    ASSERT_EQ (e.getHeight(), 641);

    struct Case
    {
        const char* what;
        juce::Rectangle<float> actual;
        juce::Rectangle<float> expected;
    };
    // The meter row's centre line; the pan caption is centred on it, and getMeterRowY() must
    // return the same value.
    const float rowY = 0.97f * 641.0f; // 621.77
    // 0.0285 x 641 = 18.27. The pan caption is measured in this unit: it starts 3.25 units left of
    // the pan knob and is 3 wide, which leaves a quarter unit, about 4.6 pixels, between caption
    // and knob. The last entry has no figures of its own: the note knob must lie exactly where the
    // time knob does, since sync shows one in place of the other.
    const float captionHeight = 0.0285f * 641.0f;
    const Case cases[] = {
        { "main knob", areaOf (e.mainKnob), { 580.0f, 273.71f, 320.0f, 308.48f } },
        { "panel image", areaOf (e.delayPanelImage), { 91.11f, 253.0f, 808.89f, 323.27f } },
        { "pan knob", areaOf (e.panKnob), { 500.4f, 607.03f, 28.8f, 28.8f } },
        { "panel switch", areaOf (e.panelSwitchButton), { 438.21f, 228.2f, 70.2f, 0.2962963f * 70.2f } },
        { "pan caption",
          areaOf (e.panLabel),
          { 500.4f - 3.25f * captionHeight, rowY - 0.5f * captionHeight, 3.0f * captionHeight, captionHeight } },
        { "power switch", areaOf (*e.powerButton), { 156.67f, 334.37f, 122.22f, 162.0f } },
        { "ping-pong disabled", areaOf (e.pingPongDisabledImage), { 693.70f, 447.18f, 155.93f, 98.02f } },
        { "note knob", areaOf (e.delayNoteKnob), areaOf (e.delayTimeKnob) },
    };
    for (const auto& c : cases)
        expectArea (c.actual, c.expected, c.what);

    EXPECT_NEAR (e.getMeterRowY(), 621.77f, 0.01f);
    // The caption's font is as tall as its box, so both must scale by the same factor.
    EXPECT_NEAR (e.panLabel.getFont().getHeight(), captionHeight, 0.01f);
}

// Checks the vertical place of the meters, which depends on whether a row holds one bar or two.
// The output is a pair in both cases, while the input changes from a single bar to a pair with the
// mono input mode.
TEST_F (ToneDialEditorTest, MeterRowsSitOnTheProductRowSingleAndPaired)
{
    struct Case
    {
        bool monoInput;
        bool pairedInput;
    };
    for (const auto c : { Case { true, false }, Case { false, true } })
    {
        // Set before the editor is made, so this checks the layout an editor starts with and not
        // its reaction to a later change.
        processor->guiState.setProperty (hv::ids::monoInputMode, c.monoInput, nullptr);
        // makeEditor destroys the editor of the previous pass, so a reference to it must not be
        // kept from one pass to the next.
        auto& e = makeEditor (900);
        // r is 621.77 and m is 2.05. A paired row has its bars' tops at 621.77 - 2.45 = 619.32 and
        // 621.77 + 1.09 = 622.86; a single bar starts between them, at 621.77 - 0.75 = 621.02.
        const float r = 0.97f * 641.0f, m = 0.0032f * 641.0f;

        EXPECT_NEAR (areaOf (e.inputMeterL).getX(), 90.0f, 0.01f);
        EXPECT_NEAR (areaOf (e.outputMeterL).getX(), 297.0f, 0.01f);
        // Two output channels: always a pair.
        EXPECT_NEAR (areaOf (e.outputMeterL).getY(), r - 1.195f * m, 0.01f);
        EXPECT_NEAR (areaOf (e.outputMeterR).getY(), r + 0.53f * m, 0.01f);
        EXPECT_NEAR (areaOf (e.inputMeterL).getY(), c.pairedInput ? r - 1.195f * m : r - 0.365f * m, 0.01f)
            << "mono input " << c.monoInput;
        // The right input meter must be hidden for a mono input, otherwise a second bar would show
        // beside the single one.
        EXPECT_EQ (e.inputMeterR.isVisible(), c.pairedInput);
    }
}

// Tests each binding in both directions: the host sets the parameter and the control must show it,
// then the control is moved and the parameter must take its value. No messages are pumped in
// between, so both directions have to work within the call itself.
TEST_F (ToneDialEditorTest, EveryBoundControlFollowsItsParameterBothWays)
{
    auto& e = makeEditor();

    struct SliderCase
    {
        juce::Slider* control;
        const char* parameter;
        float fromHost;
        float fromControl;
    };
    const SliderCase sliders[] = {
        { &e.mainKnob, "Amp-Gain", 7.0f, 3.0f },
        { &e.inputFader, "Input-Volume", -6.0f, 4.0f },
        { &e.outputFader, "Output-Volume", -12.0f, 2.0f },
        { &e.depthKnob, "depth", 0.8f, 0.2f },
        { &e.amountKnob, "amount", 0.7f, 0.3f },
        { &e.panKnob, "pan", 30.0f, -40.0f },
        { &e.delayTimeKnob, "Delay-Time", 330.0f, 500.0f },
        { &e.delayNoteKnob, "Delay-Note", 4.0f, 9.0f },
        { &e.delayFeedbackKnob, "Delay-Feedback", 0.6f, 0.25f },
        { &e.delayLevelKnob, "Delay-Level", 0.4f, 0.9f },
    };
    for (const auto& c : sliders)
    {
        SCOPED_TRACE (c.parameter);
        auto* parameter = processor->parameters.getParameter (c.parameter);
        ASSERT_NE (parameter, nullptr);
        // Values a parameter can hold exactly, so both sides compare equal.
        const auto fromHost = parameter->convertFrom0to1 (parameter->convertTo0to1 (c.fromHost));
        // The trip to the 0 to 1 range and back applies the parameter's own steps and limits,
        // giving the value it will really report.
        const auto fromControl = parameter->convertFrom0to1 (parameter->convertTo0to1 (c.fromControl));
        // If the two values were equal after that rounding, moving the control would change
        // nothing and the second half would pass even without a binding.
        ASSERT_NE (fromHost, fromControl);

        setParameter (c.parameter, fromHost);
        EXPECT_NEAR (c.control->getValue(), fromHost, 1.0e-3);
        // The synchronous notification reaches the listeners before setValue returns, so the
        // parameter can be read on the next line.
        c.control->setValue (fromControl, juce::sendNotificationSync);
        EXPECT_NEAR (parameterValue (c.parameter), fromControl, 1.0e-3);
    }

    struct ButtonCase
    {
        juce::Button* control;
        const char* parameter;
    };
    // Delay-On and doubler_power are listed twice because a pedal switch and a panel lamp share
    // each of them, and both controls must follow by themselves.
    const ButtonCase buttons[] = {
        { e.powerButton.get(), "Bypass" },
        { e.switch2.get(), "Delay-On" },
        { &e.delayLed, "Delay-On" },
        { e.switch1.get(), "doubler_power" },
        { &e.speedLampButton, "doubler_power" },
        { &e.pingPongButton, "Delay-Ping-Pong" },
        { &e.syncButton, "Delay-Sync" },
    };
    for (const auto& c : buttons)
    {
        SCOPED_TRACE (c.parameter);
        ASSERT_NE (c.control, nullptr);
        // Three values guarantee real changes whatever state the button starts in. Ending on true
        // matters too: setToggleState sends nothing when the state is already the one asked for,
        // so the switch to false below has to start from on.
        for (const bool on : { true, false, true })
        {
            setParameter (c.parameter, on ? 1.0f : 0.0f);
            EXPECT_EQ (c.control->getToggleState(), on);
        }
        c.control->setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (parameterValue (c.parameter), 0.0f);
        c.control->setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ (parameterValue (c.parameter), 1.0f);
    }
}

// A host uses this lookup to learn which parameter lies under the pointer, for instance to offer
// its automation. Controls without a parameter must give -1, and the greyed ping-pong image must
// give the parameter of the button it replaces.
TEST_F (ToneDialEditorTest, ControlParameterIndexFindsTheParameterUnderEveryControl)
{
    auto& e = makeEditor();

    struct Case
    {
        juce::Component* control;
        const char* parameter; // null: no parameter
    };
    const Case cases[] = {
        { &e.mainKnob, "Amp-Gain" },
        { &e.depthKnob, "depth" },
        { &e.amountKnob, "amount" },
        { &e.delayTimeKnob, "Delay-Time" },
        { &e.delayNoteKnob, "Delay-Note" },
        { &e.delayFeedbackKnob, "Delay-Feedback" },
        { &e.delayLevelKnob, "Delay-Level" },
        { &e.syncButton, "Delay-Sync" },
        { &e.pingPongButton, "Delay-Ping-Pong" },
        { &e.pingPongDisabledImage, "Delay-Ping-Pong" },
        { &e.panKnob, "pan" },
        { e.switch1.get(), "doubler_power" },
        { &e.speedLampButton, "doubler_power" },
        { e.switch2.get(), "Delay-On" },
        { &e.delayLed, "Delay-On" },
        { &e.panelSwitchButton, nullptr },
        { &e.panLabel, nullptr },
        { &e.delayPanelImage, nullptr },
        { &e.panValueLabel, nullptr },
    };
    for (const auto& c : cases)
    {
        // The parameter is used without a null check, so an id added to the table must exist in
        // the processor.
        const auto expected =
            c.parameter != nullptr ? processor->parameters.getParameter (c.parameter)->getParameterIndex() : -1;
        EXPECT_EQ (e.getControlParameterIndex (*c.control), expected)
            << c.control->getName() << " -> " << (c.parameter != nullptr ? c.parameter : "none");
    }
}

TEST_F (ToneDialEditorTest, OpeningThePanelSwapsTheMainFaceForThePanelAndANewEditorStartsClosed)
{
    auto& e = makeEditor();
    juce::Component* mainFace[] = { &e.mainKnob,   e.powerButton.get(), e.switch1.get(),
                                    e.lamp1.get(), e.switch2.get(),     e.lamp2.get() };
    // Checks both faces together, so a control that stays behind on the wrong face is caught in
    // either state. Main face controls must be disabled as well as hidden.
    const auto expectFace = [&] (bool open)
    {
        EXPECT_EQ (e.isAdvancedPanelOpen(), open);
        for (auto* control : mainFace)
        {
            EXPECT_EQ (control->isVisible(), !open) << control->getName();
            EXPECT_EQ (control->isEnabled(), !open) << control->getName();
        }
        // The casts give the braced list one common type, without which it would not compile. The
        // time and note knobs and the ping-pong button are left out because their visibility also
        // depends on sync or on the channels; other tests cover them.
        for (auto* part : { static_cast<juce::Component*> (&e.delayPanelImage),
                            static_cast<juce::Component*> (&e.speedLampButton),
                            static_cast<juce::Component*> (&e.delayLed),
                            static_cast<juce::Component*> (&e.depthKnob),
                            static_cast<juce::Component*> (&e.amountKnob),
                            static_cast<juce::Component*> (&e.delayFeedbackKnob),
                            static_cast<juce::Component*> (&e.delayLevelKnob),
                            static_cast<juce::Component*> (&e.syncButton) })
            EXPECT_EQ (part->isVisible(), open) << part->getName();
        // The switch and everything that stays on both faces.
        EXPECT_TRUE (e.panelSwitchButton.isVisible());
        EXPECT_TRUE (e.inputFader.isVisible());
        EXPECT_TRUE (e.menuButton.isVisible());
    };

    expectFace (false);
    setPanelOpen (true);
    expectFace (true);
    setPanelOpen (false);
    expectFace (false);

    // The panel is left open on purpose, to show that the open state ends with the editor and does
    // not pass to the next one through the processor.
    setPanelOpen (true);
    // This destroys the first editor, so e, mainFace and expectFace must not be used from here on.
    auto& fresh = makeEditor();
    EXPECT_FALSE (fresh.isAdvancedPanelOpen());
    EXPECT_FALSE (fresh.delayPanelImage.isVisible());
    EXPECT_TRUE (fresh.mainKnob.isVisible());
}

// Runs one editor through the three channel configurations with the panel closed and open, so it
// has to adapt while it is showing and not just when it is made.
TEST_F (ToneDialEditorTest, PanAndPingPongFollowTheChannelConfigurationAndThePanel)
{
    struct Case
    {
        int configuration;
        bool open;
        bool panShown;
        bool pingPongShown;
        bool pingPongEnabled;
        bool disabledImageShown;
    };
    // Pan shows only for mono to stereo, whatever the panel does. The ping-pong button is enabled
    // whenever there are two outputs but shows only on the open panel, so in the closed rows it is
    // hidden yet enabled. With mono output the open panel shows the greyed image in its place.
    const Case cases[] = {
        { 0, false, false, false, false, false }, { 0, true, false, false, false, true },
        { 1, false, false, false, true, false },  { 1, true, false, true, true, false },
        { 2, false, true, false, true, false },   { 2, true, true, true, true, false },
    };

    auto& e = makeEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("configuration " + std::to_string (c.configuration) + (c.open ? " open" : " closed"));
        // The panel is still as the previous case left it, so a change of configuration is also
        // tried with the panel open, as from the second row to the third.
        setChannelConfiguration (c.configuration);
        if (e.isAdvancedPanelOpen() != c.open)
            setPanelOpen (c.open);

        EXPECT_EQ (e.panKnob.isVisible(), c.panShown);
        EXPECT_EQ (e.panKnob.isEnabled(), c.panShown);
        EXPECT_EQ (e.panLabel.isVisible(), c.panShown);
        EXPECT_EQ (e.pingPongButton.isVisible(), c.pingPongShown);
        EXPECT_EQ (e.pingPongButton.isEnabled(), c.pingPongEnabled);
        EXPECT_EQ (e.pingPongDisabledImage.isVisible(), c.disabledImageShown);
    }
}

// No messages are pumped after the property changes, so the editor has to update the knob within
// setProperty; an update posted for later would fail here.
TEST_F (ToneDialEditorTest, MonoInputModeAloneHidesAndShowsThePanKnobAtOnce)
{
    setChannelConfiguration (2);
    auto& e = makeEditor();
    ASSERT_TRUE (e.panKnob.isVisible());

    // Configurations 1 and 2 have the same stereo buses and differ only in this property, so false
    // turns mono to stereo into plain stereo, where there is nothing to pan.
    processor->guiState.setProperty (hv::ids::monoInputMode, false, nullptr);
    EXPECT_FALSE (e.panKnob.isVisible());
    processor->guiState.setProperty (hv::ids::monoInputMode, true, nullptr);
    EXPECT_TRUE (e.panKnob.isVisible());
}

TEST_F (ToneDialEditorTest, AnArdourTrackKeepingOneOutputHidesPanAndGreysPingPongUntilItKeepsTwo)
{
    NamedVst3Host host ("Ardour");
    processor->setIHostApplication (&host);
    reconnectAsArdour (*processor, 2, 2, 48000.0, 512);
    // The editor is made while two outputs are kept, so the assertions below establish the full
    // stereo face before an output is taken away.
    auto& e = makeEditor();
    setPanelOpen (true);
    ASSERT_TRUE (e.panKnob.isVisible());
    ASSERT_TRUE (e.pingPongButton.isVisible());

    // The buses stay stereo; the host asked for one output and was refused.
    for (const auto outputs : { 1, 2 })
    {
        const auto oneOutput = outputs == 1;
        SCOPED_TRACE (oneOutput ? "one output kept" : "two outputs kept");
        reconnectAsArdour (*processor, oneOutput ? 1 : 2, outputs, 48000.0, 512);
        // Waits for the pan knob as the sign that the editor has caught up. The remaining controls
        // are checked without another wait, so they must have changed by the same time. The order
        // of the loop, one output and then two, also proves that the controls come back.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return e.panKnob.isVisible() != oneOutput; }));

        EXPECT_EQ (e.panKnob.isVisible(), !oneOutput);
        EXPECT_EQ (e.panKnob.isEnabled(), !oneOutput);
        EXPECT_EQ (e.panLabel.isVisible(), !oneOutput);
        EXPECT_EQ (e.pingPongButton.isVisible(), !oneOutput);
        EXPECT_EQ (e.pingPongButton.isEnabled(), !oneOutput);
        EXPECT_EQ (e.pingPongDisabledImage.isVisible(), oneOutput);
        EXPECT_EQ (e.outputMeterR.isVisible(), !oneOutput);
    }
}

// Covers the two routes to the same swap: a click on the button, which has to reach the parameter,
// and a change by the host, which has to reach the knobs.
TEST_F (ToneDialEditorTest, SyncSwapsTheTimeAndNoteKnobsByClickAndByHost)
{
    auto& e = makeEditor();
    // Makes the starting point independent of the parameter's default.
    setParameter ("Delay-Sync", 0.0f);

    // Both knobs are always checked together, since they occupy one place: if both showed, one
    // would cover the other. The hidden one must also be disabled.
    const auto expectKnobs = [&] (bool timeShown, bool noteShown, const char* when)
    {
        EXPECT_EQ (e.delayTimeKnob.isVisible(), timeShown) << when;
        EXPECT_EQ (e.delayTimeKnob.isEnabled(), timeShown) << when;
        EXPECT_EQ (e.delayNoteKnob.isVisible(), noteShown) << when;
        EXPECT_EQ (e.delayNoteKnob.isEnabled(), noteShown) << when;
    };

    // A new editor leaves both hidden until the panel first opens.
    EXPECT_FALSE (e.delayTimeKnob.isVisible());
    EXPECT_FALSE (e.delayNoteKnob.isVisible());
    setPanelOpen (true);
    expectKnobs (true, false, "open, not synced");

    click (e.syncButton);
    EXPECT_EQ (parameterValue ("Delay-Sync"), 1.0f);
    expectKnobs (false, true, "after a click");

    setParameter ("Delay-Sync", 0.0f);
    expectKnobs (true, false, "after the host cleared sync");
    setParameter ("Delay-Sync", 1.0f);
    expectKnobs (false, true, "after the host set sync");

    // Sync is still on here, so the note knob would show if visibility followed the parameter
    // alone; a closed panel has to hide both.
    setPanelOpen (false);
    expectKnobs (false, false, "closed again");
}

TEST_F (ToneDialEditorTest, ReadOutsShowPanNoteAndTimeTexts)
{
    auto& e = makeEditor();

    struct Case
    {
        const char* parameter;
        float value;
        hv::HVSliderValueLabel* readOut;
        juce::String expected;
    };
    // The sign of the pan appears only as the side the arrow stands on: 30 gives "<30" and -30
    // gives "30>". Delay-Note is a position in a list of note lengths and not a length: 0 is 1/16,
    // 4 is 1/8D and 12 is 1/1.
    const Case cases[] = {
        { "pan", 0.0f, &e.panValueLabel, "C" },
        { "pan", 30.0f, &e.panValueLabel, "<30" },
        { "pan", -30.0f, &e.panValueLabel, "30>" },
        { "Delay-Note", 4.0f, &e.delayNoteValueLabel, "1/8D" },
        { "Delay-Note", 0.0f, &e.delayNoteValueLabel, "1/16" },
        { "Delay-Note", 12.0f, &e.delayNoteValueLabel, "1/1" },
        { "Delay-Time", 330.0f, &e.delayTimeValueLabel, "330 ms" },
    };
    for (const auto& c : cases)
    {
        // Move away first, so the value below is a change.
        setParameter (c.parameter, c.value == 0.0f ? 1.0f : 0.0f);
        setParameter (c.parameter, c.value);
        // The label keeps the unit apart from the number, so the two are joined to compare the
        // text as a whole, such as "330 ms".
        EXPECT_EQ (c.readOut->valueText + c.readOut->suffix, c.expected) << c.parameter << " " << c.value;
    }
}

// A new editor must show the power light at its final level at once and not fade towards it, so
// the level is read without pumping any messages. The parameter's sense is the reverse of its
// name: 1 means the power is on.
TEST_F (ToneDialEditorTest, PowerSwitchFadeStartsFromTheBypassParameter)
{
    for (const bool on : { true, false })
    {
        setParameter ("Bypass", on ? 1.0f : 0.0f);
        auto& e = makeEditor();
        ASSERT_NE (e.fadeablePowerButton, nullptr);
        // The same button seen through a second pointer that gives access to the fade; powerButton
        // is the owner.
        EXPECT_EQ (e.fadeablePowerButton, e.powerButton.get());
        EXPECT_EQ (e.fadeablePowerButton->fadeAlpha, on ? 1.0f : 0.0f) << "power " << on;

        e.setPowerIndicatorLevel (0.25f);
        // 0.25 is exact in binary, so the float can be compared for equality.
        EXPECT_EQ (e.fadeablePowerButton->fadeAlpha, 0.25f);
    }
}

TEST_F (ToneDialEditorTest, NamesAndFocusOrderOfTheProductControls)
{
    auto& e = makeEditor();
    // The table below stores addresses of texts inside this object, so it has to stay alive until
    // the loop ends.
    const auto names = hv::ToneDialComponentNames::getInstance();

    struct Case
    {
        juce::Component* control;
        const hv::ComponentText* text;
        int focusOrder; // 0: none
    };
    // Where the text is null only the focus order is checked. The numbers run from the main face
    // (1 to 6) through pan (7), the practice tools (8 to 11), the IR box and the menu (12, 13) to
    // the panel (14 to 23). A new control in the middle means renumbering those after it.
    const Case cases[] = {
        { &e.panelSwitchButton, &names->advancedPanel, 0 },
        { &e.panKnob, &names->stereoPan, 7 },
        { &e.speedLampButton, &names->vibrelEffect, 14 },
        { &e.delayLed, &names->delayEffect, 15 },
        { &e.amountKnob, &names->vibrelAmount, 16 },
        { &e.depthKnob, &names->vibrelDepth, 17 },
        { &e.delayTimeKnob, &names->delayTimeMs, 18 },
        { &e.delayNoteKnob, &names->delayTimeNote, 19 },
        { &e.delayFeedbackKnob, &names->delayFeedback, 20 },
        { &e.delayLevelKnob, &names->delayLevel, 21 },
        { &e.syncButton, &names->delaySync, 22 },
        { &e.pingPongButton, &names->delayPingPong, 23 },
        { &e.mainKnob, nullptr, 1 },
        { e.powerButton.get(), nullptr, 2 },
        { e.switch1.get(), nullptr, 3 },
        { e.switch2.get(), nullptr, 4 },
        { &e.inputFader, nullptr, 5 },
        { &e.outputFader, nullptr, 6 },
        { &e.irComboBox, nullptr, 12 },
        { &e.menuButton, nullptr, 13 },
        // Shown in the standalone application only; the stop button stands in for the record button.
        { &e.startRecordingButton, nullptr, 8 },
        { &e.stopRecordingButton, nullptr, 8 },
        { &e.recordingFolderButton, nullptr, 9 },
        { &e.metronomeButton, nullptr, 10 },
        { &e.tunerButton, nullptr, 11 },
    };
    for (const auto& c : cases)
    {
        if (c.text != nullptr)
        {
            EXPECT_EQ (c.control->getName(), c.text->name);
            EXPECT_EQ (c.control->getDescription(), c.text->description) << c.text->name;
            EXPECT_EQ (c.control->getHelpText(), c.text->helpText) << c.text->name;
        }
        EXPECT_EQ (c.control->getExplicitFocusOrder(), c.focusOrder) << c.control->getName();
    }
    EXPECT_EQ (e.panLabel.getName(), "Input Pan");
    EXPECT_EQ (e.panLabel.getText(), "PAN");
    EXPECT_EQ (e.panLabel.findColour (juce::Label::textColourId), juce::Colour (0xFFDFDCB9));
}

// In the standalone application Tab walks the face, then the practice tools, then the advanced panel.
TEST_F (ToneDialEditorTest, TabReachesThePracticeToolsBeforeTheAdvancedPanelInTheStandaloneApplication)
{
    // Must come before makeEditor, because the editor is tied to the processor it is built with.
    makeStandaloneProcessor();
    auto& e = makeEditor();
    ASSERT_TRUE (e.isStandalone);
    setPanelOpen (true);

    // The traverser leaves out hidden and disabled components. With the panel open the main knob
    // and the pedal switches drop out, so the list checked below starts at the output fader, whose
    // focus order is 6.
    const auto order = juce::KeyboardFocusTraverser().getAllComponents (&e);
    // Gives the size of the list for a component that is not in it, which the assertion on first
    // then catches.
    const auto indexOf = [&order] (const juce::Component& c)
    { return (int)(std::find (order.begin(), order.end(), &c) - order.begin()); };

    const juce::Component* const expected[] = {
        &e.outputFader, &e.panKnob,    &e.startRecordingButton, &e.recordingFolderButton, &e.metronomeButton,
        &e.tunerButton, &e.irComboBox, &e.menuButton,           &e.speedLampButton,
    };
    const int first = indexOf (*expected[0]);
    ASSERT_LT (first, (int)order.size()) << "the output fader takes focus";
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        // Guards the indexing below if the list ends before the expected sequence does.
        ASSERT_LT (first + (int)i, (int)order.size());
        EXPECT_EQ (order[(size_t)first + i], expected[i])
            << "step " << i << ": " << order[(size_t)first + i]->getName() << " instead of " << expected[i]->getName();
    }

    // While a take runs the stop button holds the record button's place.
    e.startRecordingButton.setVisible (false);
    // The take is imitated by swapping the two buttons by hand; nothing is recorded.
    e.stopRecordingButton.setVisible (true);
    // A visible but disabled button would still be skipped by the traverser.
    e.stopRecordingButton.setEnabled (true);
    const auto during = juce::KeyboardFocusTraverser().getAllComponents (&e);
    const auto stop = std::find (during.begin(), during.end(), &e.stopRecordingButton);
    ASSERT_NE (stop, during.end());
    // Makes sure there is an element before the stop button, since stop - 1 is read next.
    ASSERT_NE (stop, during.begin());
    EXPECT_EQ (*(stop - 1), &e.panKnob);
    EXPECT_EQ (*(stop + 1), &e.recordingFolderButton);
}

// Calls paintOverChildren directly on an empty picture, so whatever appears can come only from the
// overlay and not from the controls. It must draw nothing whether the overlay is switched on or
// off, since its image is not valid.
TEST_F (ToneDialEditorTest, ReferenceOverlayWithTheEmptyResourceDrawsNothing)
{
    auto& e = makeEditor();
    EXPECT_FALSE (e.referenceImage.isValid());

    for (const bool shown : { false, true })
    {
        processor->guiState.setProperty (hv::ids::showReferenceImage, shown, nullptr);
        pumpMessages (20);
        // The last argument clears the image to transparent, so a pixel with any alpha has been
        // drawn on.
        juce::Image overlay (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        {
            // The inner block ends the Graphics object before the pixels are read, so that its
            // drawing is complete.
            juce::Graphics g (overlay);
            e.paintOverChildren (g);
        }
        const juce::Image::BitmapData pixels (overlay, juce::Image::BitmapData::readOnly);
        int drawn = 0;
        for (int y = 0; y < overlay.getHeight(); ++y)
            for (int x = 0; x < overlay.getWidth(); ++x)
                drawn += pixels.getPixelColour (x, y).getAlpha() != 0 ? 1 : 0;
        EXPECT_EQ (drawn, 0) << "overlay " << shown;
    }
}

// The state tree belongs to the processor and outlives the editor, so an editor has to remove its
// listeners when it is destroyed. The test changes the state with no editor present, then checks
// that the next one starts from the changed state.
TEST_F (ToneDialEditorTest, GuiStateChangesAfterTheEditorIsGoneReachNothingButTheNextEditorShowsThem)
{
    setChannelConfiguration (2);
    ASSERT_TRUE (makeEditor().panKnob.isVisible());
    editor.reset();

    // Under AddressSanitizer a listener left behind would touch freed memory here.
    processor->guiState.setProperty (hv::ids::monoInputMode, false, nullptr);
    processor->guiState.setProperty (hv::ids::channelConfig, 1, nullptr);
    processor->guiState.setProperty (hv::ids::showReferenceImage, true, nullptr);
    // Gives any update that was posted before the editor went away a chance to run now, while
    // nothing is there to receive it.
    pumpMessages (50);

    // Stereo in, stereo out: the editor opened next has no pan knob.
    EXPECT_EQ (processor->getChannelConfig(), 1);
    auto& next = makeEditor();
    EXPECT_FALSE (next.panKnob.isVisible());
    EXPECT_FALSE (next.panLabel.isVisible());
}

// Follows one click along the whole chain: the lamp toggles, its parameter changes, and the pedal
// switch bound to the same parameter follows. The pedal switch is hidden while the panel is open
// but must keep up, so that it is right when the main face returns.
TEST_F (ToneDialEditorTest, PanelLampClicksSwitchTheEffectAndItsPedalSwitch)
{
    auto& e = makeEditor();
    setPanelOpen (true);

    struct Case
    {
        juce::Button* lamp;
        juce::Button* pedalSwitch;
        const char* parameter;
    };
    const Case cases[] = {
        { &e.speedLampButton, e.switch1.get(), "doubler_power" },
        { &e.delayLed, e.switch2.get(), "Delay-On" },
    };
    for (const auto& c : cases)
    {
        // Starting from both states shows that a click toggles the effect and does not merely
        // switch it on.
        for (const bool initiallyOn : { false, true })
        {
            setParameter (c.parameter, initiallyOn ? 1.0f : 0.0f);
            click (*c.lamp);
            EXPECT_EQ (parameterValue (c.parameter), initiallyOn ? 0.0f : 1.0f) << c.parameter;
            EXPECT_EQ (c.lamp->getToggleState(), !initiallyOn) << c.parameter;
            EXPECT_EQ (c.pedalSwitch->getToggleState(), !initiallyOn) << c.parameter;
        }
    }
}
