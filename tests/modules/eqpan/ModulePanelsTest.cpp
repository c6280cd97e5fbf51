// The developer panels of the equaliser and the panner: bound to the tree properties and to the
// "pan" parameter, and opening them changes nothing.
#include "EqPanTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "modules/eq/SimpleEQComponent.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "modules/panner/PannerComponent.h"
#include "modules/panner/PannerProcessor.h"
#include "resources/BinaryData.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using hv::PannerProcessor;
    using hv::SimpleEQProcessor;

    juce::String stateText (SimpleEQProcessor& eq)
    {
        juce::MemoryBlock block;
        eq.getStateInformation (block);
        return block.toString();
    }

    TEST (SimpleEQComponent, EveryPropertyHasOneControlAndOpeningChangesNothing)
    {
        SimpleEQProcessor eq;
        eq.setStateInformation (BinaryData::Vesper_Vovi_EQ_xml, BinaryData::Vesper_Vovi_EQ_xmlSize);
        eq.moduleState.setProperty (hv::ids::lowCutFreq, 0.0, nullptr); // below the slider's range
        const auto before = stateText (eq);

        std::unique_ptr<juce::AudioProcessorEditor> panel (eq.createEditor());
        ASSERT_NE (dynamic_cast<hv::SimpleEQComponent*> (panel.get()), nullptr);
        EXPECT_GT (panel->getWidth(), 0);

        for (int i = 0; i < eq.moduleState.getNumProperties(); ++i)
        {
            const auto name = eq.moduleState.getPropertyName (i).toString();
            SCOPED_TRACE (name);
            auto* control = panel->findChildWithID (name);
            ASSERT_NE (control, nullptr);

            if (name.endsWith ("On"))
            {
                EXPECT_EQ (dynamic_cast<juce::ToggleButton&> (*control).getToggleState(),
                           (bool)eq.moduleState.getProperty (name));
            }
            else if (name != "lowCutFreq")
            {
                // The knob shows the stored value on its grid; the tree keeps it as it was.
                auto& slider = dynamic_cast<juce::Slider&> (*control);
                EXPECT_NEAR (
                    slider.getValue(), (double)eq.moduleState.getProperty (name), slider.getInterval() / 2 + 1e-9);
            }
        }

        EXPECT_EQ (panel->getNumChildComponents(), 7 + 19 * 2 + 7); // titles, labelled sliders, toggles
        EXPECT_EQ (stateText (eq), before);
    }

    TEST (SimpleEQComponent, ControlsAndTreeFollowEachOther)
    {
        SimpleEQProcessor eq;
        std::unique_ptr<juce::AudioProcessorEditor> panel (eq.createEditor());

        auto& gain = dynamic_cast<juce::Slider&> (*panel->findChildWithID ("midMidPeakGain"));
        gain.setValue (-4.5, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ ((double)eq.moduleState.getProperty (hv::ids::midMidPeakGain), -4.5);

        auto& on = dynamic_cast<juce::ToggleButton&> (*panel->findChildWithID ("highCutOn"));
        on.setToggleState (false, juce::sendNotificationSync);
        EXPECT_FALSE ((bool)eq.moduleState.getProperty (hv::ids::highCutOn));

        eq.moduleState.setProperty (hv::ids::highShelfFreq, "5000.0", nullptr); // as a restore sets it
        EXPECT_DOUBLE_EQ (dynamic_cast<juce::Slider&> (*panel->findChildWithID ("highShelfFreq")).getValue(), 5000.0);
        EXPECT_EQ (eq.moduleState.getProperty (hv::ids::highShelfFreq).toString(), "5000.0");
    }

    TEST (PannerComponent, AKnobAttachedToThePanParameter)
    {
        auto parameters = PannerProcessor::getParameters();
        auto* pan = dynamic_cast<juce::AudioParameterFloat*> (parameters[0].get());
        PannerProcessor panner (pan);

        std::unique_ptr<juce::AudioProcessorEditor> panel (panner.createEditor());
        ASSERT_NE (dynamic_cast<hv::PannerComponent*> (panel.get()), nullptr);
        EXPECT_EQ (panel->getWidth(), 200);
        EXPECT_EQ (panel->getHeight(), 200);

        auto& knob = dynamic_cast<juce::Slider&> (*panel->findChildWithID ("pan"));
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (knob.getTextBoxWidth(), 50);
        EXPECT_EQ (knob.getTextBoxHeight(), 20);
        EXPECT_EQ (knob.getTextFromValue (-25.0), "25>");

        bool hasPanLabel = false;
        for (auto* child : panel->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                hasPanLabel = hasPanLabel || label->getText() == "Pan";
        EXPECT_TRUE (hasPanLabel);

        knob.setValue (-40.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (pan->get(), -40.0f);

        pan->setValueNotifyingHost (pan->convertTo0to1 (60.0f));
        testing_support::pumpMessages (50);
        EXPECT_DOUBLE_EQ (knob.getValue(), 60.0);
    }

    juce::Image snapshot (juce::Component& panel, const juce::String& fileName)
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        EXPECT_TRUE (testing_support::saveArtefact (image, fileName));
        EXPECT_TRUE (testing_support::pictureNotBlank (image)) << fileName;
        EXPECT_TRUE (testing_support::visibleDescendantsInside (panel)) << fileName;
        return image;
    }

    TEST (SimpleEQComponent, BandsSitInTheirColumnsAtBothSizes)
    {
        SimpleEQProcessor eq;
        std::unique_ptr<juce::AudioProcessorEditor> panel (eq.createEditor());
        ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1000, 550));
        EXPECT_FALSE (panel->isResizable());

        struct Place
        {
            const char* id;
            juce::Rectangle<int> at1000, at800;
        };

        const Place places[] = {
            { "lowShelfGain", { 187, 61, 115, 115 }, { 150, 50, 90, 90 } },
            { "midMidPeakGain", { 437, 61, 115, 115 }, { 350, 50, 90, 90 } },
            { "highShelfGain", { 687, 61, 115, 115 }, { 550, 50, 90, 90 } },
            { "lowCutOn", { 105, 179, 105, 50 }, { 80, 135, 80, 50 } },
            { "highCutOn", { 855, 179, 105, 50 }, { 680, 135, 80, 50 } },
            { "lowCutFreq", { 62, 244, 105, 105 }, { 50, 200, 80, 80 } },
            { "highCutFreq", { 812, 244, 105, 105 }, { 650, 200, 80, 80 } },
            { "lowCutQ", { 62, 427, 101, 101 }, { 50, 350, 76, 76 } },
            { "highMidPeakQ", { 562, 427, 101, 101 }, { 450, 350, 76, 76 } },
        };

        for (const auto& place : places)
            EXPECT_EQ (panel->findChildWithID (place.id)->getBounds(), place.at1000) << place.id;

        snapshot (*panel, "equaliser_panel.png");

        panel->setSize (800, 450);

        for (const auto& place : places)
            EXPECT_EQ (panel->findChildWithID (place.id)->getBounds(), place.at800) << place.id;

        // Labels: the slider's name above it, "On" left of each switch.
        for (auto* child : panel->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                auto* owner = label->getAttachedComponent();
                ASSERT_NE (owner, nullptr);

                if (dynamic_cast<juce::ToggleButton*> (owner) != nullptr)
                    EXPECT_EQ (label->getText(), "On");
                else
                    EXPECT_EQ (label->getBottom(), owner->getY()) << label->getText();
            }

        EXPECT_EQ (dynamic_cast<juce::Label*> (panel->getChildComponent (0))->getText(), "Low Cut Freq");
    }

    TEST (SimpleEQComponent, SkewedSlidersHaveTheirCentreAtMidTravel)
    {
        SimpleEQProcessor eq;
        std::unique_ptr<juce::AudioProcessorEditor> panel (eq.createEditor());

        struct Centre
        {
            const char* id;
            double skew, centre;
        };

        const Centre centres[] = {
            { "lowCutFreq", 0.5757166424934449, 150.0 },        { "lowCutQ", 0.5134702290554963, 1.0 },
            { "lowShelfFreq", 0.47820625490461277, 250.0 },     { "lowShelfQ", 0.365250769624197, 1.0 },
            { "lowMidPeakFreq", 0.22990455846863825, 1000.0 },  { "lowMidPeakQ", 0.18665241123894336, 1.0 },
            { "midMidPeakFreq", 0.22990455846863825, 1000.0 },  { "midMidPeakQ", 0.18665241123894336, 1.0 },
            { "highMidPeakFreq", 0.22990455846863825, 1000.0 }, { "highMidPeakQ", 0.18665241123894336, 1.0 },
            { "highShelfFreq", 0.41800473067594224, 5000.0 },   { "highShelfQ", 0.365250769624197, 1.0 },
            { "highCutFreq", 0.8180678991012515, 10000.0 },     { "highCutQ", 0.5134702290554963, 1.0 },
        };

        for (const auto& c : centres)
        {
            auto& slider = dynamic_cast<juce::Slider&> (*panel->findChildWithID (c.id));
            EXPECT_NEAR (slider.getSkewFactor(), c.skew, 1e-12) << c.id;

            // Mid-travel stores exactly the centre.
            slider.setValue (slider.proportionOfLengthToValue (0.5), juce::sendNotificationSync);
            EXPECT_EQ ((double)eq.moduleState.getProperty (juce::Identifier (c.id)), c.centre) << c.id;
        }

        for (auto* id : { "lowShelfGain", "highMidPeakGain" })
            EXPECT_EQ (dynamic_cast<juce::Slider&> (*panel->findChildWithID (id)).getSkewFactor(), 1.0) << id;
    }

    TEST (SimpleEQComponent, DoubleClicksStoreTheirValuesExactly)
    {
        SimpleEQProcessor eq;
        std::unique_ptr<juce::AudioProcessorEditor> panel (eq.createEditor());

        struct Row
        {
            const char* id;
            double minimum, maximum, interval, doubleClick;
        };

        const Row rows[] = {
            { "lowCutFreq", 0.0, 500.0, 1.0, 0.0 },
            { "lowShelfFreq", 20.0, 1000.0, 1.0, 200.0 },
            { "lowShelfGain", -12.0, 12.0, 0.1, 0.0 },
            { "lowMidPeakFreq", 20.0, 20000.0, 1.0, 500.0 },
            { "lowMidPeakQ", 0.025, 40.0, 0.01, 1.0 },
            { "highMidPeakFreq", 20.0, 20000.0, 1.0, 4000.0 },
            { "highShelfFreq", 1000.0, 22000.0, 1.0, 8000.0 },
            { "highShelfQ", 0.18, 5.65, 0.01, 1.0 },
            { "highCutFreq", 1000.0, 22000.0, 1.0, 22000.0 },
            { "highCutQ", 0.3, 3.0, 0.01, 1.0 },
        };

        for (const auto& row : rows)
        {
            auto& slider = dynamic_cast<juce::Slider&> (*panel->findChildWithID (row.id));
            EXPECT_EQ (slider.getMinimum(), row.minimum) << row.id;
            EXPECT_EQ (slider.getMaximum(), row.maximum) << row.id;
            EXPECT_EQ (slider.getInterval(), row.interval) << row.id;
            EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag) << row.id;
            EXPECT_TRUE (slider.getTextValueSuffix().isEmpty()) << row.id;

            slider.setValue (row.minimum + (row.maximum - row.minimum) * 0.37, juce::sendNotificationSync);
            slider.mouseDoubleClick (testing_support::mouseEvent (slider, {}, {}, {}, 2));
            EXPECT_EQ ((double)eq.moduleState.getProperty (juce::Identifier (row.id)), row.doubleClick) << row.id;
        }

        // A gain step of a tenth stores the nearest double to the tenth.
        auto& gain = dynamic_cast<juce::Slider&> (*panel->findChildWithID ("lowShelfGain"));
        gain.setValue (-2.94, juce::sendNotificationSync);
        EXPECT_EQ ((double)eq.moduleState.getProperty (hv::ids::lowShelfGain), -2.9);
    }

    TEST (SimpleEQComponent, ClickingABandSwitchOffWritesFalse)
    {
        SimpleEQProcessor eq;
        eq.moduleState.setProperty (hv::ids::lowMidPeakOn, true, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> panel (eq.createEditor());

        auto& on = dynamic_cast<juce::ToggleButton&> (*panel->findChildWithID ("lowMidPeakOn"));
        ASSERT_TRUE (on.getToggleState());
        on.triggerClick();
        testing_support::pumpMessages (20);

        const auto stored = eq.moduleState.getProperty (hv::ids::lowMidPeakOn);
        EXPECT_TRUE (stored.isBool());
        EXPECT_FALSE ((bool)stored);
    }

    TEST (PannerComponent, KnobSitsUnderItsLabelInTheMiddle)
    {
        auto parameters = PannerProcessor::getParameters();
        auto* pan = dynamic_cast<juce::AudioParameterFloat*> (parameters[0].get());
        PannerProcessor panner (pan);
        std::unique_ptr<juce::AudioProcessorEditor> panel (panner.createEditor());

        auto& knob = *panel->findChildWithID ("pan");
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (50, 45, 100, 110));

        auto* label = dynamic_cast<juce::Label*> (panel->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getAttachedComponent(), &knob);
        EXPECT_EQ (label->getBottom(), knob.getY());

        snapshot (*panel, "panner_panel.png");
    }
} // namespace
