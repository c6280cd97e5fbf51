#include "modules/cab/CabProcessorEditor.h"
#include "CabTestHelpers.h"
#include "identifiers/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace cab_testing;

    template <typename ComponentType>
    ComponentType* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* c = dynamic_cast<ComponentType*> (child))
                return c;
        return nullptr;
    }

    TEST (CabProcessorEditor, AResizablePanelWithACentredLabelAndLevelSlider)
    {
        auto cab = makeCab();
        ASSERT_TRUE (cab->hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor (cab->createEditor());
        ASSERT_NE (dynamic_cast<CabProcessorEditor*> (editor.get()), nullptr);

        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), 300);
        EXPECT_TRUE (editor->isResizable());

        auto* label = findChild<juce::Label> (*editor);
        auto* slider = findChild<juce::Slider> (*editor);
        ASSERT_NE (label, nullptr);
        ASSERT_NE (slider, nullptr);

        EXPECT_EQ (label->getText(), "Convolution Out");
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (slider->getMinimum(), -12.0);
        EXPECT_EQ (slider->getMaximum(), 12.0);
        EXPECT_DOUBLE_EQ (slider->getInterval(), 0.1);
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_EQ (slider->getTextBoxWidth(), 50);
        EXPECT_EQ (slider->getTextBoxHeight(), 20);
        EXPECT_TRUE (slider->isTextBoxEditable());

        struct Case
        {
            int width, height;
        };

        for (const auto& c : { Case { 400, 300 }, Case { 700, 500 }, Case { 201, 81 } })
        {
            SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
            editor->setSize (c.width, c.height);

            const auto x = (c.width - 200) / 2;
            const auto top = (c.height - 80) / 2;
            EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (x, top, 200, 40));
            EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (x, top + 40, 200, 40));
        }
    }

    TEST (CabProcessorEditor, TheSliderAndTheTreePropertyFollowEachOther)
    {
        auto cab = makeCab();
        std::unique_ptr<juce::AudioProcessorEditor> editor (cab->createEditor());
        auto* slider = findChild<juce::Slider> (*editor);
        ASSERT_NE (slider, nullptr);

        EXPECT_DOUBLE_EQ (slider->getValue(), 5.0);

        slider->setValue (-3.2);
        EXPECT_DOUBLE_EQ ((double)cab->moduleState.getProperty (hv::ids::convolutionOut), -3.2);
        EXPECT_FLOAT_EQ (cab->getOutputGain(), std::pow (10.0f, -3.2f / 20.0f));

        // A restored state reaches the open panel.
        const char* state = "<?xml version=\"1.0\"?><Cab convolutionOut=\"7.5\"/>";
        cab->setStateInformation (state, (int)std::strlen (state));
        EXPECT_DOUBLE_EQ (slider->getValue(), 7.5);
    }
} // namespace
