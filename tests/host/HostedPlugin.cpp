/*
 * Hosts the built VST3 bundle through JUCE and supplies a test signal to run through it. Loading
 * scans the bundle and instantiates the first description found; opening the editor builds on that
 * and prepares the plug-in before asking for its view. A failed load is both recorded as a test
 * failure and returned as null, so callers must still check the result.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace host
{
    juce::String bundlePath()
    {
        return juce::File (TONEDIAL_VST3_BUNDLE).getFullPathName();
    }

    juce::OwnedArray<juce::PluginDescription> scanBundle()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath());
        return found;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadProduct (double sampleRate, int blockSize)
    {
        auto found = scanBundle();
        if (found.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found in " << bundlePath();
            return {};
        }

        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        if (instance == nullptr)
            ADD_FAILURE() << "cannot create the plug-in: " << error;
        return instance;
    }

    OpenedProduct openProductEditor()
    {
        OpenedProduct opened;
        opened.plugin = loadProduct (48000.0, 512);
        if (opened.plugin == nullptr)
            return opened;

        opened.plugin->prepareToPlay (48000.0, 512);
        opened.view.reset (opened.plugin->createEditorIfNeeded());
        if (opened.view == nullptr)
            ADD_FAILURE() << "the plug-in made no editor";
        return opened;
    }

    juce::AudioBuffer<float> guitarPhrase (double rate, int numSamples)
    {
        juce::AudioBuffer<float> phrase (1, numSamples);
        phrase.clear();
        // The fixed seed gives the same noise bursts on every run, so two renders start from
        // identical input.
        juce::Random random (1234);
        const double notes[] = { 82.41, 110.0, 146.83, 196.0 };

        for (int n = 0; n < 4; ++n)
        {
            // The string's length is one period in whole samples: at 48 kHz, 82.41 Hz gives
            // 582.45, so 582. The minimum of 2 keeps the neighbour read below a different sample.
            const auto period = juce::jmax (2, (int)std::round (rate / notes[n]));
            std::vector<float> line ((size_t)period);
            for (auto& s : line)
                s = random.nextFloat() - 0.5f;

            // Notes start a quarter of the phrase apart and ring to its end, so they overlap:
            // 48000 samples give starts at 0, 12000, 24000 and 36000.
            const auto start = n * numSamples / 4;
            for (int i = start, k = 0; i < numSamples; ++i, ++k)
            {
                auto& s = line[(size_t)(k % period)];
                const auto next = line[(size_t)((k + 1) % period)];
                phrase.addSample (0, i, 0.4f * s);
                // Averaging neighbours dulls the tone and 0.996 makes it decay. The result is
                // stored after the old value was output, so it is heard one period later.
                s = 0.996f * 0.5f * (s + next);
            }
        }
        return phrase;
    }

    juce::AudioBuffer<float>
    render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize)
    {
        const auto inputs = plugin.getTotalNumInputChannels();
        const auto outputs = plugin.getTotalNumOutputChannels();
        const auto numSamples = input.getNumSamples();

        juce::AudioBuffer<float> rendered (outputs, numSamples);
        // Processing is in place, so the block needs the larger of the two channel counts.
        juce::AudioBuffer<float> block (juce::jmax (inputs, outputs), blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block may be short: 1000 samples in blocks of 512 run as 512 and 488.
            const auto n = juce::jmin (blockSize, numSamples - start);
            block.setSize (block.getNumChannels(), n, false, false, true);
            block.clear();
            for (int ch = 0; ch < inputs; ++ch)
                block.copyFrom (ch, 0, input, 0, start, n);
            plugin.processBlock (block, midi);
            for (int ch = 0; ch < outputs; ++ch)
                rendered.copyFrom (ch, start, block, ch, 0, n);
        }
        return rendered;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (1024) == name)
                return p;
        return nullptr;
    }
} // namespace host
