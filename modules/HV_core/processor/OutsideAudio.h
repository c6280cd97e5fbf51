#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace hv
{
    /** Opens audio files that come from outside the program: a chosen impulse response, one a saved
        project names or carries, the leftover take and a finished take, the dummy device's input.

        The framework's readers trust their headers: they parse every chunk and stream a header names,
        loop over counts it claims and recurse through chained streams. So a reader never sees an
        outside file, only the new file hv::AudioFileRebuilder makes of its format and samples (WAV,
        RF64, AIFF, FLAC and Ogg Vorbis; a reader of any other format is never used here). Once open, a
        reader must describe audio it can decode: channels, a rate, whole samples of a size it reads,
        no negative length.

        A refused file gives one diagnostic line ("Error: <source> was refused: <why>") and no reader.

        @code
        juce::WavAudioFormat wav;
        const auto opened = hv::OutsideAudio::open (take.createInputStream(), wav, "The last take");
        if (opened.reader != nullptr)
            read (*opened.reader, hv::OutsideAudio::framesHeld (*opened.reader, take.getSize()));
        @endcode
    */
    class OutsideAudio
    {
    public:
        struct Opened
        {
            /** Null when the file was refused or no format reads it. */
            std::unique_ptr<juce::AudioFormatReader> reader;
            /** Why it was refused; empty when it was not (a file no format reads is not refused). */
            juce::String refusal;
        };

        /** Why an open reader must not be read, or nothing. */
        static juce::String whyRefused (const juce::AudioFormatReader& reader);

        /** The stream, rebuilt, through the format's reader, which is then checked. source begins the
            diagnostic line, e.g. "The last take". The stream is read from its start. secondsUsed, when
            above 0, is the most of the audio the caller will read (see AudioFileRebuilder::rebuild). */
        static Opened open (std::unique_ptr<juce::InputStream> stream,
                            juce::AudioFormat& format,
                            const juce::String& source,
                            double secondsUsed = 0.0);

        /** The file through the registered formats that claim its extension, as
            juce::AudioFormatManager::createReaderFor does, each as above. */
        static Opened open (const juce::File& file,
                            juce::AudioFormatManager& formats,
                            const juce::String& source,
                            double secondsUsed = 0.0);

        /** The frames a reader's header claims that byteCount bytes of it can really hold. For WAV and
            AIFF that is what whole frames fit; a compressed stream's length is only as good as its
            decoder's count, so callers still bound what they read by time. */
        static juce::int64 framesHeld (const juce::AudioFormatReader& reader, juce::int64 byteCount) noexcept;
    };
} // namespace hv
