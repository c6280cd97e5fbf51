#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** The one-knob amplifier of one channel.

    The road, at the host rate unless noted: a level detector that fades silent input out over
    5 ms and then skips everything below, an input gain, the fixed clipper and the recurrent
    amplifier model at 96 kHz (through the resampler), a 5 Hz high-pass and an output gain.

    prepareToPlay, reset and setModelDocumentNames are for the message thread while nothing
    processes; processAudioBlock for the audio thread. The setters may be called from any thread:
    they only store, and the audio thread picks the values up at its next block.
*/
class MonoturnAmpDSP
{
public:
    MonoturnAmpDSP();
    ~MonoturnAmpDSP();

    //==============================================================================
    /** Loads the models, sizes every buffer for blocks of up to maximumBlockSize samples and
        settles the model. A rate that isn't a usable number keeps the previous preparation (and
        an unprepared DSP outputs silence). */
    void prepareToPlay (double sampleRate, int maximumBlockSize);

    /** Clears the running state: filter, gains, detector, resampler and the model's recurrent
        state. The next silent block is cleared without running the model. */
    void reset();

    /** Audio thread: processes one channel in place. */
    void processAudioBlock (float* samples, int numSamples) noexcept;

    //==============================================================================
    /** Stores the knob (0..1); updateNow makes the next block (or a following prepareToPlay)
        take it without a ramp, otherwise it ramps over 0.1 s. The first block after
        prepareToPlay or reset takes the knob and the gains without a ramp in any case. */
    void setKnob (bool updateNow, float newKnob) noexcept;
    float getKnob() const noexcept;

    /** True runs the lighter model from the next block on. */
    void setUsePerfModel (bool shouldUsePerfModel) noexcept;
    bool getUsePerfModel() const noexcept;

    /** Gains around the whole road, ramped over 0.1 s. */
    void setInputOutputGainDecibels (float inputDecibels, float outputDecibels) noexcept;

    /** Gains before and after the clipper's curve. */
    void setClipperGains (float inputDecibels, float outputDecibels) noexcept;

    float getInputDecibels() const noexcept;
    float getOutputDecibels() const noexcept;
    float getClipperInputDecibels() const noexcept;
    float getClipperOutputDecibels() const noexcept;

    /** Decibel settings are clamped to this range; the minimum and below is silence. NaN is
        ignored. */
    static constexpr float minimumDecibels = -100.0f;
    static constexpr float maximumDecibels = 24.0f;

    /** The model documents of the next prepareToPlay; "Vesper_Vovi_json" and
        "Vesper_Vovi_perf_json" unless changed. */
    void setModelDocumentNames (const juce::String& fullModelName, const juce::String& lighterModelName);

    //==============================================================================
    /** What the audio thread left behind; read between blocks. */
    bool isPrepared() const noexcept;

    /** The number of 96 kHz blocks the model has run since construction. */
    std::uint64_t getNumModelBlocks() const noexcept;

    /** Where the knob ramp stands. */
    float getSmoothedKnob() const noexcept;

    /** Where the model's drive ramp stands, as a gain. */
    float getModelDrive() const noexcept;

    /** Which model ran (or will run) the last block. */
    bool isModelUsingPerfModel() const noexcept;

    /** The silence fade: 1 playing, 0 idle, in between while fading. */
    float getSilenceGain() const noexcept;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (MonoturnAmpDSP)
};
