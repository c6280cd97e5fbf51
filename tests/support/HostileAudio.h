#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace testing_support
{
    /** Audio files under 1 MB whose headers once made the framework's readers (or the codec
        libraries behind them) cost far more than their size: time and memory that grow with the
        square of the file, a system call per claimed note, a recursion per chained stream, a search
        of the whole file for a frame. Each holds a little real audio where a reader that only takes
        the format and the samples finds it. Shared by the tests, the benchmark and the fuzzers' seeds;
        needs nothing but the framework. */
    struct HostileAudio
    {
        juce::String name;
        /** "wav", "aiff", "flac" or "ogg": the extension it is read by. */
        juce::String extension;
        juce::MemoryBlock bytes;
        /** What a reader that takes only the format and the samples gives: frames and rate. */
        juce::int64 frames = 0;
        double sampleRate = 0.0;
    };

    /** Every hostile file, each a little under targetBytes (1 MB unless asked otherwise). */
    std::vector<HostileAudio> hostileAudioFiles (size_t targetBytes = 1000 * 1000);

    /** A WAV file of 48 kHz 16-bit mono frames: a decaying tone, so a response made of it holds signal. */
    juce::MemoryBlock plainWav (int frames, double sampleRate = 48000.0);

    /** An Ogg Vorbis file of links streams one after another (a chain), each of frames mono frames
        at 48 kHz with a serial number of its own. */
    juce::MemoryBlock chainedOggVorbis (int links, int frames);
} // namespace testing_support
