// The pitch-shifter and reverb panels, on a stub module with stub parameters: where their controls
// sit and how they follow and set the parameters.
#include "DoublingModule.h"
#include "modules/doubler/PitcherComponent.h"
#include "modules/reverb/SignalsmithReverbComponent.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using module_testing::DoublingModule;

    struct Place
    {
        const char* id;
        juce::Rectangle<int> bounds;
        const char* label;
    };

    void expectPlaces (juce::Component& panel, std::initializer_list<Place> places)
    {
        for (const auto& place : places)
        {
            auto* control = panel.findChildWithID (place.id);
            ASSERT_NE (control, nullptr) << place.id;
            EXPECT_EQ (control->getBounds(), place.bounds) << place.id;

            bool labelled = false;

            for (auto* child : panel.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child);
                    label != nullptr && label->getAttachedComponent() == control)
                    labelled = label->getText() == place.label && label->getBottom() == control->getY();

            EXPECT_TRUE (labelled) << place.id;
        }
    }

    void snapshot (juce::Component& panel, const juce::String& fileName)
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        EXPECT_TRUE (testing_support::saveArtefact (image, fileName));
        EXPECT_TRUE (testing_support::pictureNotBlank (image)) << fileName;
    }

    struct PitcherModule
    {
        DoublingModule module { 0 };
        juce::AudioParameterFloat* pitch = new juce::AudioParameterFloat ({ "pitch", 1 }, "Pitch", -12.0f, 12.0f, 0.0f);
        juce::AudioParameterFloat* maxDelay =
            new juce::AudioParameterFloat ({ "maxDelay", 1 }, "Max Delay", 5.0f, 50.0f, 20.0f);
        juce::AudioParameterChoice* window =
            new juce::AudioParameterChoice ({ "window", 1 }, "Window", { "Hann", "Welch", "Sine" }, 2);

        PitcherModule()
        {
            module.addParameter (pitch);
            module.addParameter (maxDelay);
            module.addParameter (window);
        }
    };

    TEST (PitcherComponent, ComboShowsTheCurrentChoiceAndControlsSitInPlace)
    {
        PitcherModule stub;
        hv::PitcherComponent panel (stub.module, stub.pitch, stub.maxDelay, stub.window);
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
        EXPECT_FALSE (panel.isResizable());

        auto& box = dynamic_cast<juce::ComboBox&> (*panel.findChildWithID ("window"));
        ASSERT_EQ (box.getNumItems(), 3);
        EXPECT_EQ (box.getItemId (0), 1);
        EXPECT_EQ (box.getSelectedId(), 3);
        EXPECT_EQ (box.getText(), "Sine");
        EXPECT_EQ (stub.window->getIndex(), 2);

        expectPlaces (panel,
                      { { "window", { 30, 80, 140, 40 }, "Window Function" },
                        { "pitch", { 50, 0, 100, 100 }, "Pitch" },
                        { "maxDelay", { 100, 0, 100, 100 }, "Max Delay (ms)" } });

        snapshot (panel, "pitcher_panel.png");
    }

    TEST (PitcherComponent, ControlsAndParametersFollowEachOther)
    {
        PitcherModule stub;
        hv::PitcherComponent panel (stub.module, stub.pitch, stub.maxDelay, stub.window);

        auto& box = dynamic_cast<juce::ComboBox&> (*panel.findChildWithID ("window"));
        box.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (stub.window->getIndex(), 1);

        *stub.window = 0;
        testing_support::pumpMessages (50);
        EXPECT_EQ (box.getSelectedId(), 1);

        auto& pitch = dynamic_cast<juce::Slider&> (*panel.findChildWithID ("pitch"));
        EXPECT_EQ (pitch.getMinimum(), -12.0);
        pitch.setValue (7.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (stub.pitch->get(), 7.0f);

        stub.maxDelay->setValueNotifyingHost (stub.maxDelay->convertTo0to1 (35.0f));
        testing_support::pumpMessages (50);
        EXPECT_NEAR (dynamic_cast<juce::Slider&> (*panel.findChildWithID ("maxDelay")).getValue(), 35.0, 1e-4);
    }

    TEST (PitcherComponent, OpensWithoutParameters)
    {
        DoublingModule module (0);
        hv::PitcherComponent panel (module, nullptr, nullptr, nullptr);
        EXPECT_EQ (dynamic_cast<juce::ComboBox&> (*panel.findChildWithID ("window")).getNumItems(), 0);
    }

    TEST (SignalsmithReverbComponent, KnobsSitInTheirHalvesAndSetTheirParameters)
    {
        DoublingModule module (0);
        auto* wet = new juce::AudioParameterFloat ({ "wet", 1 }, "Wet", 0.0f, 1.0f, 0.3f);
        auto* maxWet = new juce::AudioParameterFloat ({ "maxWet", 1 }, "Max Wet", 0.0f, 1.0f, 0.8f);
        module.addParameter (wet);
        module.addParameter (maxWet);

        hv::SignalsmithReverbComponent panel (module, wet, maxWet);
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 200, 400));
        expectPlaces (panel,
                      { { "wet", { 50, 45, 100, 110 }, "Wet" }, { "maxWet", { 50, 245, 100, 110 }, "Max Wet" } });

        auto& maxWetKnob = dynamic_cast<juce::Slider&> (*panel.findChildWithID ("maxWet"));
        EXPECT_NEAR (maxWetKnob.getValue(), 0.8, 1e-6);
        EXPECT_EQ (maxWetKnob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);

        maxWetKnob.setValue (0.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (maxWet->get(), 0.5f);

        wet->setValueNotifyingHost (0.6f);
        testing_support::pumpMessages (50);
        EXPECT_NEAR (dynamic_cast<juce::Slider&> (*panel.findChildWithID ("wet")).getValue(), 0.6, 1e-6);

        snapshot (panel, "reverb_panel.png");
    }
} // namespace
