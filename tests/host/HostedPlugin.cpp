#include "HostedPlugin.h"

#include <gtest/gtest.h>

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

    void prepareAndSettle (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
    {
        plugin.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> probe (
            juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            probe.clear();
            for (int ch = 0; ch < plugin.getTotalNumInputChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    probe.setSample (ch, i, 0.1f);

            plugin.processBlock (probe, midi);
            if (probe.getMagnitude (0, 0, blockSize) > 0.0f)
            {
                // Leave the plug-in as a fresh preparation would.
                plugin.prepareToPlay (sampleRate, blockSize);
                return;
            }
            juce::Thread::sleep (2);
        }

        ADD_FAILURE() << "the plug-in stayed silent after preparation";
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (1024) == name)
                return p;
        return nullptr;
    }
} // namespace host
