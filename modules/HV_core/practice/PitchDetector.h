#pragma once

#include <juce_core/juce_core.h>

/** The tuner's frequency estimator (McLeod's method): a normalised square difference function over one
    frame, one key maximum per positive lobe, parabolic interpolation of the candidates, and the first
    candidate that reaches 93 % of the highest.

    The processor's tuner feed fills a frame of windowSize samples, decimated by two; the editor analyses it
    on the message thread. After the first few analyses nothing allocates. */
struct PitchDetector
{
    PitchDetector();

    /** Analyses exactly windowSize samples; returns the fundamental in Hz, or -1 for no pitch (no candidate
        above 0.5, or 42 Hz or less). Message thread; never concurrently with itself. */
    float getPitch (const float* frame);

    /** Fills keyMaxima from nsdf: the highest local maximum of each positive lobe after the lobe around lag
        0; a lobe that reaches the window's end counts. A step of getPitch. */
    void findKeyMaxima();

    int windowSize = 2048;

    /** Rate of the decimated frames; set by the processor at each preparation. */
    float sampleRate = 44100.0f;

    // Scratch: the last interpolated peak (lag, height).
    float turningX = 0.0f;
    float turningY = 0.0f;

    juce::Array<float> nsdf;
    juce::Array<int> keyMaxima;
    juce::Array<float> periods;
    juce::Array<float> amplitudes;

    /** The turning point of the parabola through nsdf at lag - 1, lag and lag + 1, into turningX and
        turningY. A step of getPitch. */
    void interpolatePeak (int lag);

private:
    void computeNsdf (const float* frame);
};
