#pragma once

#include "dsp/LagrangeDelayLine.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace hv
{
    /** One read head of the delay-line pitch shifter.

        The tap reads its own delay line at a delay that sweeps with the ramp phase it is given
        (offset by its own phase offset), and weights what it reads with a window that is zero
        where the delay jumps. Two taps half a ramp apart make a pitch shifter (see Pitcher).

        Windows: 1 Hann, 2 Welch, 3 Sine; any other number weights by the phase itself.
    */
    class PitcherTap
    {
    public:
        static constexpr int maximumDelaySamples = 8192;

        enum WindowFunction
        {
            hann = 1,
            welch = 2,
            sine = 3
        };

        explicit PitcherTap (float phaseOffsetToUse);

        //==============================================================================
        /** Allocates the delay line and snaps the ramp length to the stored setting at this rate. */
        void prepare (double newSampleRate, int maximumBlockSize);

        /** Empties the delay line. */
        void reset() noexcept;

        /** Ends a running change of the ramp length at its target. */
        void jumpToTarget() noexcept { maxDelaySamples.setCurrentAndTargetValue (maxDelaySamples.getTargetValue()); }

        /** Sets the ramp length; the delay reaches it over 0.1 s once prepared, and never exceeds
            maximumDelaySamples. */
        void setMaxDelayMs (float milliseconds) noexcept;

        /** Any thread (logs, so not the audio thread): picks the window the next sample uses. */
        void setWindowFunction (int number);

        //==============================================================================
        /** Audio thread: pushes x and returns the windowed read at ramp phase rampPhase (0..1). */
        float process (float x, float rampPhase) noexcept;

        //==============================================================================
        /** The weight of a window at phase c in 0..1. */
        static float windowWeight (int windowFunction, float c) noexcept;

        /** "Hann", "Welch", "Sine" or "Unknown". */
        static const char* getWindowName (int windowFunction) noexcept;

        int getWindowFunction() const noexcept { return windowFunction.load (std::memory_order_relaxed); }
        float getPhaseOffset() const noexcept { return phaseOffset; }
        float getMaxDelaySamples() const noexcept { return maxDelaySamples.getCurrentValue(); }
        float getTargetMaxDelaySamples() const noexcept { return maxDelaySamples.getTargetValue(); }

    private:
        float lengthFor (double rate, float milliseconds) const noexcept;

        // One sample more than the longest delay: the interpolator reads up to two samples past a
        // fractional delay, which must not wrap round to the newest ones.
        LagrangeDelayLine delayLine { maximumDelaySamples + 1 };
        float phaseOffset = 0.0f;
        float maxDelayMs = -1.0f; // below 0: not set yet
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> maxDelaySamples { 0.0f };
        std::atomic<int> windowFunction { hann };
        double sampleRate = 44100.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitcherTap)
    };
} // namespace hv
