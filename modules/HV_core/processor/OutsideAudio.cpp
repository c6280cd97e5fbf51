#include "OutsideAudio.h"

#include "AudioFileRebuilder.h"

#include <cmath>
#include <optional>

namespace hv
{
    namespace
    {
        std::optional<AudioFileRebuilder::Format> formatOf (const juce::String& formatName)
        {
            if (formatName == "WAV file")
                return AudioFileRebuilder::Format::wav;
            if (formatName == "AIFF file")
                return AudioFileRebuilder::Format::aiff;
            if (formatName == "FLAC file")
                return AudioFileRebuilder::Format::flac;
            if (formatName == "Ogg-Vorbis file")
                return AudioFileRebuilder::Format::oggVorbis;
            return {};
        }

        bool isPcm (const juce::String& formatName)
        {
            const auto format = formatOf (formatName);
            return format == AudioFileRebuilder::Format::wav || format == AudioFileRebuilder::Format::aiff;
        }

        juce::String noCheckFor (const juce::String& formatName)
        {
            return "no check is known for its format (" + formatName + ")";
        }
    } // namespace

    juce::String OutsideAudio::whyRefused (const juce::AudioFormatReader& reader)
    {
        if (!formatOf (reader.getFormatName()).has_value())
            return noCheckFor (reader.getFormatName());

        if (reader.numChannels == 0)
            return "it has no channels";
        if (!(reader.sampleRate > 0.0) || !std::isfinite (reader.sampleRate))
            return "it has no usable sample rate";
        if (reader.lengthInSamples < 0)
            return "it claims a negative length";

        // What a rebuilt header cannot say; a reader given any other file could.
        if (isPcm (reader.getFormatName()))
            return AudioFileRebuilder::whySamplesAreRefused (reader.numChannels, reader.bitsPerSample);

        return {};
    }

    OutsideAudio::Opened OutsideAudio::open (std::unique_ptr<juce::InputStream> stream,
                                             juce::AudioFormat& format,
                                             const juce::String& source,
                                             double secondsUsed)
    {
        Opened opened;
        if (stream == nullptr)
            return opened;

        if (const auto kind = formatOf (format.getFormatName()))
        {
            auto rebuilt = AudioFileRebuilder::rebuild (std::move (stream), *kind, secondsUsed);
            opened.refusal = rebuilt.refusal;
            if (rebuilt.stream != nullptr)
            {
                opened.reader.reset (format.createReaderFor (rebuilt.stream.release(), true));
                if (opened.reader == nullptr)
                    return opened;
                opened.refusal = whyRefused (*opened.reader);
            }
        }
        else
        {
            opened.refusal = noCheckFor (format.getFormatName());
        }

        if (opened.refusal.isNotEmpty())
        {
            opened.reader.reset();
            juce::Logger::writeToLog ("Error: " + source + " was refused: " + opened.refusal);
        }

        return opened;
    }

    OutsideAudio::Opened OutsideAudio::open (const juce::File& file,
                                             juce::AudioFormatManager& formats,
                                             const juce::String& source,
                                             double secondsUsed)
    {
        for (auto* format : formats)
        {
            if (!format->canHandleFile (file))
                continue;

            auto opened = open (file.createInputStream(), *format, source, secondsUsed);
            if (opened.reader != nullptr || opened.refusal.isNotEmpty())
                return opened;
        }

        return {};
    }

    juce::int64 OutsideAudio::framesHeld (const juce::AudioFormatReader& reader, juce::int64 byteCount) noexcept
    {
        if (!isPcm (reader.getFormatName()))
            return juce::jmax ((juce::int64)0, reader.lengthInSamples);

        const auto bytesPerFrame =
            (juce::int64)juce::jmax (1u, reader.numChannels) * (juce::int64)juce::jmax (1u, reader.bitsPerSample / 8);
        return juce::jmax ((juce::int64)0, juce::jmin (reader.lengthInSamples, byteCount / bytesPerFrame));
    }
} // namespace hv
