/*
 * Shifts pitch by driving two delay taps from one phase ramp and adding their windowed outputs.
 * The setters turn the shift and the ramp length into a target rate in hertz; process() smooths
 * that rate, adds it up into the phase and hands both taps the same phase, to which each adds its
 * own offset.
 */
#include "Pitcher.h"

#include <cmath>

namespace hv
{
    Pitcher::Pitcher() = default;

    //==============================================================================
    void Pitcher::prepare (double newSampleRate, int maximumBlockSize)
    {
        rate.reset ((int)std::floor (0.5 * newSampleRate));

        sampleRate = newSampleRate;
        // The reset above has already snapped the rate to this target.
        currentRate = rate.getTargetValue();
        phaseIncrement = (float)(currentRate / newSampleRate);
        rateIsPositive = currentRate > 0.0f;
        phase = 0.0f;

        tapA.prepare (newSampleRate, maximumBlockSize);
        tapB.prepare (newSampleRate, maximumBlockSize);

        // Taps that never got a length stand at their longest after prepare(), so the stored one
        // is sent to them here.
        setMaxDelay (maxDelayMs);
    }

    void Pitcher::reset() noexcept
    {
        tapA.reset();
        tapB.reset();
    }

    void Pitcher::jumpToTargets() noexcept
    {
        rate.setCurrentAndTargetValue (rate.getTargetValue());
        // process() works these out again for each sample; until then this keeps getCurrentRate()
        // right.
        currentRate = rate.getCurrentValue();
        phaseIncrement = (float)(currentRate / sampleRate);
        rateIsPositive = currentRate > 0.0f;

        tapA.jumpToTarget();
        tapB.jumpToTarget();
    }

    void Pitcher::setMaxDelay (float milliseconds) noexcept
    {
        // !(x >= 1) also turns NaN into the 1 ms floor.
        if (!(milliseconds >= 1.0f))
            milliseconds = 1.0f;

        maxDelayMs = milliseconds;
        tapA.setMaxDelayMs (milliseconds);
        tapB.setMaxDelayMs (milliseconds);

        // The rate is inversely proportional to the ramp length, so it has to be worked out again.
        setPitchCents (cents);
    }

    // +1200 cents with a 50 ms ramp give (1 - 2) / 0.05 = -20 Hz, a falling delay; -1200 cents
    // give (1 - 0.5) / 0.05 = +10 Hz.
    void Pitcher::setPitchCents (float newCents) noexcept
    {
        cents = std::isfinite (newCents) ? juce::jlimit (-maximumCents, maximumCents, newCents) : 0.0f;

        if (std::abs (cents) < 0.01f || maxDelayMs < 1.0f)
        {
            rate.setTargetValue (0.0f);
            return;
        }

        // The delay falls (or rises) by one ramp length per ramp period: 1 - 2^(c / 1200) per second
        // of ramp.
        rate.setTargetValue ((1.0f - std::pow (2.0f, cents / 1200.0f)) / (maxDelayMs / 1000.0f));
    }

    //==============================================================================
    float Pitcher::process (float x) noexcept
    {
        const auto r = rate.getNextValue();
        currentRate = r;
        phaseIncrement = (float)(r / sampleRate);
        rateIsPositive = r > 0.0f;

        auto p = 0.0f;

        // At rate 0 the taps get phase 0 while the stored phase waits. With windows 1 to 3, tap A
        // then weighs 0 and tap B 1, leaving a plain delay of half the ramp length.
        if (r != 0.0f)
        {
            p = phase;
            phase += phaseIncrement;

            // The increment is far below 1, so each loop runs at most once or twice.
            if (rateIsPositive)
            {
                while (phase >= 1.0f)
                    phase -= 1.0f;
            }
            else
            {
                // A tiny negative phase plus 1 can round to exactly 1.0; the taps wrap that to 0.
                while (phase < 0.0f)
                    phase += 1.0f;
            }
        }

        // Hann weights of the two taps add up to 1: at p = 0.25 each gives 0.5.
        const auto a = isTapAMuted() ? 0.0f : tapA.process (x, p);

        if (isTapBMuted())
            return a;

        return a + tapB.process (x, p);
    }
} // namespace hv
