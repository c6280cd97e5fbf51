#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace hv
{
    /** Makes a new file out of an outside audio file, holding only what a reader needs, so that the
        framework's readers never see anything else the file holds.

        The framework's readers walk every chunk a header names and parse the metadata they find:
        lengths they trust, counts they loop over, XML they parse, chained streams they recurse
        through. Listing the shapes that upset them never ends. Here instead one bounded pass takes
        the format and the samples and steps over everything else unread; the reader then gets a
        canonical header holding just those, spliced onto the samples where they lie in the file:
        - WAV and RF64: a "fmt " chunk (PCM or floating point, never extensible) and the "data"
          chunk's whole frames;
        - AIFF and AIFF-C: "COMM" (and "FVER" for AIFF-C) and the "SSND" chunk's whole frames;
        - FLAC: the STREAMINFO block alone, then the frames;
        - Ogg Vorbis: the pages of the file's first Vorbis stream alone, up to its end (no other
          stream of a chain or a group).
        The pass reads each chunk's or page's header once, so opening costs at most a step per chunk or
        page, whatever lengths and counts they claim; it holds only the new header and the list of
        pieces, never the samples.

        A header that no reader could decode from (a frame wider than the reader's buffer, samples of
        a size it does not copy, Ogg Vorbis data in a WAV file) is refused, with the reason in words; a
        file that is not of the format gives no stream and no reason.
    */
    class AudioFileRebuilder
    {
    public:
        enum class Format
        {
            wav,
            aiff,
            flac,
            oggVorbis
        };

        /** The framework's WAV and AIFF readers read through a buffer of this many bytes. */
        static constexpr int readBufferBytes = 480 * 3 * 4;

        struct Rebuilt
        {
            /** The new file, reading from the one given; null when refused or not of the format. */
            std::unique_ptr<juce::InputStream> stream;
            /** Why it was refused; empty when it was not. */
            juce::String refusal;
        };

        /** Why samples of that many channels and bits cannot reach a reader, or nothing: the
            framework's WAV and AIFF readers copy only samples of 8, 16, 24 and 32 bits, and read
            nothing, for ever, from a frame wider than their buffer. */
        static juce::String whySamplesAreRefused (juce::uint32 channels, juce::uint32 bits);

        /** Rebuilds the file that stream holds from its start. secondsUsed, when above 0, is how much
            of the audio the caller will read at most: a FLAC file's frames are then cut, in bytes,
            well beyond what that much can take, so its decoder never searches the rest of a large
            file for frames. */
        static Rebuilt rebuild (std::unique_ptr<juce::InputStream> stream, Format format, double secondsUsed = 0.0);
    };
} // namespace hv
