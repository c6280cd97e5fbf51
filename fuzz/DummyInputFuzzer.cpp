// The audio file the dummy device loops into its inputs (TONEDIAL_DUMMY_INPUT): read as WAV whatever
// it holds, and resampled, when the device opens.
#include "FuzzSupport.h"
#include "standalone/DummyAudioIODevice.h"

namespace
{
    fuzzing::Seeds makeSeeds()
    {
        juce::WavAudioFormat wav;
        // A guitar recording as a user would play in: the rate the device runs at and another.
        auto seeds = fuzzing::hostileAudioSeeds();
        seeds.push_back ({ "guitar-44k.wav", fuzzing::makeAudio (wav, 1, 2000, 44100.0, 24) });
        seeds.push_back ({ "guitar-48k.wav", fuzzing::makeAudio (wav, 2, 2000, 48000.0, 16) });
        return seeds;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    hv::DummyAudioOptions options;
    options.inputFile = fuzzing::writeAudioFile ("input/guitar", data, size);

    // Opened at 48 kHz, so that a file at any other rate is resampled too.
    hv::DummyAudioIODevice device ("Dummy", "Dummy", "Dummy", options);
    juce::BigInteger channels;
    channels.setRange (0, hv::DummyAudioIODevice::numChannels, true);
    device.open (channels, channels, 48000.0, 512);
    device.close();
    return 0;
}
