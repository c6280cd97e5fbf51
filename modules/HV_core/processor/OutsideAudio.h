#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace hv
{
    /** Opens audio files that come from outside the program: a chosen impulse response, one a saved
        project names or carries, the leftover take, the dummy device's input.

        The framework's readers trust their headers. Its WAV and AIFF readers take at most 5,760 bytes
        of frames a turn, so a frame wider than that (3,000 channels of 32 bits) reads nothing, for
        ever; its WAV reader names extensible channels past the 127th by values its channel
        enumeration cannot hold, allocates some chunks at the length they claim, divides by a rate the
        header gives, and loops on a cue-label list that claims more than the file holds; its AIFF
        reader allocates an instrument chunk at its claimed length. So the header is walked first, as
        the framework's reader will walk it, and a file that would do any of that never reaches the
        reader. Once open, a reader must describe audio it can decode: channels, a rate, whole samples
        of a size it reads, no negative length. WAV, AIFF, FLAC and Ogg Vorbis are checked; a reader
        of any other format is never used here.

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
        /** The framework's WAV and AIFF readers read through a buffer of this many bytes. */
        static constexpr int readBufferBytes = 480 * 3 * 4;

        struct Opened
        {
            /** Null when the file was refused or no format reads it. */
            std::unique_ptr<juce::AudioFormatReader> reader;
            /** Why it was refused; empty when it was not (a file no format reads is not refused). */
            juce::String refusal;
        };

        /** Why the stream must not reach the format's reader, or nothing. The stream is left at an
            unspecified position. */
        static juce::String whyRefused (juce::InputStream& stream, const juce::AudioFormat& format);

        /** Why an open reader must not be read, or nothing. */
        static juce::String whyRefused (const juce::AudioFormatReader& reader);

        /** The stream through the format's reader, after both checks. source begins the diagnostic
            line, e.g. "The last take". The stream must be able to go back to its start. */
        static Opened
        open (std::unique_ptr<juce::InputStream> stream, juce::AudioFormat& format, const juce::String& source);

        /** The file through the registered formats that claim its extension, as
            juce::AudioFormatManager::createReaderFor does, each after both checks. */
        static Opened open (const juce::File& file, juce::AudioFormatManager& formats, const juce::String& source);

        /** The frames a reader's header claims that byteCount bytes of it can really hold. For WAV and
            AIFF that is what whole frames fit; a compressed stream's length is only as good as its
            decoder's count, so callers still bound what they read by time. */
        static juce::int64 framesHeld (const juce::AudioFormatReader& reader, juce::int64 byteCount) noexcept;
    };
} // namespace hv
