// The gate window over a parameter tree with the product's two gate parameters.
#include "processor/ParameterFactory.h"
#include "settings/HVGateSettingsWindow.h"

#include "support/BareProcessor.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // The threshold runs from -127 to 20 dB in steps of 0.5. Its skew puts the default at the
    // middle of the travel: -60 lies 67/147 = 0.456 of the way up, and 0.456 to the power 0.882 is
    // 0.5.
    juce::AudioProcessorValueTreeState::ParameterLayout gateParameters()
    {
        ParameterVector list;
        addBoolParameter (list, { "Gate-Enable", 1 }, true);
        addFloatParameter (list, { "Gate-Threshold", 1 }, { -127.0f, 20.0f, 0.5f, 0.8821585f }, -60.0f);
        return { list.begin(), list.end() };
    }

    /** Records what reaches the host of one parameter. */
    struct HostSide : juce::AudioProcessorParameter::Listener
    {
        // Values arrive normalised to 0..1, so a test has to convert them back before comparing
        // them with dB.
        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override {}

        std::vector<float> values;
    };

    /** Stands in for the editor behind the window. */
    struct EditorStandIn : juce::Component
    {
        // An opaque ground keeps the pixels around the window the same from one snapshot to the
        // next.
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    /** The window as a 1350-px-wide editor shows it: 0.84 of the editor's width, 0.28 of that high,
        centred in an editor-sized stand-in. */
    struct GateWindowFixture : ::testing::Test
    {
        static constexpr float editorWidth = 1350.0f;
        static constexpr float editorHeight = 1350.0f * 0.713f;

        // Sets the switch before the window is built, so the window starts from that state instead
        // of seeing a change. The window is added hidden, and its gate state is updated before it
        // is shown. A test that opens twice must reset the window in between, because make_unique
        // builds the new one while the old one still exists.
        void open (bool gateOn)
        {
            setRaw ("Gate-Enable", gateOn ? 1.0f : 0.0f);
            window = std::make_unique<HVGateSettingsWindow> (parameters);
            editor.setSize ((int)editorWidth, (int)std::ceil (editorHeight));
            editor.addChildComponent (*window);

            // For the 1350 px editor this gives a window of 1134 by about 317.5 px, with its left
            // edge at 108.
            const auto w = 0.84f * editorWidth;
            const auto h = 0.28f * w;
            gate().updateGateEnabledState();
            window->setVisible (true);
            window->onWindowOpen();
            window->setFloatBounds ({ (editorWidth - w) / 2.0f, (editorHeight - h) / 2.0f, w, h });
        }

        // Takes the value in the parameter's own units, such as dB or 0 and 1, and sends it the
        // way a host change goes, so listeners hear it. The id must be in the tree.
        void setRaw (const juce::String& id, float value)
        {
            auto* p = parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // The tree stores this value in the parameter's own units, so it compares directly with dB
        // and needs no conversion.
        float raw (const juce::String& id) { return parameters.getRawParameterValue (id)->load(); }

        HVGateSettingsComponent& gate() { return *window->gateSettings; }

        /** The window with the close button that straddles its corner, over the editor's black. */
        juce::Image snapshot() { return editor.createComponentSnapshot (snapshotArea(), true, 1.0f); }

        juce::Rectangle<int> snapshotArea() const
        {
            // The net effect is 30 px more at the top, left and right and none at the bottom: a
            // window 1134 px wide gives a picture 1194 px wide.
            return window->getBounds().expanded (0, 30).withTrimmedBottom (30).expanded (30, 0);
        }

        /** Where a control of the window lies in the snapshot. */
        juce::Rectangle<int> inSnapshot (juce::Component& control)
        {
            // Both rectangles are in the editor's pixels before the subtraction. The control must
            // still be inside the open window, or there is no path to the editor to convert along.
            return editor.getLocalArea (&control, control.getLocalBounds()) - snapshotArea().getPosition();
        }

        /** A point inside the marker, in the gate component's pixels. */
        juce::Point<int> markerPoint()
        {
            // The marker's box is a square of side a that travels the slider's width less a, so it
            // stays inside at both ends. In a 400 by 40 area at the origin, a is 22, and at p =
            // 0.5 the point is x = 378 * 0.5 + 11 = 200 and y = 20 - 4.4 = 15.6.
            auto& s = gate().thresholdSlider;
            const auto r = s.floatLocalBounds;
            const auto a = 0.55f * r.getHeight();
            const auto p = (float)s.valueToProportionOfLength (s.getValue());
            const auto cx = r.getX() + (r.getWidth() - a) * p + a / 2.0f;
            const auto cy = r.getCentreY() - 0.2f * a;
            return s.getPosition() + juce::Point<float> (cx, cy).roundToInt();
        }

        juce::Colour markerColour()
        {
            // Only the gate component is drawn, at scale 1, so the marker's point indexes the
            // image without an offset.
            const auto image = gate().createComponentSnapshot (gate().getLocalBounds(), true, 1.0f);
            return image.getPixelAt (markerPoint().x, markerPoint().y);
        }

        // The order of these members matters, as they are destroyed from the last to the first:
        // the window goes before the editor that holds it and the parameters it is bound to, and
        // JUCE itself is shut down after all of them.
        juce::ScopedJuceInitialiser_GUI gui;
        testing_support::BareProcessor processor;
        juce::AudioProcessorValueTreeState parameters { processor, nullptr, "PARAMETERS", gateParameters() };
        EditorStandIn editor;
        std::unique_ptr<HVGateSettingsWindow> window;
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
    };

    // The switch defaults to on, so the off state seen here comes from the value that open() sets.
    TEST_F (GateWindowFixture, OpenedWithTheGateOffGreysTheThresholdRow)
    {
        open (false);
        EXPECT_FALSE (gate().onTick.getToggleState());
        EXPECT_TRUE (gate().offTick.getToggleState());
        EXPECT_EQ (gate().thresholdLabel.findColour (juce::Label::textColourId), juce::Colour (100, 100, 100));
        EXPECT_FALSE (gate().thresholdSlider.isEnabled());
        EXPECT_FALSE (gate().levelMeter.enabled);
        EXPECT_EQ (markerColour(), juce::Colour (127, 0, 0));
    }

    TEST_F (GateWindowFixture, HostSwitchesTheGateOnAndOff)
    {
        open (false);
        setRaw ("Gate-Enable", 1.0f);
        // The wait's own result is not checked. If the switch never arrives, the "Off" tick stays
        // on and the next expectation fails.
        testing_support::pumpMessagesUntil ([this] { return gate().onTick.getToggleState(); });

        EXPECT_FALSE (gate().offTick.getToggleState());
        EXPECT_EQ (gate().thresholdLabel.findColour (juce::Label::textColourId), juce::Colour (200, 200, 200));
        EXPECT_TRUE (gate().thresholdSlider.isEnabled());
        EXPECT_TRUE (gate().levelMeter.enabled);
        EXPECT_EQ (markerColour(), juce::Colour (228, 49, 49));

        // Off again: the pair shows "Off", not neither.
        setRaw ("Gate-Enable", 0.0f);
        testing_support::pumpMessagesUntil ([this] { return !gate().onTick.getToggleState(); });
        EXPECT_TRUE (gate().offTick.getToggleState());
        EXPECT_FALSE (gate().thresholdSlider.isEnabled());
    }

    TEST_F (GateWindowFixture, ClickingOffSwitchesTheParameter)
    {
        open (true);
        // triggerClick posts the click instead of running it, so the parameter changes only once
        // messages are pumped.
        gate().offTick.triggerClick();
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([this] { return raw ("Gate-Enable") < 0.5f; }));
        EXPECT_TRUE (gate().offTick.getToggleState());
        EXPECT_FALSE (gate().thresholdSlider.isEnabled());
    }

    TEST_F (GateWindowFixture, ResetDotReturnsTheThresholdToItsDefault)
    {
        open (true);
        setRaw ("Gate-Threshold", -20.0f);
        // Starting away from the default makes the reset visible. No messages are pumped here, so
        // the slider must have followed the parameter already.
        ASSERT_FLOAT_EQ ((float)gate().thresholdSlider.getValue(), -20.0f);

        HostSide host;
        auto* threshold = parameters.getParameter ("Gate-Threshold");
        // Added after the threshold was moved, so that change is not recorded and the values seen
        // are those the reset sends.
        threshold->addListener (&host);
        gate().resetButton.triggerClick();
        // An EXPECT rather than an ASSERT, so a timeout still reaches removeListener. Returning
        // early would leave the parameter with a pointer to a listener that has gone out of scope.
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([this] { return raw ("Gate-Threshold") == -60.0f; }));
        threshold->removeListener (&host);

        EXPECT_FLOAT_EQ ((float)gate().thresholdSlider.getValue(), -60.0f);
        ASSERT_FALSE (host.values.empty());
        EXPECT_FLOAT_EQ (threshold->convertFrom0to1 (host.values.back()), -60.0f);
    }

    TEST_F (GateWindowFixture, ResetDotShowsItsHintWhileHovered)
    {
        open (true);
        auto& dot = gate().resetButton;
        const auto centre = dot.getLocalBounds().getCentre().toFloat();
        EXPECT_FALSE (gate().resetTooltip.isVisible());
        // The handlers are called directly, so the test needs no real pointer over the dot.
        dot.mouseEnter (testing_support::mouseEvent (dot, centre, {}, centre));
        EXPECT_TRUE (gate().resetTooltip.isVisible());
        EXPECT_EQ (gate().resetTooltip.text, "Reset gate");
        // The hint sits left of the dot.
        EXPECT_LT (gate().resetTooltip.getRight(), dot.getX());
        dot.mouseExit (testing_support::mouseEvent (dot, centre, {}, centre));
        EXPECT_FALSE (gate().resetTooltip.isVisible());
    }

    // The bubble rides above the marker, in the gate component's pixels, from one end of the travel to
    // the other; it shows whole numbers of dB.
    TEST_F (GateWindowFixture, ValueBubbleFollowsTheMarker)
    {
        open (true);
        auto& s = gate().thresholdSlider;
        auto& bubble = gate().valueLabel;
        const auto h = s.floatLocalBounds.getHeight();
        const auto left = (float)s.getX() + s.floatLocalBounds.getX();
        const auto top = (float)s.getY() + s.floatLocalBounds.getY();
        // The marker's centre starts 0.15 h inside the left edge and stops as far inside the right
        // one. With h = 40 and a width of 400, the travel is 388 and the centre runs from 6 to
        // 394.
        const auto travel = s.floatLocalBounds.getWidth() - 0.3f * h;

        for (const auto value : { -127.0, -60.0, 20.0 })
        {
            SCOPED_TRACE (value);
            s.setValue (value, juce::sendNotificationSync);
            s.positionValueLabel();
            const auto p = (float)s.valueToProportionOfLength (value);
            // floatBounds is relative to the bubble's own whole-pixel position, so the two are
            // added to get the exact place in the gate component.
            const auto placed = bubble.floatBounds + bubble.getPosition().toFloat();
            EXPECT_NEAR (placed.getCentreX(), left + 0.15f * h + p * travel, 0.01f);
            EXPECT_NEAR (placed.getBottom(), top + 0.2f * h - bubble.gapAbove, 0.01f);
            // One and a half times the slider's height: 60 px for h = 40.
            EXPECT_NEAR (placed.getWidth(), 2.0f * 0.75f * h, 0.01f);
        }

        bubble.setValue (-60.0f);
        EXPECT_EQ (bubble.valueText, "-60");
    }

    TEST_F (GateWindowFixture, PanelOutlineTakesThePopupOutlineColour)
    {
        open (true);
        // At a height of 100 px the one-pixel outline lies exactly on the second row and column.
        auto& g = gate();
        // Replaces the bounds the window gave the component. The samples below are taken midway
        // along the top and left edges, clear of the corners, and then just inside the outline.
        g.setFloatBounds ({ 0.0f, 0.0f, 400.0f, 100.0f });
        const auto image = g.createComponentSnapshot (g.getLocalBounds(), true, 1.0f);
        const auto outline = MetronomeColors::getInstance()->popupOutline;
        EXPECT_EQ (image.getPixelAt (200, 1), outline);
        EXPECT_EQ (image.getPixelAt (1, 50), outline);
        EXPECT_EQ (image.getPixelAt (200, 5), colours->panelBackground);
    }

    TEST_F (GateWindowFixture, SnapshotsOffAndOnShowEveryControlAndChangeOnlyTheSwitchAndThresholdRows)
    {
        testing_support::ignoreXErrors();
        juce::Image pictures[2];
        juce::Rectangle<int> titleArea, ticksArea, thresholdArea;
        // Off comes first, so pictures[0] is the gate off and pictures[1] the gate on. The areas
        // are overwritten on each pass, which is fine because both windows are opened at the same
        // size.
        for (const auto on : { false, true })
        {
            open (on);
            if (on)
            {
                // A signal at -12 dB that clipped a moment ago.
                auto& meter = gate().levelMeter;
                // The meter takes peaks only while enabled, hence only in the pass with the gate
                // on. The full-scale peak lights the clip and the next one keeps it lit, but the
                // level has only fallen to 0.95 by then. It is set to 0.25 directly, as letting it
                // decay would take more than 25 further updates.
                feedLevelMeter (meter, 1.0f);
                feedLevelMeter (meter, 0.25f);
                meter.level = 0.25f;
            }
            auto& picture = pictures[on ? 1 : 0];
            picture = snapshot();
            EXPECT_TRUE (testing_support::saveArtefact (picture, on ? "gate-window-on.png" : "gate-window-off.png"));

            auto& g = gate();
            EXPECT_TRUE (testing_support::pictureNotBlank (picture));
            EXPECT_TRUE (testing_support::shownInside (g,
                                                       g.getLocalBounds(),
                                                       { &g.title,
                                                         &g.gateLabel,
                                                         &g.onTick,
                                                         &g.onLabel,
                                                         &g.offTick,
                                                         &g.offLabel,
                                                         &g.thresholdLabel,
                                                         &g.thresholdSlider,
                                                         &g.levelMeter,
                                                         &g.resetButton }))
                << (on ? "on" : "off");
            titleArea = inSnapshot (g.title);
            ticksArea = inSnapshot (g.onTick).getUnion (inSnapshot (g.offTick));
            thresholdArea = inSnapshot (g.thresholdSlider);
            // The areas are already measured, since g and its controls end here. The next pass
            // then builds its window with no older one still bound to the parameters.
            window.reset();
        }

        // Switching the gate on (with a signal playing) moves the tick and lights the threshold row;
        // the title stays as it was.
        const auto changed = [&] (juce::Rectangle<int> area)
        { return testing_support::pixelMismatches (pictures[0], pictures[1], area); };
        EXPECT_EQ (changed (titleArea), 0);
        EXPECT_GT (changed (ticksArea), 0);
        // More than a tenth of the row's pixels must differ, so a few changed pixels are not
        // enough: an area of 600 by 40 needs over 2400.
        EXPECT_GT (changed (thresholdArea), thresholdArea.getWidth() * thresholdArea.getHeight() / 10);
    }
} // namespace

