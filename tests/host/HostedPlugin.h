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

    /** Prepares the plug-in and waits until it renders. Inside a plug-in JUCE rebuilds the module
        graph on the plug-in's own message thread, so the first blocks after a preparation that
        comes from another thread are silent; a DAW hears a few milliseconds of nothing. */
    void prepareAndSettle (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);

    /** The hosted parameter whose name is given, or null. */
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);
} // namespace host
