#pragma once

#include <atomic>

/** The one-knob amplifier of one channel. The knob (0..1) and the model choice may be set from any
    thread; the audio thread picks them up at its next block. */
class MonoturnAmpDSP
{
public:
    MonoturnAmpDSP() = default;

    void prepareToPlay (double sampleRate, int maximumBlockSize);
    void reset();

    /** Processes one channel in place. */
    void process (float* samples, int numSamples);

    /** Stores the knob; with updateNow it applies at once instead of through the ramp. */
    void setKnob (bool updateNow, float newKnob) noexcept;
    float getKnob() const noexcept { return knob.load(); }

    /** True selects the lighter model from the next block on. */
    void setUsePerfModel (bool shouldUsePerfModel) noexcept { usePerfModel.store (shouldUsePerfModel); }
    bool getUsePerfModel() const noexcept { return usePerfModel.load(); }

private:
    std::atomic<float> knob{ 0.7f };
    std::atomic<bool> usePerfModel{ false };
};
