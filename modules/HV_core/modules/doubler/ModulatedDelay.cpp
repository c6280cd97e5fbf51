/*
 * Delays a signal sample by sample, with a sine LFO sweeping the delay between 0 and the ramped
 * depth times the maximum. The setters only store values and set targets; process() steps the
 * depth ramp, then the LFO, then writes and reads the line. prepare() has to run before audio,
 * since the line length, the ramp steps and the frequency limit all follow from the sample rate.
 */
#include "ModulatedDelay.h"

#include <cmath>

namespace hv
{
    ModulatedDelay::ModulatedDelay (float lfoPhaseOffset)
    {
        lfo.offset = lfoPhaseOffset;
        // Forced, so the LFO starts at its own frequency instead of its 440 Hz default.
        lfo.setFrequency (lfoFrequency, true);
    }

    //==============================================================================
    void ModulatedDelay::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
    {
        juce::ignoreUnused (numChannels);
        sampleRate = newSampleRate;
        juce::ignoreUnused (maximumBlockSize);
        lfo.prepare (newSampleRate);
        // The limit depends on the rate, so the stored frequency is clamped again; the reset()
        // below ends this ramp at once.
        lfo.setFrequency (usableLfoFrequency());

        // 48 kHz gives about 2880 samples.
        maximumDelay = (int)(newSampleRate * maximumDelaySeconds);
        delayLine.setMaximumDelayInSamples (maximumDelay + 1);

        modulationDepth.reset ((int)std::floor (newSampleRate * 0.1));

        reset();
    }

    // The depth ramp isn't touched here; prepare() snaps it by setting its step count.
    void ModulatedDelay::reset() noexcept
    {
        delayLine.reset();
        lfo.reset();

        // The LFO stands at phase 0 already.
        restartLfoWhenIdle = false;
    }

    void ModulatedDelay::jumpToTargets() noexcept
    {
        modulationDepth.setCurrentAndTargetValue (modulationDepth.getTargetValue());
        lfo.setFrequency (usableLfoFrequency(), true);
    }

    void ModulatedDelay::setMaxDelay (double milliseconds) noexcept
    {
        // Bounded, so that depth x delay never makes inf x 0.
        if (std::isfinite (milliseconds))
            maxDelayMs = juce::jlimit (0.0, 1.0e6, milliseconds);
    }

    void ModulatedDelay::setLfoFrequency (float hertz) noexcept
    {
        // A non-finite value leaves the previous frequency running.
        if (!std::isfinite (hertz))
            return;

        // Stored unclamped, so a later prepare() at a higher rate can use more of it.
        lfoFrequency = hertz;
        lfo.setFrequency (usableLfoFrequency());
    }

    void ModulatedDelay::setDepth (double newDepth) noexcept
    {
        // NaN and infinity count as depth 0, so they arm the restart too.
        if (!std::isfinite (newDepth))
            newDepth = 0.0;

        modulationDepth.setTargetValue (juce::jlimit (0.0, 1.0, newDepth));

        // Stays armed until process() sees the ramped depth below idleDepth, or until reset().
        if (newDepth < idleDepth)
            restartLfoWhenIdle = true;
    }

    //==============================================================================
    float ModulatedDelay::process (float x) noexcept
    {
        // Stepped even while idle, or a rising depth would never leave the idle branch.
        const auto d = modulationDepth.getNextValue();

        if (d < idleDepth)
        {
            if (restartLfoWhenIdle)
            {
                lfo.reset();
                restartLfoWhenIdle = false;
            }

            return x;
        }

        const auto l = (double)lfo.processSample();
        // The LFO's -1..1 becomes 0..1. Depth 0.5, LFO at 0 and 10 ms at 48 kHz give 0.5 x 0.5 x
        // 10 x 48 = 120 samples.
        const auto delay = d * ((l + 1.0) * 0.5) * maxDelayMs * sampleRate * 0.001;
        // maxDelayMs may be far longer than the line, so the limit is applied here.
        delayLine.setDelay ((float)juce::jlimit (0.0, (double)maximumDelay, delay));
        delayLine.pushSample (x);
        return delayLine.popSample();
    }

    //==============================================================================
    float ModulatedDelay::usableLfoFrequency() const noexcept
    {
        // Above half the rate the LFO's phase would wrap more than once a sample.
        return juce::jlimit (0.0f, (float)(0.49 * sampleRate), lfoFrequency);
    }
} // namespace hv
