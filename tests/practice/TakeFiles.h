#pragma once

// Reading takes back byte by byte, and feeding a writer the way the audio thread does.
#include "ParsedWav.h"
#include "practice/RecordingWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace take_files
{
    /** One second of stereo at the rate: a 440 Hz sine of amplitude 0.5 on the left, white noise of
        the same level on the right. */
    juce::AudioBuffer<float> sineLeftNoiseRight (double sampleRate, int numSamples);

    /** Writes the audio from a thread of its own in blocks of blockSize, as block processing would;
        waits blockPauseMs after each block (0: as fast as it can). Returns when all was written. */
    void writeFromRenderThread (RecordingWriter& writer,
                                const juce::AudioBuffer<float>& audio,
                                int blockSize,
                                int blockPauseMs = 0);

    /** Writes a take as the recorder leaves it (mono, 16 bits) straight to the file: a 220 Hz sine of
        amplitude 0.25, any length, without recording in real time. */
    bool writeMonoTake (const juce::File& file, double sampleRate, juce::int64 numSamples);

    /** The same take as the disk holds it when the program ends before the recorder closes the file:
        the writer's first header (an empty data chunk) with the audio behind it. */
    bool writeCutShortMonoTake (const juce::File& file, double sampleRate, juce::int64 numSamples);

    /** Normalised cross-correlation at lag 0 of the first n samples. */
    double correlation (const float* a, const float* b, int n);
} // namespace take_files
