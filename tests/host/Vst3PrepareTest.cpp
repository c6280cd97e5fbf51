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

// A DAW prepares the plug-in again between two exports of the same input: the second export is
// the first one, bit for bit.
TEST (Vst3Prepare, PreparingAgainRendersTheSameInputTheSameWay)
{
    const auto phrase = host::guitarPhrase (rate, (int)rate);
    auto plugin = host::loadProduct (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->setNonRealtime (true);

    plugin->prepareToPlay (rate, blockSize);
    const auto first = host::render (*plugin, phrase, blockSize);
    // Deactivated and activated again, as a DAW does (JUCE's hosting skips a second preparation
    // with the same settings otherwise).
    plugin->releaseResources();
    plugin->prepareToPlay (rate, blockSize);
    const auto second = host::render (*plugin, phrase, blockSize);

    ASSERT_EQ (first.getNumChannels(), second.getNumChannels());
    for (int ch = 0; ch < first.getNumChannels(); ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (ch, i), second.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

// A VST3 host hands a parameter change over inside the next process call. Made after preparing
// and before anything was rendered, the change sounds from the first sample, as in an instance
// that had the setting all along.
TEST (Vst3Prepare, AGainChangedBeforeTheFirstBlockSoundsFromItsFirstSample)
{
    const auto phrase = host::guitarPhrase (rate, (int)rate / 2);
    constexpr float lowGain = 0.2f;

    auto changedLate = host::loadProduct (rate, blockSize);
    auto hadItAllAlong = host::loadProduct (rate, blockSize);
    ASSERT_NE (changedLate, nullptr);
    ASSERT_NE (hadItAllAlong, nullptr);

    // The second instance takes the setting in a block of its own, then starts afresh.
    host::findParameter (*hadItAllAlong, "Amp Gain")->setValueNotifyingHost (lowGain);
    hadItAllAlong->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    hadItAllAlong->processBlock (silence, midi);
    hadItAllAlong->releaseResources();
    hadItAllAlong->prepareToPlay (rate, blockSize);

    changedLate->prepareToPlay (rate, blockSize);
    host::findParameter (*changedLate, "Amp Gain")->setValueNotifyingHost (lowGain);

    const auto late = host::render (*changedLate, phrase, blockSize);
    const auto reference = host::render (*hadItAllAlong, phrase, blockSize);

    for (int ch = 0; ch < late.getNumChannels(); ++ch)
        for (int i = 0; i < late.getNumSamples(); ++i)
            ASSERT_EQ (late.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}
