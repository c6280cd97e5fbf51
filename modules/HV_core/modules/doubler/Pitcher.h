#pragma once

#include "PitcherTap.h"

#include <atomic>

namespace hv
{
    /** A delay-line pitch shifter for one voice.

        A ramp of phase 0..1 runs at `rate` hertz and sweeps the delay of two taps half a ramp
        apart between 0 and the ramp length; a falling delay raises the pitch by 2^(cents / 1200).
        The taps' windows hide the jump each makes when its phase wraps.

        Setters change ramp targets: call them from the thread that processes, or before
        prepare(). The tap mutes may be set from any thread.
    */
    class Pitcher
    {
    public:
        /** Shifts beyond two octaves are held there, so the ramp rate stays bounded. */
        static constexpr float maximumCents = 2400.0f;

        Pitcher();

        //==============================================================================
        /** Restarts the ramp at phase 0 and snaps the rate and the taps' lengths to their targets. */
        void prepare (double newSampleRate, int maximumBlockSize);

        /** Empties both taps' delay lines; the ramp phase and rate are kept. */
        void reset() noexcept;

        /** Ends every running change (the rate, the taps' lengths) at its target; the phase stays. */
        void jumpToTargets() noexcept;

        /** The ramp length in milliseconds, at least 1. The rate follows, so the shift stays. */
        void setMaxDelay (float milliseconds) noexcept;

        /** The shift in cents; the rate reaches it over 0.5 s once prepared. */
        void setPitchCents (float newCents) noexcept;

        /** Any thread: a muted tap contributes nothing and isn't fed. */
        void setMuteTapA (bool shouldBeMuted) noexcept { muteTapA.store (shouldBeMuted, std::memory_order_relaxed); }
        void setMuteTapB (bool shouldBeMuted) noexcept { muteTapB.store (shouldBeMuted, std::memory_order_relaxed); }

        //==============================================================================
        /** Audio thread: shifts one sample. */
        float process (float x) noexcept;

        //==============================================================================
        PitcherTap& getTapA() noexcept { return tapA; }
        PitcherTap& getTapB() noexcept { return tapB; }
        const PitcherTap& getTapA() const noexcept { return tapA; }
        const PitcherTap& getTapB() const noexcept { return tapB; }

        float getPhase() const noexcept { return phase; }
        float getCurrentRate() const noexcept { return currentRate; }
        float getTargetRate() const noexcept { return rate.getTargetValue(); }
        float getCents() const noexcept { return cents; }
        float getMaxDelayMs() const noexcept { return maxDelayMs; }
        bool isTapAMuted() const noexcept { return muteTapA.load (std::memory_order_relaxed); }
        bool isTapBMuted() const noexcept { return muteTapB.load (std::memory_order_relaxed); }

    private:
        double sampleRate = 44100.0;
        float currentRate = 0.0f;
        float phase = 0.0f;
        float phaseIncrement = 0.0f;
        bool rateIsPositive = true;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> rate { 0.0f };
        float cents = 0.0f;
        PitcherTap tapA { 0.0f };
        PitcherTap tapB { 0.5f };
        float maxDelayMs = 1.0f;
        std::atomic<bool> muteTapA { false };
        std::atomic<bool> muteTapB { false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pitcher)
    };
} // namespace hv
