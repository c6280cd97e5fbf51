/*
 * Opens the editor that a real processor creates and checks its layout, its level slider's link to
 * the module's state tree, and the picture it draws. The panel itself is reached only through its
 * base class, so each test finds the label or slider by type with findChild. Changes are then made
 * at one end, slider, tree or stored state, and read back at the other. Within a test the
 * processor is created before the editor, so the editor is destroyed first.
 */
#include "modules/cab/CabProcessorEditor.h"
#include "CabTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace cab_testing;

    // Looks at direct children only and returns the first match in child order, or null. The
    // parent keeps ownership, so the pointer must not outlive the editor.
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

        // The first layout has the two rows alone.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (100, 110, 200, 40));
        // Two rows of 40 are centred in 400 x 300: x = (400 - 200) / 2 = 100, top = (300 - 80) / 2
        // = 110, and the slider follows at 150.
        EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (100, 150, 200, 40));

        // Later ones count the corner resizer as a third row.
        for (const auto& c : { Case { 400, 320 }, Case { 700, 500 }, Case { 201, 81 } })
        {
            SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
            editor->setSize (c.width, c.height);

            const auto x = (c.width - 200) / 2;
            // Three rows of 40 make 120, so 400 x 320 gives top 100. The 201 x 81 case pins
            // integer division towards zero: x = 1 / 2 = 0 and top = -39 / 2 = -19, partly above
            // the panel.
            const auto top = (c.height - 120) / 2;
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
        // No message loop runs between the two calls, so the slider must write to the tree
        // synchronously.
        EXPECT_DOUBLE_EQ ((double)cab->moduleState.getProperty (hv::ids::convolutionOut), -3.2);
        EXPECT_FLOAT_EQ (cab->getOutputGain(), std::pow (10.0f, -3.2f / 20.0f));

        // A restored state reaches the open panel.
        const char* state = "<?xml version=\"1.0\"?><Cab convolutionOut=\"7.5\"/>";
        cab->setStateInformation (state, (int)std::strlen (state));
        EXPECT_DOUBLE_EQ (slider->getValue(), 7.5);
    }

    TEST (CabProcessorEditor, OpeningClampsAnOutOfRangeLevelAndClicksRestoreTheDefault)
    {
        struct Case
        {
            juce::var stored, expected;
        };
        // Numbers outside -12 to 12 are pulled to the nearer end; values inside, even one stored
        // as text, stay as they are.
        const Case cases[] = { { 20.0, 12.0 }, { -40.0, -12.0 }, { 7.5, 7.5 }, { "-2.5", "-2.5" } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.stored.toString());
            auto cab = makeCab();
            // Must come before createEditor, because the clamping under test happens on opening.
            cab->moduleState.setProperty (hv::ids::convolutionOut, c.stored, nullptr);
            std::unique_ptr<juce::AudioProcessorEditor> editor (cab->createEditor());
            EXPECT_EQ (cab->moduleState[hv::ids::convolutionOut], c.expected);
            // Repeated on plain doubles, because var's own comparison converts between types and
            // tolerates tiny differences.
            EXPECT_EQ ((double)cab->moduleState[hv::ids::convolutionOut], (double)c.expected);
        }

        // Alt-click, the framework's single-click modifier, restores 5 like a double-click.
        auto cab = makeCab();
        std::unique_ptr<juce::AudioProcessorEditor> editor (cab->createEditor());
        auto* slider = findChild<juce::Slider> (*editor);
        ASSERT_NE (slider, nullptr);
        // Moves away from 5 first, so that finding 5 later proves a reset.
        slider->setValue (-7.0);
        const juce::Point<float> point { 30.0f, 20.0f };
        slider->mouseDown (testing_support::mouseEvent (
            *slider, point, juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier, point));
        slider->mouseUp (testing_support::mouseEvent (*slider, point, juce::ModifierKeys::altModifier, point));
        EXPECT_EQ ((double)cab->moduleState[hv::ids::convolutionOut], 5.0);
    }

    TEST (CabProcessorEditor, SnapshotOnTheRealModuleShowsTheLevelRow)
    {
        auto cab = makeCab();
        std::unique_ptr<juce::AudioProcessorEditor> editor (cab->createEditor());
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        // Saved before the checks, so the picture can be looked at even when one of them fails.
        EXPECT_TRUE (testing_support::saveArtefact (picture, "CabProcessorEditor.png"));

        EXPECT_TRUE (testing_support::pictureNotBlank (picture));
        EXPECT_TRUE (testing_support::childrenShownInside (*editor));
        auto* slider = findChild<juce::Slider> (*editor);
        ASSERT_NE (slider, nullptr);
        // The snapshot starts at the editor's origin, so the slider's bounds serve directly as
        // picture coordinates.
        EXPECT_TRUE (testing_support::pictureNotBlank (picture, slider->getBounds(), 4));
    }
} // namespace
