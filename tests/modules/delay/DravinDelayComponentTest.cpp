// The delay module's developer panel: its layout and its attachments to the module's own tree.
#include "modules/delay/DravinDelayComponent.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "support/DelayHostParameters.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    struct Rig
    {
        Rig()
            : module (host.tree, &tempo)
        {
        }

        testing_support::DelayHostParameters host;
        std::atomic<double> tempo { 120.0 };
        hv::DravinDelayProcessor module;
    };

    hv::DravinDelayComponent::Row* findRow (hv::DravinDelayComponent& panel, const juce::String& text)
    {
        for (int i = 0; i < 6; ++i)
            if (panel.getRow (i).label.getText() == text)
                return &panel.getRow (i);
        return nullptr;
    }

    juce::RangedAudioParameter& parameter (Rig& rig, const char* id)
    {
        auto* p = rig.module.devParameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    std::unique_ptr<hv::DravinDelayComponent> openPanel (Rig& rig)
    {
        std::unique_ptr<hv::DravinDelayComponent> panel (
            dynamic_cast<hv::DravinDelayComponent*> (rig.module.createEditor()));
        EXPECT_NE (panel, nullptr);
        return panel;
    }

    TEST (DravinDelayComponent, RotarySlidersInThreeRows)
    {
        Rig rig;
        auto panel = openPanel (rig);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getBounds().getWidth(), 450);
        EXPECT_EQ (panel->getBounds().getHeight(), 450);
        EXPECT_FALSE (panel->isResizable());

        struct Case
        {
            int panelWidth;
            const char* text;
            juce::Rectangle<int> bounds;
        };
        const Case cases[] = {
            { 450, "High Pass", { 15, 31, 120, 120 } },
            { 450, "Cutoff", { 165, 31, 120, 120 } },
            { 450, "Static Filter", { 315, 31, 120, 120 } },
            { 450, "Ping Pong Offset", { 57, 179, 110, 110 } },
            { 450, "Ping Pong Right Offset", { 282, 179, 110, 110 } },
            { 450, "Width", { 175, 328, 100, 100 } },
            // The top row's leftover pixel stays empty; the middle row's right cell takes its own.
            { 452, "Static Filter", { 315, 31, 120, 120 } },
            { 451, "Ping Pong Offset", { 57, 179, 110, 110 } },
            { 451, "Ping Pong Right Offset", { 283, 179, 110, 110 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.text << " at width " << c.panelWidth);
            panel->setSize (c.panelWidth, 450);
            auto* row = findRow (*panel, c.text);
            ASSERT_NE (row, nullptr);
            EXPECT_EQ (row->slider.getBounds(), c.bounds);
            EXPECT_EQ (row->slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
            EXPECT_EQ (row->slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
            EXPECT_TRUE (row->slider.isTextBoxEditable());

            // The label sits on top of its slider, as wide as it.
            EXPECT_EQ (row->label.getBottom(), c.bounds.getY());
            EXPECT_EQ (row->label.getX(), c.bounds.getX());
            EXPECT_EQ (row->label.getWidth(), c.bounds.getWidth());
        }
    }

    TEST (DravinDelayComponent, SlidersFollowTheModuleParametersBothWays)
    {
        Rig rig;
        auto panel = openPanel (rig);
        ASSERT_NE (panel, nullptr);

        // A parameter change reaches the slider, shown as the parameter's own text.
        auto& cutoff = parameter (rig, "Delay-Cutoff");
        cutoff.setValueNotifyingHost (cutoff.convertTo0to1 (2500.0f));
        testing_support::pumpMessagesUntil ([&] { return findRow (*panel, "Cutoff")->slider.getValue() == 2500.0; });
        auto& cutoffSlider = findRow (*panel, "Cutoff")->slider;
        EXPECT_EQ (cutoffSlider.getValue(), 2500.0);
        EXPECT_EQ (cutoffSlider.getTextFromValue (cutoffSlider.getValue()), "2500");

        // A slider move sets the parameter.
        findRow (*panel, "Width")->slider.setValue (0.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (parameter (rig, "Delay-Width").convertFrom0to1 (parameter (rig, "Delay-Width").getValue()),
                         0.5f);
    }

    TEST (DravinDelayComponent, DoubleClickReturnsToTheDeclaredDefault)
    {
        Rig rig;
        auto panel = openPanel (rig);
        ASSERT_NE (panel, nullptr);

        auto& offset = parameter (rig, "Delay-Ping-Pong-Right-Offset");
        offset.setValueNotifyingHost (offset.convertTo0to1 (1.5f));
        auto& slider = findRow (*panel, "Ping Pong Right Offset")->slider;
        testing_support::pumpMessagesUntil ([&] { return slider.getValue() == 1.5; });

        const juce::Point<float> point { 55.0f, 55.0f };
        slider.mouseDoubleClick (
            testing_support::mouseEvent (slider, point, juce::ModifierKeys::leftButtonModifier, point, 2));
        EXPECT_FLOAT_EQ (offset.convertFrom0to1 (offset.getValue()), -3.0f);
    }

    TEST (DravinDelayComponent, SnapshotOnTheRealModuleShowsEveryRow)
    {
        Rig rig;
        auto panel = openPanel (rig);
        ASSERT_NE (panel, nullptr);
        const auto picture = panel->createComponentSnapshot (panel->getLocalBounds());
        EXPECT_TRUE (testing_support::saveArtefact (picture, "DravinDelayComponent.png"));

        EXPECT_TRUE (testing_support::pictureNotBlank (picture));
        EXPECT_TRUE (testing_support::childrenShownInside (*panel));
        for (int i = 0; i < 6; ++i)
        {
            auto& row = panel->getRow (i);
            EXPECT_TRUE (testing_support::pictureNotBlank (picture, row.slider.getBounds(), 4)) << row.label.getText();
        }
    }
} // namespace
