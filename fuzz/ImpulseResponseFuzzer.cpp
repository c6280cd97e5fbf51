// A WAV impulse response, read the two ways the product reads one: a file the cabinet menu opens,
// and the image a saved state embeds.
#include "FuzzSupport.h"

#include "processor/ImpulseResponseFile.h"
#include "processor/ToneDialProcessor.h"

namespace
{
    fuzzing::Seeds makeSeeds()
    {
        fuzzing::Seeds seeds;

        // The image a state embeds, as the processor writes it (32-bit float, mono).
        juce::AudioBuffer<float> ir (1, 480);
        juce::Random random (7);
        for (int i = 0; i < ir.getNumSamples(); ++i)
            ir.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-0.01f * (float)i));
        juce::MemoryBlock image;
        juce::WavAudioFormat format;
        writeIrAsWav (ir, image, format, 48000.0);
        seeds.push_back ({ "embedded", image });

        // The files a user picks: the shapes the recorder and the preset slots write.
        seeds.push_back ({ "stereo-24", fuzzing::makeWav (2, 600, 44100.0, 24) });
        seeds.push_back ({ "mono-16", fuzzing::makeWav (1, 300, 96000.0, 16) });

        // Files whose headers once cost the framework's reader far more than their size.
        for (auto& hostile : fuzzing::hostileAudioSeeds ({ "wav" }))
            seeds.push_back (std::move (hostile));
        return seeds;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    fuzzing::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto file = fuzzing::scratchFile ("ir/fuzzed.wav");
    file.replaceWithData (data, size);

    auto& processor = fuzzing::processor();
    processor.setCustomIRPath (file.getFullPathName());
    processor.resetIrErrorFlags();

    const juce::MemoryBlock image (data, size);
    ToneDialProcessor::decodeCustomIr (image.toBase64Encoding(), 48000.0);
    fuzzing::pumpMessages();
    return 0;
}
