#pragma once

#include <vector>

/** The fixed soft clipper in front of the amplifier model.

    Per sample: x is multiplied by the input gain, u = clamp (x × 14/15, −1, 1), then
    y = (u − u^15 / 15) × 15/14 times the output gain. The curve has slope 1 around 0 and reaches
    ±1 with zero slope at |u| = 1, so the output never exceeds the output gain in magnitude.

    prepare() sizes the scratch buffer that holds u^15; process() allocates nothing.
*/
class AmpClipper
{
public:
    AmpClipper() = default;

    /** Sizes the scratch buffer for blocks of up to maximumBlockSize samples. */
    void prepare (int maximumBlockSize);

    /** Linear gains before and after the shaper. */
    void setGains (float inputGain, float outputGain) noexcept;

    /** Audio thread: clips the samples in place; longer blocks than prepared run in slices. */
    void process (float* samples, int numSamples) noexcept;

    float getInputGain() const noexcept { return inputGain; }
    float getOutputGain() const noexcept { return outputGain; }

private:
    void processSlice (float* samples, int numSamples) noexcept;

    std::vector<float> scratch;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
};
