// The Amp module's panel: its layout, its ranges and its binding to the module's properties.
#include "modules/amp/AmpProcessorEditor.h"
#include "AmpTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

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
            EXPECT_EQ (slider->getInterval(), (double)0.1f);
            EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
            EXPECT_EQ (slider->getTextBoxWidth(), 50);
            EXPECT_EQ (slider->getTextBoxHeight(), 20);
            EXPECT_TRUE (slider->isTextBoxEditable());
            EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
            EXPECT_EQ (slider->getDoubleClickReturnValue(), row.doubleClickValue);

            EXPECT_TRUE (label->isVisible() && slider->isVisible());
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

    /** Counts every property change of a tree, so a test can tell "wrote the same value" from
        "wrote nothing". */
    struct PropertyWriteCounter : juce::ValueTree::Listener
    {
        explicit PropertyWriteCounter (juce::ValueTree t)
            : tree (std::move (t))
        {
            tree.addListener (this);
        }
        ~PropertyWriteCounter() override { tree.removeListener (this); }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++writes; }

        juce::ValueTree tree;
        int writes = 0;
    };

    TEST (AmpProcessorEditor, RowsFormACentredColumnThatCountsTheCornerResizerLater)
    {
        auto amp = makeAmp();
        std::unique_ptr<juce::AudioProcessorEditor> editor (amp->createEditor());
        EXPECT_TRUE (editor->isResizable());

        // The first layout runs before the corner resizer exists: six rows, label above slider.
        const char* texts[] = { "Clipper Input", "Clipper Output", "Amp Output" };
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (texts[i]);
            ASSERT_NE (findLabel (*editor, texts[i]), nullptr);
            ASSERT_NE (findSlider (*editor, texts[i]), nullptr);
            EXPECT_EQ (findLabel (*editor, texts[i])->getBounds(), juce::Rectangle<int> (100, 30 + 80 * i, 200, 40));
            EXPECT_EQ (findSlider (*editor, texts[i])->getBounds(), juce::Rectangle<int> (100, 70 + 80 * i, 200, 40));
        }

        // Later layouts count the corner resizer as a seventh row; it goes back to the corner.
        struct Case
        {
            int width, height, x, firstY;
        };
        const Case cases[] = { { 400, 340, 100, 30 }, { 600, 500, 200, 110 }, { 400, 260, 100, -10 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
            editor->setSize (c.width, c.height);
            ASSERT_EQ (editor->getNumChildComponents(), 7);
            EXPECT_EQ (findLabel (*editor, "Clipper Input")->getPosition(), juce::Point<int> (c.x, c.firstY));
            EXPECT_EQ (findSlider (*editor, "Amp Output")->getPosition(), juce::Point<int> (c.x, c.firstY + 200));
            EXPECT_EQ (editor->getChildComponent (6)->getBounds().getBottomRight(),
                       juce::Point<int> (c.width, c.height));
        }
    }

    TEST (AmpProcessorEditor, OpeningThePanelOnGridValuesWritesNothing)
    {
        // Stored as numbers and as a restored document's text.
        for (const auto& stored : { juce::var (-3.0), juce::var ("-3.0"), juce::var (-5.9) })
        {
            SCOPED_TRACE (stored.toString());
            auto amp = makeAmp();
            amp->moduleState.setProperty (hv::ids::ampClipperIn, stored, nullptr);
            PropertyWriteCounter counter (amp->moduleState);

            std::unique_ptr<juce::AudioProcessorEditor> editor (amp->createEditor());
            testing_support::pumpMessages (50);

            EXPECT_EQ (counter.writes, 0);
            EXPECT_EQ (amp->moduleState[hv::ids::ampClipperIn], stored);
            EXPECT_EQ (findSlider (*editor, "Clipper Input")
                           ->getTextFromValue (findSlider (*editor, "Clipper Input")->getValue()),
                       juce::String ((double)stored, 1));
        }
    }

    TEST (AmpProcessorEditor, DoubleClickAndAltClickStoreExactDefaults)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            for (bool altClick : { false, true })
            {
                auto amp = makeAmp();
                std::unique_ptr<juce::AudioProcessorEditor> editor (amp->createEditor());
                auto* slider = findSlider (*editor, row.name);
                ASSERT_NE (slider, nullptr);
                slider->setValue (-5.0);

                const juce::Point<float> centre { 40.0f, 20.0f };
                if (altClick)
                {
                    const juce::ModifierKeys mods (juce::ModifierKeys::altModifier
                                                   | juce::ModifierKeys::leftButtonModifier);
                    slider->mouseDown (testing_support::mouseEvent (*slider, centre, mods, centre));
                    slider->mouseUp (
                        testing_support::mouseEvent (*slider, centre, juce::ModifierKeys::altModifier, centre));
                }
                else
                {
                    slider->mouseDoubleClick (testing_support::mouseEvent (
                        *slider, centre, juce::ModifierKeys::leftButtonModifier, centre, 2));
                }

                EXPECT_EQ ((double)amp->moduleState[row.property], row.doubleClickValue) << "alt-click " << altClick;
            }
        }
    }

    TEST (AmpProcessorEditor, SnapshotOnTheRealModuleShowsEveryRow)
    {
        auto amp = makeAmp();
        std::unique_ptr<juce::AudioProcessorEditor> editor (amp->createEditor());
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (testing_support::saveArtefact (picture, "AmpProcessorEditor.png"));

        EXPECT_TRUE (testing_support::pictureNotBlank (picture));
        EXPECT_TRUE (testing_support::childrenShownInside (*editor));
        for (const auto& row : rows)
        {
            auto* slider = findSlider (*editor, row.name);
            ASSERT_NE (slider, nullptr) << row.name;
            EXPECT_TRUE (testing_support::pictureNotBlank (picture, slider->getBounds(), 4)) << row.name;
        }
    }
} // namespace
