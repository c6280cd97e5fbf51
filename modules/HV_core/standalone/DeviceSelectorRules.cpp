/*
 * Holds the decisions behind an audio settings panel: which channels a click leaves on, what to
 * open when no chosen input exists, and how names, rates and sizes read. A click on a list row
 * goes through flipChannelRow, which works out limits for its side and leaves the bit change to
 * flipChannel. The fallback for inputs is the part that acts on a device: it reads the manager's
 * setup, changes a copy and hands that back, so it needs a device that is already open. The rest
 * depends on its arguments alone.
 */
#include "DeviceSelectorRules.h"

namespace hv
{
    void flipChannel (juce::BigInteger& channels, int index, int minOn, int maxOn)
    {
        const auto numOn = channels.countNumberOfSetBits();

        if (channels[index])
        {
            if (numOn > minOn)
                channels.setBit (index, false);
            return;
        }

        // With 0 and 1 on and maxOn 2, turning on 2 clears 0 and leaves 1 and 2; with 2 and 3 on,
        // turning on 0 clears 3. Only one channel makes room, and an empty set has none to clear.
        if (numOn >= maxOn && numOn > 0)
        {
            const auto lowest = channels.findNextSetBit (0);
            channels.clearBit (lowest < index ? lowest : channels.getHighestBit());
        }
        channels.setBit (index, true);
    }

    void flipChannelRow (juce::AudioDeviceManager::AudioDeviceSetup& setup,
                         const AudioDeviceSetupDetails& details,
                         bool inputs,
                         int row,
                         bool allowSeveral)
    {
        auto& channels = inputs ? setup.inputChannels : setup.outputChannels;
        (inputs ? setup.useDefaultInputChannels : setup.useDefaultOutputChannels) = false;

        const auto minOn = inputs ? details.minNumInputChannels : details.minNumOutputChannels;
        const auto maxOn = inputs ? (allowSeveral ? details.maxNumInputChannels : 1) : details.maxNumOutputChannels;

        if (!details.useStereoPairs)
        {
            flipChannel (channels, row, minOn, maxOn);
            return;
        }

        // A pair counts as on when either of its channels is, so a half-chosen pair becomes whole
        // when the set is written back below.
        constexpr int numChannels = 256;
        juce::BigInteger pairs;
        for (int pair = 0; pair < numChannels / 2; ++pair)
            pairs.setBit (pair, channels[2 * pair] || channels[2 * pair + 1]);

        // A single input gives maxOn 1, which halves to 0. That still allows one pair: with pair 0
        // on, a click on pair 1 clears pair 0 first, and with none on the pair simply comes on.
        flipChannel (pairs, row, minOn / 2, maxOn / 2);

        for (int channel = 0; channel < numChannels; ++channel)
            channels.setBit (channel, pairs[channel / 2]);
    }

    juce::BigInteger firstInputChannels (int numInputs, int channelsInUse, const AudioDeviceSetupDetails& details)
    {
        // As many as were in use, whole pairs when the lists show pairs.
        auto count = juce::jmax (1, channelsInUse);
        if (details.useStereoPairs)
            count = 2 * ((count + 1) / 2);
        // The device's count wins over whole pairs: one channel in use rounds up to 2 with pairs,
        // but a device with a single input brings it back to 1.
        count = juce::jmin (count, numInputs, juce::jmax (1, details.maxNumInputChannels));

        juce::BigInteger channels;
        if (count > 0)
            channels.setRange (0, count, true);
        return channels;
    }

    bool anyChannelBelow (const juce::BigInteger& channels, int numChannels)
    {
        // The search gives -1 for an empty set, which must not pass as a channel below the limit.
        const auto lowest = channels.findNextSetBit (0);
        return lowest >= 0 && lowest < numChannels;
    }

    juce::String openFirstInputsIfNoneOpened (juce::AudioDeviceManager& manager,
                                              const juce::BigInteger& askedFor,
                                              int channelsInUse,
                                              const AudioDeviceSetupDetails& details)
    {
        auto* device = manager.getCurrentAudioDevice();
        auto config = manager.getAudioDeviceSetup();
        if (device == nullptr || details.maxNumInputChannels <= 0 || config.inputDeviceName.isEmpty())
            return {};

        const auto numInputs = device->getInputChannelNames().size();
        if (numInputs == 0 || anyChannelBelow (askedFor, numInputs))
            return {};

        // Copied before the channels change, so that a refused setup can be put back.
        const auto before = config;
        config.useDefaultInputChannels = false;
        config.inputChannels = firstInputChannels (numInputs, channelsInUse, details);
        const auto count = config.inputChannels.countNumberOfSetBits();
        juce::Logger::writeToLog (
            "Audio device \"" + config.inputDeviceName + "\" has none of the chosen input channels; it opens with "
            + (count == 1 ? juce::String ("input 1") : "its first " + juce::String (count) + " inputs"));

        // A device that will not open so is closed by the manager: better deaf than silent both ways.
        const auto error = manager.setAudioDeviceSetup (config, true);
        if (error.isNotEmpty())
        {
            juce::Logger::writeToLog ("Audio device \"" + config.inputDeviceName + "\" refused its first inputs ("
                                      + error + "); it keeps the setup it had");
            // The result of going back is not looked at: the caller gets the error of the first
            // attempt.
            manager.setAudioDeviceSetup (before, true);
        }
        return error;
    }

    juce::String channelPairName (const juce::String& first, const juce::String& second)
    {
        juce::String common;
        // Stops short of the whole first name, so something is left to show: "Left" and "Left"
        // share "Lef", which has no space and shrinks to nothing, giving "Left + Left".
        for (int length = 0; length < first.length(); ++length)
            if (first.substring (0, length).equalsIgnoreCase (second.substring (0, length)))
                common = first.substring (0, length);

        // Split only at a space: "Input 11" and "Input 12" share "Input 1", which is not a word.
        while (common.isNotEmpty() && !juce::CharacterFunctions::isWhitespace (common.getLastCharacter()))
            common = common.dropLastCharacters (1);

        return first.trim() + " + " + second.substring (common.length()).trim();
    }

    juce::String sampleRateText (double sampleRate)
    {
        return juce::String (juce::roundToInt (sampleRate)) + " Hz";
    }

    juce::String bufferSizeText (int bufferSize, double sampleRate)
    {
        // Keeps the division valid while no rate is known.
        const auto rate = sampleRate > 0.0 ? sampleRate : 48000.0;
        return juce::String (bufferSize) + " samples (" + juce::String (bufferSize * 1000.0 / rate, 1) + " ms)";
    }

    bool offersControlPanel (juce::AudioIODevice* device)
    {
        if (device == nullptr || !device->hasControlPanel())
            return false;
        const auto type = device->getTypeName();
        return type != "ALSA" && type != "JACK";
    }
} // namespace hv
