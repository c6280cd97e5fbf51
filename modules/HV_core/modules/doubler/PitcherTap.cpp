/*
 * Reads a delay line at a moving delay and fades the result with a window. In process() one
 * wrapped phase sets both the delay, as a share of the ramp length, and the window weight, so the
 * two stay in step. Lengths are kept in milliseconds and converted by lengthFor() whenever the
 * setting or the rate changes.
 */
#include "PitcherTap.h"

#include <cmath>

namespace hv
{
    namespace
    {
        /** fmod (x, 1) with no library call where the ramp keeps x, in [0, 2): there both are exact. */
        float wrapPhase (float x) noexcept
        {
            if (x >= 0.0f && x < 1.0f)
                return x;

            // Tap B comes through here for half of each ramp: 0.75 + 0.5 = 1.25 becomes 0.25.
            if (x >= 1.0f && x < 2.0f)
                return x - 1.0f;

            // Reached only by phases outside the ramp's range. A negative phase keeps its sign,
            // and process() then limits the delay to 0.
            return std::fmod (x, 1.0f);
        }
    } // namespace

    PitcherTap::PitcherTap (float phaseOffsetToUse)
        : phaseOffset (phaseOffsetToUse)
    {
    }

    //==============================================================================
    void PitcherTap::prepare (double newSampleRate, int maximumBlockSize)
    {
        sampleRate = newSampleRate;
        juce::ignoreUnused (maximumBlockSize);
        delayLine.reset();

        // An unset length takes the whole line; a set one is converted at the new rate, so 50 ms
        // at 48 kHz is 2400 samples.
        const auto length = maxDelayMs < 0.0f ? (float)maximumDelaySamples : lengthFor (newSampleRate, maxDelayMs);

        // This snaps to the old target, still counted at the previous rate, so the new length must
        // be set after it.
        maxDelaySamples.reset ((int)std::floor (newSampleRate * 0.1));
        maxDelaySamples.setCurrentAndTargetValue (length);
    }

    void PitcherTap::reset() noexcept
    {
        delayLine.reset();
    }

    void PitcherTap::setMaxDelayMs (float milliseconds) noexcept
    {
        maxDelayMs = milliseconds;
        // Before prepare() this uses the default rate; prepare() converts the milliseconds again.
        maxDelaySamples.setTargetValue (lengthFor (sampleRate, milliseconds));
    }

    void PitcherTap::setWindowFunction (int number)
    {
        // Relaxed order is enough, as no other data is handed over with the number. Unknown
        // numbers are stored as they are.
        windowFunction.store (number, std::memory_order_relaxed);
        juce::Logger::writeToLog (juce::String ("Setting Window Function: ") + getWindowName (number));
    }

    //==============================================================================
    float PitcherTap::process (float x, float rampPhase) noexcept
    {
        // The length ramp moves only when process() is called, so it stands still while Pitcher
        // mutes this tap.
        const auto length = maxDelaySamples.getNextValue();
        // A length of 2400 samples at c = 0.25 gives a delay of 600.
        const auto c = wrapPhase (rampPhase + phaseOffset);

        // c < 1, so the delay stays inside the line.
        delayLine.setDelay (juce::jlimit (0.0f, (float)maximumDelaySamples, length * c));
        delayLine.pushSample (x);
        const auto y = delayLine.popSample();

        return y * windowWeight (windowFunction.load (std::memory_order_relaxed), c);
    }

    //==============================================================================
    float PitcherTap::windowWeight (int window, float c) noexcept
    {
        constexpr auto pi = juce::MathConstants<float>::pi;

        // The three named windows are 0 at both ends, where the delay jumps, and 1 at c = 0.5. At
        // c = 0.25 Hann gives 0.5, Welch 0.75 and Sine about 0.71.
        switch (window)
        {
            case hann:
                return 0.5f * (1.0f - std::cos (2.0f * pi * c));
            case welch:
                return 1.0f - 4.0f * (c - 0.5f) * (c - 0.5f);
            case sine:
                return std::sin (pi * c);
            default:
                return c;
        }
    }

    const char* PitcherTap::getWindowName (int window) noexcept
    {
        switch (window)
        {
            case hann:
                return "Hann";
            case welch:
                return "Welch";
            case sine:
                return "Sine";
            default:
                return "Unknown";
        }
    }

    float PitcherTap::lengthFor (double rate, float milliseconds) const noexcept
    {
        const auto samples = rate * (double)milliseconds / 1000.0;

        // Also catches NaN: the comparison fails and the length stays 0.
        if (!(samples > 0.0))
            return 0.0f;

        // 200 ms at 48 kHz would be 9600 samples and is held at 8192, as is an infinite length.
        return (float)juce::jmin ((double)maximumDelaySamples, samples);
    }
} // namespace hv
