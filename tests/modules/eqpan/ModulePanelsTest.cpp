// The developer panels of the equaliser and the panner: bound to the tree properties and to the
// "pan" parameter, and opening them changes nothing.
#include "EqPanTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "modules/eq/SimpleEQComponent.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "modules/panner/PannerComponent.h"
#include "modules/panner/PannerProcessor.h"
#include "resources/BinaryData.h"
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
                EXPECT_DOUBLE_EQ (dynamic_cast<juce::Slider&> (*control).getValue(),
                                  (double)eq.moduleState.getProperty (name));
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
        EXPECT_EQ (knob.getTextFromValue (-25.0), "<25");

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
} // namespace
