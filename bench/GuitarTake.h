#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bench_support
{
    /** A minute-long take of a plucked, six-string instrument as a direct input would record it, the
        same in every run: single notes, loud strummed chords, a rest (a noise floor, then digital
        silence), palm-muted chugs and arpeggios ringing out. One channel per seed; each seed plays the
        same notes with its own pluck noise.

        Peaks reach about -1 dBFS in the chords; the single notes sit around -12 dBFS. */
    juce::AudioBuffer<float> makeGuitarTake (double sampleRate, double seconds, int numChannels);
} // namespace bench_support
