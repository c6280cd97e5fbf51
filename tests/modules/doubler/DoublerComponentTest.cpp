// The Doubler's developer panel: controls bound to the module tree and to "amount" and "depth".
#include "modules/doubler/DoublerComponent.h"
#include "DoublerTestHelpers.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace doubler_testing;

    template <typename ComponentType>
    ComponentType* findControl (juce::Component& panel, const juce::String& id)
    {
        return dynamic_cast<ComponentType*> (panel.findChildWithID (id));
    }

    TEST (DoublerComponent, OffersAControlForEverySettingAndBothParameters)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        ASSERT_TRUE (doubler->hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());
        ASSERT_NE (dynamic_cast<hv::DoublerComponent*> (editor.get()), nullptr);

        for (auto* id : { "pitchMax",
                          "pitchLeft",
                          "pitchRight",
                          "delayRampTime",
                          "modDepth",
                          "modDepthMax",
                          "modDepthStart",
                          "modMaxDelayLength",
                          "modLfoFreq",
                          "delayLeft",
                          "delayRight",
                          "panLeft",
                          "panRight",
                          "wetTrimDB",
                          "wetGain",
                          "dryGain",
                          "allPassFreq",
                          "amount",
                          "depth" })
            EXPECT_NE (findControl<juce::Slider> (*editor, id), nullptr) << id;

        for (auto* id : { "mute1",
                          "mute1_05",
                          "mute2",
                          "mute2_05",
                          "bypassPitchers",
                          "bypassModulators",
                          "bypassAllPass",
                          "polarity" })
            EXPECT_NE (findControl<juce::ToggleButton> (*editor, id), nullptr) << id;

        auto* window = findControl<juce::ComboBox> (*editor, "window");
        ASSERT_NE (window, nullptr);
        ASSERT_EQ (window->getNumItems(), 3);

        struct Item
        {
            int id;
            const char* text;
        };

        for (const auto& item : { Item { 1, "Hann" }, Item { 2, "Welch" }, Item { 3, "Sine" } })
            EXPECT_EQ (window->getItemText (window->indexOfItemId (item.id)), item.text);

        // Rows are laid out for any size without overlapping.
        editor->setSize (600, editor->getHeight());
        auto* first = findControl<juce::Slider> (*editor, "amount");
        auto* second = findControl<juce::Slider> (*editor, "depth");
        EXPECT_FALSE (first->getBounds().intersects (second->getBounds()));
        EXPECT_GT (first->getWidth(), 0);
    }

    TEST (DoublerComponent, ControlsWriteTheTreeOnlyWhenTheUserChangesThem)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        applyProductVoicing (*doubler);

        // Values outside the sliders' travel stay as they are when the panel opens.
        doubler->moduleState.setProperty (hv::ids::delayLeft, 500.0, nullptr);
        const auto before = doubler->moduleState.createCopy();

        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());
        testing_support::pumpMessages (50);
        EXPECT_TRUE (doubler->moduleState.isEquivalentTo (before));

        // The panel shows the tree.
        EXPECT_EQ (findControl<juce::ComboBox> (*editor, "window")->getSelectedId(), 3);
        EXPECT_DOUBLE_EQ (findControl<juce::Slider> (*editor, "delayRight")->getValue(), 12.4);
        EXPECT_TRUE (findControl<juce::ToggleButton> (*editor, "bypassAllPass")->getToggleState());

        // The user picks Welch, mutes a tap and moves a slider.
        findControl<juce::ComboBox> (*editor, "window")->setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ ((int)doubler->moduleState[hv::ids::window], 2);
        EXPECT_EQ (doubler->getPitcher (0).getTapA().getWindowFunction(), 2);
        EXPECT_EQ (doubler->getPitcher (1).getTapB().getWindowFunction(), 2);

        findControl<juce::ToggleButton> (*editor, "mute2")->setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE ((bool)doubler->moduleState[hv::ids::mute2]);
        EXPECT_TRUE (doubler->getPitcher (1).isTapAMuted());

        findControl<juce::Slider> (*editor, "delayRight")->setValue (2.5, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ ((double)doubler->moduleState[hv::ids::delayRight], 2.5);

        // The tree changes elsewhere (a restored state): the panel follows on the message thread.
        doubler->moduleState.setProperty (hv::ids::window, 1, nullptr);
        doubler->moduleState.setProperty (hv::ids::mute2, false, nullptr);
        doubler->moduleState.setProperty (hv::ids::delayLeft, 7.5, nullptr);
        testing_support::pumpMessages (50);

        EXPECT_EQ (findControl<juce::ComboBox> (*editor, "window")->getSelectedId(), 1);
        EXPECT_FALSE (findControl<juce::ToggleButton> (*editor, "mute2")->getToggleState());
        EXPECT_DOUBLE_EQ (findControl<juce::Slider> (*editor, "delayLeft")->getValue(), 7.5);
    }

    TEST (DoublerComponent, AmountAndDepthSlidersFollowAndSetTheParameters)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());

        auto* amount = findControl<juce::Slider> (*editor, "amount");
        auto* depth = findControl<juce::Slider> (*editor, "depth");
        EXPECT_EQ (amount->getMaximum(), 100.0);
        EXPECT_EQ (depth->getValue(), 50.0);

        ParameterHost::set (*host.depth, 80.0f);
        EXPECT_EQ (depth->getValue(), 80.0);

        amount->setValue (100.0, juce::sendNotificationSync);
        EXPECT_EQ (host.amount->get(), 100.0f);
        EXPECT_EQ (doubler->getWetGainLinear(), 1.0f);

        // Without parameters the panel still opens; its two sliders stand alone.
        hv::DoublerProcessor bare (nullptr, nullptr, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> bareEditor (bare.createEditor());
        ASSERT_NE (bareEditor, nullptr);
        findControl<juce::Slider> (*bareEditor, "depth")->setValue (3.0, juce::sendNotificationSync);
    }

    TEST (DoublerComponent, LaysOutItsControlsAtTheirPlaces)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());
        ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 700, 810));
        EXPECT_FALSE (editor->isResizable());

        struct Place
        {
            const char* id;
            juce::Rectangle<int> bounds;
            const char* label;
        };

        const Place places[] = {
            { "pitchLeft", { 66, 30, 100, 100 }, "Pitch Left Cents" },
            { "pitchRight", { 533, 30, 100, 100 }, "Pitch Right Cents" },
            { "delayLeft", { 76, 190, 80, 80 }, "Delay Left" },
            { "panRight", { 543, 330, 80, 80 }, "Pan Right" },
            { "mute1_05", { 96, 480, 40, 40 }, "Mute L 0.5" },
            { "bypassModulators", { 96, 560, 40, 40 }, "Bypass Modulators" },
            { "pitchMax", { 153, 590, 80, 80 }, "Pitch Max Cents" },
            { "window", { 20, 612, 80, 40 }, "Window" },
            { "allPassFreq", { 466, 562, 100, 100 }, "Allpass Freq" },
            { "bypassAllPass", { 663, 540, 40, 40 }, "Bypass Allpass" },
            { "polarity", { 663, 580, 40, 40 }, "Polarity" },
            { "amount", { 289, 50, 120, 120 }, "Amount" },
            { "depth", { 299, 250, 100, 100 }, "Depth" },
            { "delayRampTime", { 241, 425, 100, 100 }, "Delay Ramp Time" },
            { "wetTrimDB", { 357, 425, 100, 100 }, "Wet Trim" },
            { "dryGain", { 241, 550, 100, 100 }, "Dry Gain" },
            { "wetGain", { 357, 550, 100, 100 }, "Wet Gain" },
            { "modDepth", { 20, 707, 100, 100 }, "Mod Depth" },
            { "modMaxDelayLength", { 440, 707, 100, 100 }, "Mod Max Delay" },
            { "modLfoFreq", { 580, 707, 100, 100 }, "Mod LFO Freq" },
        };

        for (const auto& place : places)
        {
            auto* control = editor->findChildWithID (place.id);
            ASSERT_NE (control, nullptr) << place.id;
            EXPECT_EQ (control->getBounds(), place.bounds) << place.id;

            // The row's label is the one attached to the control.
            juce::Label* label = nullptr;

            for (auto* child : editor->getChildren())
                if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getAttachedComponent() == control)
                    label = l;

            ASSERT_NE (label, nullptr) << place.id;
            EXPECT_EQ (label->getText(), place.label);

            if (dynamic_cast<juce::ToggleButton*> (control) != nullptr)
                EXPECT_EQ (label->getRight(), control->getX()) << place.id;
            else
                EXPECT_EQ (label->getBottom(), control->getY()) << place.id;
        }

        juce::Image image (juce::Image::ARGB, 700, 810, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        EXPECT_TRUE (testing_support::saveArtefact (image, "doubler_panel.png"));

        // Black ground, and the three outlines in their darkened colours.
        EXPECT_EQ (image.getPixelAt (350, 20).getARGB(), 0xff000000u);
        EXPECT_EQ (image.getPixelAt (233, 300).getARGB(), 0xff005b00u);
        EXPECT_EQ (image.getPixelAt (350, 675).getARGB(), 0xff0000b6u);
        EXPECT_EQ (image.getPixelAt (694, 650).getARGB(), 0xff5b005bu);
    }

    TEST (DoublerComponent, SlidersCarryTheirRangesAndDoubleClickValues)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());

        struct Row
        {
            const char* id;
            double minimum, maximum, interval, doubleClick;
            bool enabled;
        };

        const Row rows[] = {
            { "pitchLeft", -100.0, 100.0, 0.01, 0.0, false },
            { "pitchRight", -100.0, 100.0, 0.01, 0.0, false },
            { "pitchMax", 12.0, 20.0, 0.01, 18.0, true },
            { "delayRampTime", 3.0, 50.0, 0.01, 30.0, true },
            { "delayLeft", 0.0, 30.0, 0.01, 0.0, true },
            { "delayRight", 0.0, 30.0, 0.01, 0.0, true },
            { "panLeft", -1.0, 1.0, 0.1, -1.0, false },
            { "panRight", -1.0, 1.0, 0.1, 1.0, false },
            { "wetTrimDB", -12.0, 0.0, 0.1, 0.0, true },
            { "wetGain", 0.0, 1.0, 0.01, 0.5, false },
            { "dryGain", 0.0, 1.0, 0.01, 0.0, true },
            { "modDepth", 0.0, 1.0, 0.01, 0.0, false },
            { "modDepthStart", 0.0, 1.0, 0.01, 0.5, true },
            { "modDepthMax", 0.0, 1.0, 0.01, 1.0, true },
            { "modMaxDelayLength", 5.0, 50.0, 0.1, 10.0, true },
            { "modLfoFreq", 0.01, 0.5, 0.01, 0.05, true },
            { "allPassFreq", 100.0, 10000.0, 1.0, 1000.0, true },
        };

        for (const auto& row : rows)
        {
            auto* slider = findControl<juce::Slider> (*editor, row.id);
            ASSERT_NE (slider, nullptr) << row.id;
            EXPECT_EQ (slider->getMinimum(), row.minimum) << row.id;
            EXPECT_EQ (slider->getMaximum(), row.maximum) << row.id;
            EXPECT_EQ (slider->getInterval(), row.interval) << row.id;
            EXPECT_EQ (slider->getDoubleClickReturnValue(), row.doubleClick) << row.id;
            EXPECT_EQ (slider->isEnabled(), row.enabled) << row.id;
            EXPECT_EQ (slider->getSliderStyle(), juce::Slider::RotaryVerticalDrag) << row.id;
            EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxBelow) << row.id;
            EXPECT_TRUE (slider->getTextValueSuffix().isEmpty()) << row.id;

            // A double-click on an enabled slider stores exactly its value.
            if (row.enabled)
            {
                slider->setValue (row.maximum, juce::sendNotificationSync);
                slider->mouseDoubleClick (testing_support::mouseEvent (*slider, {}, {}, {}, 2));
                EXPECT_EQ ((double)doubler->moduleState[juce::Identifier (row.id)], row.doubleClick) << row.id;

                // So does an alt-click.
                slider->setValue (row.minimum, juce::sendNotificationSync);
                const auto altClick =
                    juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
                slider->mouseDown (testing_support::mouseEvent (*slider, {}, altClick, {}));
                slider->mouseUp (testing_support::mouseEvent (*slider, {}, juce::ModifierKeys::altModifier, {}));
                EXPECT_EQ ((double)doubler->moduleState[juce::Identifier (row.id)], row.doubleClick) << row.id;
            }
        }

        // "Allpass Freq" has 1000 at mid-travel.
        auto* allPass = findControl<juce::Slider> (*editor, "allPassFreq");
        EXPECT_NEAR (allPass->getSkewFactor(), 0.2890648263178878, 1e-12);
        EXPECT_NEAR (allPass->valueToProportionOfLength (1000.0), 0.5, 1e-9);
        allPass->setValue (allPass->proportionOfLengthToValue (0.5), juce::sendNotificationSync);
        EXPECT_EQ ((double)doubler->moduleState[hv::ids::allPassFreq], 1000.0);
    }

    TEST (DoublerComponent, DisabledSlidersFollowTheTreeButIgnoreTheMouse)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());

        struct Case
        {
            const char* id;
            double value;
        };

        const Case cases[] = { { "pitchLeft", -7.25 }, { "pitchRight", 9.5 }, { "panLeft", -0.4 },
                               { "panRight", 0.6 },    { "wetGain", 0.35 },   { "modDepth", 0.8 } };

        for (const auto& c : cases)
            doubler->moduleState.setProperty (juce::Identifier (c.id), c.value, nullptr);

        testing_support::pumpMessages (50);

        for (const auto& c : cases)
        {
            auto* slider = findControl<juce::Slider> (*editor, c.id);
            EXPECT_FALSE (slider->isEnabled()) << c.id;
            EXPECT_DOUBLE_EQ (slider->getValue(), c.value) << c.id;

            // A drag across the knob and a double-click change nothing.
            const auto centre = slider->getLocalBounds().getCentre().toFloat();
            slider->mouseDown (
                testing_support::mouseEvent (*slider, centre, juce::ModifierKeys::leftButtonModifier, centre));
            slider->mouseDrag (testing_support::mouseEvent (
                *slider, centre.translated (0, -60), juce::ModifierKeys::leftButtonModifier, centre, 1, true));
            slider->mouseUp (testing_support::mouseEvent (*slider, centre.translated (0, -60), {}, centre, 1, true));
            slider->mouseDoubleClick (testing_support::mouseEvent (*slider, centre, {}, centre, 2));

            EXPECT_DOUBLE_EQ (slider->getValue(), c.value) << c.id;
            EXPECT_DOUBLE_EQ ((double)doubler->moduleState[juce::Identifier (c.id)], c.value) << c.id;
        }
    }

    TEST (DoublerComponent, WindowOutsideTheChoicesLeavesNoSelection)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        doubler->moduleState.setProperty (hv::ids::window, 7, nullptr);
        const auto before = doubler->moduleState.createCopy();

        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());
        testing_support::pumpMessages (50);

        EXPECT_EQ (findControl<juce::ComboBox> (*editor, "window")->getSelectedId(), 0);
        EXPECT_TRUE (doubler->moduleState.isEquivalentTo (before));
    }

    TEST (DoublerComponent, DoubleClickOnAmountOrDepthSetsTheParameterDefault)
    {
        ParameterHost host;
        testing_support::ScopedLogCapture quiet;
        auto doubler = makeDoubler (host);
        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler->createEditor());

        for (auto* id : { "amount", "depth" })
        {
            auto* slider = findControl<juce::Slider> (*editor, id);
            slider->setValue (90.0, juce::sendNotificationSync);
            slider->mouseDoubleClick (testing_support::mouseEvent (*slider, {}, {}, {}, 2));
            EXPECT_EQ (slider->getValue(), 50.0) << id;
        }

        EXPECT_EQ (host.amount->get(), 50.0f);
        EXPECT_EQ (host.depth->get(), 50.0f);
    }
} // namespace
