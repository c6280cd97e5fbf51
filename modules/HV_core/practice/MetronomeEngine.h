#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The metronome's audio side: renders clicks into a buffer that the standalone application mixes
    into its output, and runs the audio-thread half of tap tempo. The editor talks to it through
    atomics only. */
class MetronomeEngine
{
public:
    MetronomeEngine() = default;

    /** Host rate; the click sounds follow it and the tick interval is recomputed. */
    void setSampleRate (double newSampleRate);

    int getBpm() const noexcept { return bpm.load(); }
    bool isPlaying() const noexcept { return playing.load(); }
    bool isTapTempoActive() const noexcept { return tapActive.load(); }

    /** Audio thread: consumes a pending tap and counts the block's samples. */
    void processTapTempo (const juce::AudioBuffer<float>& buffer);

    /** Audio thread: renders the block's clicks into a buffer that is already cleared. */
    void process (juce::AudioBuffer<float>& buffer);

private:
    double sampleRate = 44100.0;
    std::atomic<bool> playing { false };
    std::atomic<int> bpm { 60 };
    std::atomic<bool> tapActive { false };
    bool recalculate = false;
    int samplesSinceTap = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeEngine)
};