namespace
{
    // A tree without the switch: the ticks stay unbound and show neither option; the threshold row
    // is still there and bound.
    TEST (GateSettingsComponent, WithoutTheSwitchParameter)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        testing_support::BareProcessor processor;
        ParameterVector list;
        addFloatParameter (list, { "Gate-Threshold", 1 }, { -127.0f, 20.0f, 0.5f, 0.8821585f }, -60.0f);
        juce::AudioProcessorValueTreeState parameters {
            processor, nullptr, "PARAMETERS", { list.begin(), list.end() }
        };

        HVGateSettingsComponent gate (parameters);
        // With nothing to bind to, the ticks are left out of a radio group, which is what id 0
        // means, and neither is on.
        EXPECT_EQ (gate.enableAttachment, nullptr);
        EXPECT_FALSE (gate.onTick.getToggleState());
        EXPECT_FALSE (gate.offTick.getToggleState());
        EXPECT_EQ (gate.onTick.getRadioGroupId(), 0);
        EXPECT_TRUE (gate.thresholdSlider.isVisible());
        EXPECT_FLOAT_EQ ((float)gate.thresholdSlider.getValue(), -60.0f);
        // A double click returns the slider to the parameter's default, given in dB and not as a
        // 0..1 value.
        EXPECT_DOUBLE_EQ (gate.thresholdSlider.getDoubleClickReturnValue(), -60.0);
    }
} // namespace
