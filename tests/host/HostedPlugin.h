#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace host
{
    /** The path of the built bundle. */
    juce::String bundlePath();

    /** The plug-in descriptions that JUCE's VST3 scanner finds in the bundle. */
    juce::OwnedArray<juce::PluginDescription> scanBundle();

    /** A new instance of the product, created as a DAW would; fails the test when it can't. */
    std::unique_ptr<juce::AudioPluginInstance> loadProduct (double sampleRate, int blockSize);

    /** The product as a host opens its window: prepared at 48 kHz in blocks of 512, its editor made.
        The editor goes before the instance. */
    struct OpenedProduct
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> view;
    };

    /** Fails the test when the instance or its editor can't be made (the view is then null). */
    OpenedProduct openProductEditor();

    /** A phrase of four plucked notes (a Karplus-Strong string), the kind of signal a guitar gives. */
    juce::AudioBuffer<float> guitarPhrase (double rate, int numSamples);

    /** Runs input (its first channel, into every input of the plug-in) through the plug-in in blocks
        of blockSize and returns what comes out of every output. */
    juce::AudioBuffer<float>
    render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize);

    /** The hosted parameter whose name is given, or null. */
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);
} // namespace host
