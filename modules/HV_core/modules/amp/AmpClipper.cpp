#include "AmpClipper.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace
{
    constexpr float inputScale = 0.93333334f;  // 14/15
    constexpr float powerScale = -0.06666667f; // -1/15
    constexpr float outputScale = 1.0714285f;  // 15/14
} // namespace

void AmpClipper::prepare (int maximumBlockSize)
{
    scratch.assign ((size_t)std::max (1, maximumBlockSize), 0.0f);
}

void AmpClipper::setGains (float newInputGain, float newOutputGain) noexcept
{
    inputGain = newInputGain;
    outputGain = newOutputGain;
}

void AmpClipper::process (float* samples, int numSamples) noexcept
{
    const auto sliceSize = (int)scratch.size();

    if (sliceSize == 0)
        return;

    for (int start = 0; start < numSamples; start += sliceSize)
        processSlice (samples + start, std::min (sliceSize, numSamples - start));
}

void AmpClipper::processSlice (float* x, int n) noexcept
{
    using FVO = juce::FloatVectorOperations;
    auto* power = scratch.data();

    FVO::multiply (x, inputGain, n);
    FVO::multiply (x, inputScale, n);
    FVO::clip (x, x, -1.0f, 1.0f, n);

    // u^15 as (u^5)^3; a plain loop the compiler vectorises.
    for (int i = 0; i < n; ++i)
    {
        const auto u = x[i];
        const auto u2 = u * u;
        const auto u5 = u2 * u2 * u;
        power[i] = u5 * u5 * u5;
    }

    FVO::addWithMultiply (x, power, powerScale, n);
    FVO::multiply (x, outputScale * outputGain, n);
}
