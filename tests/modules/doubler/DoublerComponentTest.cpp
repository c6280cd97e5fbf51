// The Doubler's developer panel: controls bound to the module tree and to "amount" and "depth".
#include "modules/doubler/DoublerComponent.h"
#include "DoublerTestHelpers.h"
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
} // namespace
