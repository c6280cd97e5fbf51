#include "ImpulseResponseFile.h"

#include "processor/OutsideAudio.h"

#include <cmath>
#include <limits>

bool hasOnlyFiniteSamples (const juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (samples[i]))
                return false;
    }
    return true;
}

bool describesReadableAudio (const juce::AudioFormatReader& reader) noexcept
{
    return reader.numChannels > 0 && reader.lengthInSamples > 0 && reader.sampleRate > 0.0
           && std::isfinite (reader.sampleRate);
}

bool readFiniteIr (juce::AudioFormatReader& reader, int numSamples, juce::AudioBuffer<float>& dest)
{
    const auto channels = (int)juce::jmin (reader.numChannels, 2u);
    dest.setSize (channels, numSamples);
    return reader.read (&dest, 0, numSamples, 0, true, channels > 1) && hasOnlyFiniteSamples (dest);
}

bool isUsableIrSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate >= 1000.0 && sampleRate <= 1.0e6;
}

void writeIrAsWav (const juce::AudioBuffer<float>& ir,
                   juce::MemoryBlock& dest,
                   juce::WavAudioFormat& format,
                   double sampleRate)
{
    if (ir.getNumSamples() <= 0 || ir.getNumChannels() <= 0)
        return;

    dest.reset();
    auto* stream = new juce::MemoryOutputStream (dest, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, sampleRate, 1, 32, {}, 0));
    if (writer == nullptr)
    {
        delete stream;
        return;
    }

    writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
}

namespace
{
    /** floor (n / ratio) for a positive finite ratio, held to 0..limit without overflowing. */
    int resampledLength (juce::int64 n, double ratio, int limit) noexcept
    {
        const auto exact = std::floor ((double)n / ratio);
        return exact >= (double)limit ? limit : juce::jmax (0, (int)exact);
    }
} // namespace

bool readIrFromWav (const void* data,
                    size_t size,
                    juce::AudioBuffer<float>& dest,
                    juce::WavAudioFormat& format,
                    int maxSamples,
                    double wantedSampleRate)
{
    if (data == nullptr || size == 0 || maxSamples <= 0 || !isUsableIrSampleRate (wantedSampleRate))
        return false;

    const auto reader = hv::OutsideAudio::open (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                                format,
                                                "the impulse response")
                            .reader;
    if (reader == nullptr || !describesReadableAudio (*reader))
        return false;

    // The header's length is outside input: never read (or allocate) beyond what the data holds.
    const auto available = hv::OutsideAudio::framesHeld (*reader, (juce::int64)size);
    if (available <= 0)
        return false;

    // The header's rate is outside input too: the result is held to maxSamples at the wanted rate,
    // and only the part of the file that it covers is read. All lengths in 64 bits.
    const auto ratio = reader->sampleRate / wantedSampleRate;
    const auto outputSamples = resampledLength (available, ratio, maxSamples);
    if (outputSamples <= 0)
        return false;

    // The interpolator looks a few samples ahead of the last one it uses.
    const auto covered = std::ceil ((double)outputSamples * ratio) + 8.0;
    const auto length = covered >= (double)available ? available : (juce::int64)covered;

    if (resampledLength (available, ratio, std::numeric_limits<int>::max()) > outputSamples)
        juce::Logger::writeToLog ("Warning: the impulse response of " + juce::String (available) + " samples at "
                                  + juce::String (reader->sampleRate) + " Hz is longer than "
                                  + juce::String (maxSamples) + " samples at " + juce::String (wantedSampleRate)
                                  + " Hz: cut there");

    juce::AudioBuffer<float> read;
    if (!readFiniteIr (*reader, (int)length, read))
        return false;

    juce::AudioBuffer<float> result;
    if (ratio == 1.0)
        result.makeCopyOf (
            juce::AudioBuffer<float> (read.getArrayOfWritePointers(), read.getNumChannels(), outputSamples));
    else
        resampleIr (read, result, ratio, outputSamples);

    if (result.getNumSamples() <= 0)
        return false;

    dest = std::move (result);
    return true;
}

void resampleIr (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& dest, double ratio, int maxSamples)
{
    const auto channels = source.getNumChannels();
    if (!(ratio > 0.0) || !std::isfinite (ratio))
    {
        dest.setSize (channels, 0);
        return;
    }

    dest.setSize (channels, resampledLength (source.getNumSamples(), ratio, juce::jmax (0, maxSamples)));
    dest.clear();

    for (int ch = 0; ch < channels; ++ch)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        interpolator.process (ratio,
                              source.getReadPointer (ch),
                              dest.getWritePointer (ch),
                              dest.getNumSamples(),
                              source.getNumSamples(),
                              0);
    }
}
