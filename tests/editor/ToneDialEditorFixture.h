#pragma once

#include "EditorBaseFixture.h"
#include "editor/ToneDialEditor.h"
#include "identifiers/Identifiers.h"

namespace testing_support
{
    /** The product's processor and its editor, on one large display unless a test injects another. */
    struct ToneDialEditorFixture : ::testing::Test
    {
        void SetUp() override
        {
            auto environment = hv::HostEnvironment::current();
            environment.displayFor = [] (juce::Rectangle<int>) { return std::optional (displayOf (3840, 2160)); };
            hv::HostEnvironment::overrideForTests (environment);
            processor = std::make_unique<ToneDialProcessor>();
        }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
            hv::HostEnvironment::resetForTests();
        }

        /** A processor as the standalone application makes it, so the editor shows the recorder and
            the metronome. */
        void makeStandaloneProcessor()
        {
            editor.reset();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            processor = std::make_unique<ToneDialProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }

        ToneDialEditor& makeEditor (int width = 900)
        {
            editor.reset();
            processor->uiWidth = width;
            editor = std::make_unique<ToneDialEditor> (*processor);
            return *editor;
        }

        /** Sets a host parameter as automation from the host would, by its denormalised value. */
        void setParameter (const juce::String& id, float value)
        {
            auto* parameter = processor->parameters.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        float parameterValue (const juce::String& id)
        {
            auto* parameter = processor->parameters.getParameter (id);
            return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : -1.0f;
        }

        /** Flips the panel switch as a click does and waits for the panel to follow. */
        void setPanelOpen (bool open)
        {
            editor->panelSwitchButton.setToggleState (open, juce::sendNotificationSync);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->delayPanelImage.isVisible() == open; }))
                << "panel " << (open ? "open" : "closed");
        }

        /** 0 mono, 1 stereo, 2 mono to stereo. */
        void setChannelConfiguration (int configuration)
        {
            const int inputs = configuration == 0 ? 1 : 2;
            const int outputs = configuration == 0 ? 1 : 2;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
            ASSERT_TRUE (processor->setBusesLayout (layout));
            processor->guiState.setProperty (hv::ids::monoInputMode, configuration != 1, nullptr);
            pumpMessages (20);
            ASSERT_EQ (processor->getChannelConfig(), configuration);
        }

        std::unique_ptr<ToneDialProcessor> processor;
        std::unique_ptr<ToneDialEditor> editor;
    };

    /** Where a placed widget's exact rectangle lies in its parent. */
    inline juce::Rectangle<float> placedArea (juce::Component& component, hv::FloatPrecisionPositioner& positioner)
    {
        return positioner.floatBounds + component.getPosition().toFloat();
    }
} // namespace testing_support
