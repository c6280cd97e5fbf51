#pragma once

#include "AudioDeviceSetupDetails.h"

namespace hv
{
    /** Turns one channel of a set on or off within limits. A channel on goes off only while more than
        minOn are on. A channel off comes on; when maxOn or more are on already, one of them makes room
        first: the lowest when it lies below the channel, else the highest. */
    void flipChannel (juce::BigInteger& channels, int index, int minOn, int maxOn);

    /** One click on a row of a channel list, applied to a device setup: the input or output channel set
        flips that row's channel (or pair, with stereo pairs, within halved limits) and stops following
        the device's defaults. A row on the input side enables its channel alone unless allowSeveral. */
    void flipChannelRow (juce::AudioDeviceManager::AudioDeviceSetup& setup,
                         const AudioDeviceSetupDetails& details,
                         bool inputs,
                         int row,
                         bool allowSeveral);

    /** The input channels to open on a device with numInputs inputs when none of those asked for is
        there: as many as were in use (at least one, whole pairs when the lists show pairs) from the
        first, so one input gives the first and a stereo layout the first two; never more than the
        device has or the details allow. Empty without inputs. */
    juce::BigInteger firstInputChannels (int numInputs, int channelsInUse, const AudioDeviceSetupDetails& details);

    /** Whether any of the channels lies below numChannels. */
    bool anyChannelBelow (const juce::BigInteger& channels, int numChannels);

    /** Once the manager has opened a device: when the device has inputs but none of the channels asked
        for is among them (none was asked for, or only channels it lacks), opens its first inputs instead
        (firstInputChannels, as many as channelsInUse) as the user's choice, and logs one line. A device
        without inputs, no input device and details without inputs leave everything as it is. Returns
        the manager's error; empty also when nothing needed doing. */
    juce::String openFirstInputsIfNoneOpened (juce::AudioDeviceManager& manager,
                                              const juce::BigInteger& askedFor,
                                              int channelsInUse,
                                              const AudioDeviceSetupDetails& details);

    /** The name of a channel pair: "Input 1" and "Input 2" give "Input 1 + 2". The second name loses
        only the words the two share, so "Input 11" and "Input 12" give "Input 11 + 12". */
    juce::String channelPairName (const juce::String& first, const juce::String& second);

    /** A sample-rate box item: the rate rounded to whole hertz, then " Hz". */
    juce::String sampleRateText (double sampleRate);

    /** A buffer-size box item: "512 samples (10.7 ms)", the duration at the given rate, or at 48 kHz
        while the rate is not known (0). */
    juce::String bufferSizeText (int bufferSize, double sampleRate);

    /** Whether the device gets the "Control Panel" and "Reset Device" buttons: only when it has a panel
        of its own, and never for ALSA or JACK, whose panels are not ours to open. */
    bool offersControlPanel (juce::AudioIODevice* device);
} // namespace hv
