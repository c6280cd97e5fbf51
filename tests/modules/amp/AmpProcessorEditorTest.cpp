// The Amp module's panel: its layout, its ranges and its binding to the module's properties.
#include "modules/amp/AmpProcessorEditor.h"
#include "AmpTestHelpers.h"
#include "identifiers/Identifiers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using namespace amp_testing;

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

    struct SliderRow
    {
        const char* name;
        const char* property;
        double doubleClickValue;
        double defaultDocumentValue;
    };

    const SliderRow rows[] = {
        { "Clipper Input", "ampClipperIn", -3.0, 0.0 },
        { "Clipper Output", "ampClipperOut", 3.0, 4.0 },
        { "Amp Output", "ampDspOut", 0.0, 0.3 },
    };

    TEST (AmpProcessorEditor, ThreeLabelledSlidersOnA400By300Panel)
    {
        auto amp = makeAmp();
        std::unique_ptr<juce::AudioProcessorEditor> editor (amp->createEditor());
        ASSERT_NE (dynamic_cast<AmpProcessorEditor*> (editor.get()), nullptr);

        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), 300);

        int numSliders = 0;
        for (auto* child : editor->getChildren())
            numSliders += dynamic_cast<juce::Slider*> (child) != nullptr ? 1 : 0;
        EXPECT_EQ (numSliders, 3);

        juce::Rectangle<int> previous;
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto* slider = findSlider (*editor, row.name);
            auto* label = findLabel (*editor, row.name);
            ASSERT_NE (slider, nullptr);
            ASSERT_NE (label, nullptr);

            EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearHorizontal);
            EXPECT_EQ (slider->getMinimum(), -6.0);
            EXPECT_EQ (slider->getMaximum(), 6.0);
            EXPECT_DOUBLE_EQ (slider->getInterval(), 0.1);
            EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
            EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
            EXPECT_EQ (slider->getDoubleClickReturnValue(), row.doubleClickValue);

            // Inside the panel, one row under the other, each label left of its slider.
            const auto bounds = slider->getBounds();
            EXPECT_TRUE (editor->getLocalBounds().contains (bounds));
            EXPECT_TRUE (editor->getLocalBounds().contains (label->getBounds()));
            EXPECT_GT (bounds.getWidth(), 150);
            EXPECT_LE (label->getRight(), bounds.getX());
            EXPECT_EQ (label->getY(), bounds.getY());
            EXPECT_TRUE (label->isVisible() && slider->isVisible());
            if (!previous.isEmpty())
            {
                EXPECT_GE (bounds.getY(), previous.getBottom());
            }
            previous = bounds;
        }
    }

    TEST (AmpProcessorEditor, SlidersAndPropertiesFollowEachOther)
    {
        auto amp = makeAmp();
        std::unique_ptr<juce::AudioProcessorEditor> editor (amp->createEditor());

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto* slider = findSlider (*editor, row.name);
            ASSERT_NE (slider, nullptr);

            EXPECT_NEAR (slider->getValue(), row.defaultDocumentValue, 1.0e-9);

            // Moving the slider sets the property and so the DSPs.
            slider->setValue (-4.2);
            EXPECT_NEAR ((double)amp->moduleState.getProperty (row.property), -4.2, 1.0e-9);

            // A property set elsewhere (a restored state) moves the slider.
            amp->moduleState.setProperty (row.property, "1.5", nullptr);
            EXPECT_NEAR (slider->getValue(), 1.5, 1.0e-9);

            // What the double-click returns to.
            slider->setValue (slider->getDoubleClickReturnValue());
            EXPECT_NEAR ((double)amp->moduleState.getProperty (row.property), row.doubleClickValue, 1.0e-9);
        }

        EXPECT_NEAR (amp->getDsp (0).getClipperInputDecibels(), -3.0f, 1.0e-6f);
        EXPECT_NEAR (amp->getDsp (1).getClipperOutputDecibels(), 3.0f, 1.0e-6f);
        EXPECT_NEAR (amp->getDsp (1).getOutputDecibels(), 0.0f, 1.0e-6f);
    }
} // namespace
