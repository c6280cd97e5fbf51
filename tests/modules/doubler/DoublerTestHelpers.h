#pragma once

#include "identifiers/Identifiers.h"
#include "modules/doubler/DoublerProcessor.h"
#include "resources/BinaryData.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <vector>

namespace doubler_testing
{
    /** Owns the three chorus parameters the way the product processor does, so that each has its
        own index. */
    class ParameterHost final : public testing_support::BareProcessor
    {
    public:
        ParameterHost()
        {
            for (auto& parameter : hv::DoublerProcessor::getParameters())
                addParameter (parameter.release());

            for (auto* parameter : getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                const auto id = ranged->getParameterID();

                if (id == hv::ids::doublerPower.getParamID())
                    power = dynamic_cast<juce::AudioParameterBool*> (parameter);
                else if (id == hv::ids::depth.getParamID())
                    depth = dynamic_cast<juce::AudioParameterFloat*> (parameter);
                else if (id == hv::ids::amount.getParamID())
                    amount = dynamic_cast<juce::AudioParameterFloat*> (parameter);
            }
        }

        /** Sets a float parameter to a value in its own range (0..100), notifying every listener. */
        static void set (juce::AudioParameterFloat& parameter, float value)
        {
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        }

        static void set (juce::AudioParameterBool& parameter, bool on)
        {
            parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
        }

        juce::AudioParameterBool* power = nullptr;
        juce::AudioParameterFloat* depth = nullptr;
        juce::AudioParameterFloat* amount = nullptr;
    };

    /** A parameter's normalised value, read through the base class. */
    inline float normalised (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getValue();
    }

    /** Changes a parameter without telling its listeners. */
    inline void setSilently (juce::AudioProcessorParameter& parameter, float normalisedValue)
    {
        parameter.setValue (normalisedValue);
    }

    inline std::unique_ptr<hv::DoublerProcessor> makeDoubler (ParameterHost& host)
    {
        return std::make_unique<hv::DoublerProcessor> (host.amount, host.depth, host.power);
    }

    /** The product voicing, as the processor applies it after construction. */
    inline void applyProductVoicing (hv::DoublerProcessor& doubler)
    {
        doubler.setStateInformation (BinaryData::Vibrel_Defaults_xml, BinaryData::Vibrel_Defaults_xmlSize);
    }

    /** The graph's layout for the module (one input, two outputs), then prepare. */
    inline void prepare (hv::DoublerProcessor& doubler, double rate, int blockSize, int numInputs = 1)
    {
        doubler.setPlayConfigDetails (numInputs, 2, rate, blockSize);
        doubler.prepareToPlay (rate, blockSize);
    }

    /** Runs a two-channel signal through the module in blocks, in place. */
    inline void processInBlocks (hv::DoublerProcessor& doubler, juce::AudioBuffer<float>& signal, int blockSize)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (signal.getNumChannels(), blockSize);

        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, signal.getNumSamples() - start);
            block.setSize (signal.getNumChannels(), n, false, false, true);

            for (int ch = 0; ch < signal.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, signal, ch, start, n);

            doubler.processBlock (block, midi);

            for (int ch = 0; ch < signal.getNumChannels(); ++ch)
                signal.copyFrom (ch, start, block, ch, 0, n);
        }
    }

    /** The frequency of a periodic signal from its rising zero crossings, interpolated between
        samples. */
    inline double measureFrequency (const float* samples, int numSamples, double rate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int i = 1; i < numSamples; ++i)
        {
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            {
                const auto t = (i - 1) + (double)samples[i - 1] / ((double)samples[i - 1] - (double)samples[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        }

        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    /** The voices pass straight to the static delays, so a block shows gains and delays plainly. */
    inline void bypassVoices (hv::DoublerProcessor& doubler)
    {
        doubler.moduleState.setProperty (hv::ids::bypassPitchers, true, nullptr);
        doubler.moduleState.setProperty (hv::ids::bypassModulators, true, nullptr);
        doubler.moduleState.setProperty (hv::ids::bypassAllPass, true, nullptr);
    }
} // namespace doubler_testing
