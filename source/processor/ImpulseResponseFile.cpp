#include "ImpulseResponseFile.h"

#include <cmath>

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

bool readIrFromWav (const void* data,
                    size_t size,
                    juce::AudioBuffer<float>& dest,
                    juce::WavAudioFormat& format,
                    int maxSamples,
                    double wantedSampleRate)
{
    if (data == nullptr || size == 0 || !isUsableIrSampleRate (wantedSampleRate))
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, true), true));
    if (reader == nullptr)
        return false;

    if (!describesReadableAudio (*reader))
        return false;

    // The header's length is outside input: never read (or allocate) beyond what the data holds.
    const auto bytesPerFrame = (juce::int64)juce::jmax (1u, reader->numChannels * (reader->bitsPerSample / 8));
    auto length = juce::jmin (reader->lengthInSamples, (juce::int64)size / bytesPerFrame);
    if (maxSamples > 0)
        length = juce::jmin (length, (juce::int64)maxSamples);
    if (length <= 0)
        return false;

    juce::AudioBuffer<float> read;
    if (!readFiniteIr (*reader, (int)length, read))
        return false;

    const auto ratio = reader->sampleRate / wantedSampleRate;
    dest.setSize (0, 0);
    if (ratio == 1.0)
        dest.makeCopyOf (read);
    else
        resampleIr (read, dest, ratio);

    return dest.getNumSamples() > 0;
}

void resampleIr (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& dest, double ratio)
{
    const auto channels = source.getNumChannels();
    if (!(ratio > 0.0) || !std::isfinite (ratio))
    {
        dest.setSize (channels, 0);
        return;
    }

    const auto outputSamples = (int)std::floor (source.getNumSamples() / ratio);
    dest.setSize (channels, juce::jmax (0, outputSamples));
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
