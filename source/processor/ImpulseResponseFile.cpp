#include "ImpulseResponseFile.h"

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

juce::String whyWavIsRefused (juce::InputStream& wav)
{
    const auto tag = [] (const char* name) { return (int)juce::ByteOrder::littleEndianInt (name); };
    // The framework's channel types stop at 255; discrete channels are numbered from 128.
    constexpr int firstUnnamedChannelCount = 128;
    constexpr int extensibleFormat = 0xfffe;

    juce::uint64 end = 0;
    const auto container = wav.readInt();
    const bool isRF64 = container == tag ("RF64");

    if (isRF64)
        wav.skipNextBytes (4);
    else if (container == tag ("RIFF"))
        end = (juce::uint64) (juce::uint32)wav.readInt() + (juce::uint64)wav.getPosition();
    else
        return {};

    const auto startOfRiff = wav.getPosition();
    if (wav.readInt() != tag ("WAVE"))
        return {};

    if (isRF64 && wav.readInt() == tag ("ds64"))
    {
        const auto length = (juce::uint32)wav.readInt();
        if (length < 28)
            return {};

        const auto chunkEnd = wav.getPosition() + length + (length & 1);
        end = (juce::uint64)wav.readInt64() + (juce::uint64)startOfRiff;
        wav.setPosition (chunkEnd);
    }

    // The chunk types the framework reads: it steps over an empty one of these, and stops at any
    // other that does not move it on.
    const juce::StringArray allocatedAtTheirLength { "bext", "smpl", "inst", "INST", "cue " };
    const juce::StringArray known { "fmt ", "data", "bext", "smpl", "inst", "INST",
                                    "cue ", "axml", "iXML", "LIST", "acid", "Trkn" };

    while ((juce::uint64)wav.getPosition() < end && !wav.isExhausted())
    {
        char type[5] = {};
        wav.read (type, 4);
        const auto length = (juce::uint32)wav.readInt();
        const auto chunkEnd = wav.getPosition() + length + (length & 1);

        // The framework allocates these chunks at the length they claim before reading them.
        if (allocatedAtTheirLength.contains (juce::String (type))
            && (juce::int64)length > wav.getTotalLength() - wav.getPosition())
            return "its \"" + juce::String (type) + "\" chunk claims more bytes than the file holds";

        if (juce::String (type) == "fmt ")
        {
            const auto format = (int)(juce::uint16)wav.readShort();
            const auto channels = (int)(juce::uint16)wav.readShort();
            if (format == extensibleFormat && channels >= firstUnnamedChannelCount)
                return "it names 128 channels or more";
        }
        else if (!known.contains (juce::String (type)) && chunkEnd <= wav.getPosition())
        {
            break;
        }

        wav.setPosition (chunkEnd);
    }

    return {};
}

bool describesReadableAudio (const juce::AudioFormatReader& reader) noexcept
{
    return reader.numChannels > 0 && reader.lengthInSamples > 0 && reader.sampleRate > 0.0
           && std::isfinite (reader.sampleRate);
}

juce::int64 framesHeld (const juce::AudioFormatReader& reader, juce::int64 byteCount) noexcept
{
    const auto bytesPerFrame =
        (juce::int64)juce::jmax (1u, reader.numChannels) * (juce::int64)juce::jmax (1u, reader.bitsPerSample / 8);
    return juce::jmax ((juce::int64)0, juce::jmin (reader.lengthInSamples, byteCount / bytesPerFrame));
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

    juce::MemoryInputStream header (data, size, false);
    if (const auto why = whyWavIsRefused (header); why.isNotEmpty())
    {
        juce::Logger::writeToLog ("Error: the impulse response was refused: " + why);
        return false;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, true), true));
    if (reader == nullptr)
        return false;

    if (!describesReadableAudio (*reader))
        return false;

    // The header's length is outside input: never read (or allocate) beyond what the data holds.
    const auto available = framesHeld (*reader, (juce::int64)size);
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
