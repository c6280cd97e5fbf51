#pragma once

/** The tuner's frequency estimator. The processor's tuner feed fills a frame of windowSize samples,
    decimated by two; the editor analyses it on the message thread. */
struct PitchDetector
{
    int windowSize = 2048;

    /** Rate of the decimated frames; set by the processor at each preparation. */
    float sampleRate = 44100.0f;
};
