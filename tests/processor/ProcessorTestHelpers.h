#pragma once

#include "identifiers/Identifiers.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "processor/ToneDialProcessor.h"

#include <gtest/gtest.h>

namespace testing_support
{
    /** Gives the processor a main input and output of the given channel counts (0 disables a bus). */
    inline void setLayout (juce::AudioProcessor& processor, int inputs, int outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        ASSERT_TRUE (processor.setBusesLayout (layout)) << inputs << " in, " << outputs << " out";
    }

    /** The editor's path for the input mode: write the property, then publish the configuration. */
    inline void setMonoInputMode (ToneDialProcessorBase& processor, bool mono)
    {
        processor.guiState.setProperty (hv::ids::monoInputMode, mono, nullptr);
        processor.updateChannelConfig();
    }

    /** Sets a host parameter by its plain value, as the host would. */
    inline void setParameter (ToneDialProcessorBase& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Switches everything that shapes the sound off before preparation (so without a fade): the
    equaliser, the amplifier and both cabinet stages pass their input, and the chorus and delay
    branches are silent. The chain then carries its input, in mono-to-stereo use through the panner
    at its centre, and block processing can be checked sample by sample. */
    inline void bypassTheSoundingModules (ToneDialProcessor& processor)
    {
        processor.guiState.setProperty (hv::ids::ampDspBypass, true, nullptr);
        processor.guiState.setProperty (hv::ids::zeltaBypass, true, nullptr);
        processor.setCabIrValue (1);
        if (processor.eqProcessor != nullptr)
            processor.eqProcessor->getBypassParameter()->setValueNotifyingHost (1.0f);
        setParameter (processor, "doubler_power", 0.0f);
        setParameter (processor, "Delay-On", 0.0f);
    }

    /** The panner's gain on each side at its centre: it lowers its mono input by 3 dB, 10^(-3/20),
        and the square-root law gives 1 at the centre. The dry branch of mono-to-stereo use carries it. */
    constexpr float panCentreGain = 0.70794576f;

    /** The graph's connections as "source:channel>destination:channel" texts, sorted. */
    inline juce::StringArray connectionTexts (const ToneDialProcessorBase& processor)
    {
        juce::StringArray texts;
        auto& graph = processor.graph->audioGraph;
        for (auto& c : graph.getConnections())
        {
            const auto name = [&graph] (juce::AudioProcessorGraph::NodeID id)
            {
                auto* node = graph.getNodeForId (id);
                if (node == nullptr)
                    return juce::String ("?");
                const int type = node->properties.getWithDefault (hv::ids::factoryId, -1);
                if (type == 0)
                    return juce::String ("in");
                if (type == 1)
                    return juce::String ("out");
                return node->getProcessor()->getName();
            };
            texts.add (name (c.source.nodeID) + ":" + juce::String (c.source.channelIndex) + ">"
                       + name (c.destination.nodeID) + ":" + juce::String (c.destination.channelIndex));
        }
        texts.sort (false);
        return texts;
    }
} // namespace testing_support
