#include "modules/zelta/ZeltaProcessorEditor.h"
#include "ZeltaTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using namespace zelta_testing;

    juce::Slider* findSlider (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->getName() == name)
                return slider;
        return nullptr;
    }

    juce::Label* findLabel (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return label;
        return nullptr;
    }

    TEST (ZeltaProcessorEditor, AResizablePanelWithThreeLabelledSliders)
    {
        Zelta1Processor zelta;
        ASSERT_TRUE (zelta.hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor (zelta.createEditor());
        ASSERT_NE (dynamic_cast<ZeltaProcessorEditor*> (editor.get()), nullptr);

        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), 300);
        EXPECT_TRUE (editor->isResizable());

        struct Case
        {
            const char* name;
            double minimum, maximum, interval, doubleClick;
        };

        int row = 0;
        for (const auto& c : { Case { "Drive", 0.0, 30.0, 0.01, 20.0 },
                               Case { "Amount", 0.0, 1.0, 0.01, 0.4 },
                               Case { "Out Boost", -6.0, 6.0, 0.1, 0.0 } })
        {
            SCOPED_TRACE (c.name);
            auto* slider = findSlider (*editor, c.name);
            auto* label = findLabel (*editor, c.name);
            ASSERT_NE (slider, nullptr);
            ASSERT_NE (label, nullptr);

            EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearHorizontal);
            EXPECT_EQ (slider->getMinimum(), c.minimum);
            EXPECT_EQ (slider->getMaximum(), c.maximum);
            EXPECT_DOUBLE_EQ (slider->getInterval(), c.interval);
            EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
            // The double-click value is given in single precision.
            EXPECT_EQ (slider->getDoubleClickReturnValue(), (double)(float)c.doubleClick);

            // A centred column of 200 x 40 rows, each label above its slider.
            EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (100, 30 + 80 * row, 200, 40));
            EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (100, 70 + 80 * row, 200, 40));
            ++row;
        }
    }

    TEST (ZeltaProcessorEditor, SlidersAndTreePropertiesFollowEachOther)
    {
        Zelta1Processor zelta;
        std::unique_ptr<juce::AudioProcessorEditor> editor (zelta.createEditor());
        auto* drive = findSlider (*editor, "Drive");
        auto* amount = findSlider (*editor, "Amount");
        auto* boost = findSlider (*editor, "Out Boost");
        ASSERT_TRUE (drive != nullptr && amount != nullptr && boost != nullptr);

        EXPECT_DOUBLE_EQ (drive->getValue(), 20.0);
        EXPECT_NEAR (amount->getValue(), 0.4, 1.0e-7);
        EXPECT_DOUBLE_EQ (boost->getValue(), 3.0);

        // The panel moves the module.
        drive->setValue (12.0);
        boost->setValue (-2.0);
        amount->setValue (0.25);
        EXPECT_DOUBLE_EQ ((double)zelta.moduleState[hv::ids::zeltaDrive], 12.0);
        EXPECT_FLOAT_EQ (zelta.getDriveGain(), std::pow (10.0f, 12.0f / 20.0f));
        EXPECT_FLOAT_EQ (zelta.getOutGain(), std::pow (10.0f, -14.0f / 20.0f));
        EXPECT_FLOAT_EQ (zelta.getAmount(), 0.25f);

        // A restored state reaches the open panel.
        const char* state =
            "<?xml version=\"1.0\"?><Zelta1 zeltaDrive=\"20.7\" zeltaAmount=\"0.4\" zeltaOutBoost=\"3.0\"/>";
        zelta.setStateInformation (state, (int)std::strlen (state));
        EXPECT_DOUBLE_EQ (drive->getValue(), 20.7);
        EXPECT_DOUBLE_EQ (amount->getValue(), 0.4);
        EXPECT_DOUBLE_EQ (boost->getValue(), 3.0);
    }

    TEST (ZeltaProcessorEditor, DoubleClicksStoreGridValues)
    {
        struct Case
        {
            const char* name;
            const char* property;
            double stored;
        };
        const Case cases[] = { { "Drive", "zeltaDrive", 20.0 },
                               { "Amount", "zeltaAmount", 0.4 },
                               { "Out Boost", "zeltaOutBoost", 0.0 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Zelta1Processor zelta;
            std::unique_ptr<juce::AudioProcessorEditor> editor (zelta.createEditor());
            auto* slider = findSlider (*editor, c.name);
            ASSERT_NE (slider, nullptr);
            slider->setValue (slider->getMinimum());

            const juce::Point<float> point { 30.0f, 20.0f };
            slider->mouseDoubleClick (
                testing_support::mouseEvent (*slider, point, juce::ModifierKeys::leftButtonModifier, point, 2));
            EXPECT_EQ ((double)zelta.moduleState[c.property], c.stored);
        }
    }

    TEST (ZeltaProcessorEditor, SnapshotOnTheRealModuleShowsEveryRow)
    {
        Zelta1Processor zelta;
        std::unique_ptr<juce::AudioProcessorEditor> editor (zelta.createEditor());
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (testing_support::saveArtefact (picture, "ZeltaProcessorEditor.png"));

        EXPECT_TRUE (testing_support::pictureNotBlank (picture));
        EXPECT_TRUE (testing_support::childrenShownInside (*editor));
        for (const auto* name : { "Drive", "Amount", "Out Boost" })
        {
            auto* slider = findSlider (*editor, name);
            ASSERT_NE (slider, nullptr) << name;
            EXPECT_TRUE (testing_support::pictureNotBlank (picture, slider->getBounds(), 4)) << name;
        }
    }
} // namespace
