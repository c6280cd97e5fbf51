// What a host hears right after preparing the built bundle: an export or a bounce that starts at
// once, on the host's own thread and with no message loop running in the host, carries the
// processed signal from its first block, as a render started after the loop has run does.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** Loads an instance, prepares it and renders the phrase; with settle, the host's message loop
        runs for half a second between preparing and rendering (the plug-in's own thread runs
        throughout, as it does in a DAW). */
    juce::AudioBuffer<float> renderAfterPreparing (bool offline, bool settle, const juce::AudioBuffer<float>& phrase)
    {
        auto plugin = host::loadProduct (rate, blockSize);
        if (plugin == nullptr)
            return {};

        plugin->setNonRealtime (offline);
        plugin->prepareToPlay (rate, blockSize);

        if (settle)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        auto output = host::render (*plugin, phrase, blockSize);
        plugin->releaseResources();
        return output;
    }

    float peakOf (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = std::max (peak, buffer.getMagnitude (ch, start, length));
        return peak;
    }
} // namespace

TEST (Vst3Prepare, TheFirstBlocksAfterPreparingCarryTheProcessedSignal)
{
    const auto phrase = host::guitarPhrase (rate, (int)rate);

    for (const bool offline : { true, false })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        const auto atOnce = renderAfterPreparing (offline, false, phrase);
        const auto settled = renderAfterPreparing (offline, true, phrase);
        ASSERT_EQ (atOnce.getNumSamples(), phrase.getNumSamples());
        ASSERT_EQ (settled.getNumSamples(), phrase.getNumSamples());

        EXPECT_GT (peakOf (atOnce, 0, blockSize), 1.0e-3f) << "the first block is not silent";

        // The first quarter second, block by block, is the render that waited.
        float largestDifference = 0.0f;
        for (int ch = 0; ch < atOnce.getNumChannels(); ++ch)
            for (int i = 0; i < (int)(0.25 * rate); ++i)
                largestDifference =
                    std::max (largestDifference, std::abs (atOnce.getSample (ch, i) - settled.getSample (ch, i)));

        RecordProperty (offline ? "offlineLargestDifference" : "realtimeLargestDifference",
                        juce::String (largestDifference).toStdString());
        EXPECT_EQ (largestDifference, 0.0f) << "the same input renders the same output";
    }
}
