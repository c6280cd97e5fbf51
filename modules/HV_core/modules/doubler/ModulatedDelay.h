#pragma once

#include "dsp/LagrangeDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace hv
{
    /** A delay swept by a sine LFO: the chorus half of a doubler voice.

        The delay runs between 0 and depth x maxDelayMs, following sin (theta - pi + phase offset)
        of an LFO that starts at theta = 0. Below a depth of 0.001 the signal passes undelayed and
        the line isn't fed; a depth target below that also arms an LFO restart, so modulation comes
        back from phase 0.

        Setters change targets: call them from the thread that processes, or before prepare().
    */
    class ModulatedDelay
    {
    public:
        /** The line holds 60 ms once prepared. */
        static constexpr double maximumDelaySeconds = 0.06;

        /** Below this depth the modulator is idle. */
        static constexpr double idleDepth = 0.001;

        explicit ModulatedDelay (float lfoPhaseOffset);

        //==============================================================================
        /** Allocates the line for 60 ms at this rate, snaps the depth and restarts the LFO. */
        void prepare (double newSampleRate, int maximumBlockSize, int numChannels);

        /** Empties the line, sets the LFO phase to 0 and snaps its frequency to the target. */
        void reset() noexcept;

        /** Ends the running changes of the depth and the LFO frequency at their targets. */
        void jumpToTargets() noexcept;

        /** The delay at full depth and LFO peak, milliseconds; limited to 0..1e6. */
        void setMaxDelay (double milliseconds) noexcept;

        /** LFO frequency in hertz (0.05 s ramp once prepared); held within 0..0.49 x rate. */
        void setLfoFrequency (float hertz) noexcept;

        /** Depth target 0..1 (0.1 s ramp once prepared); below 0.001 it arms an LFO restart. */
        void setDepth (double newDepth) noexcept;

        //==============================================================================
        /** Audio thread: delays one sample. */
        float process (float x) noexcept;

        //==============================================================================
        double getMaxDelayMs() const noexcept { return maxDelayMs; }
        float getLfoFrequency() const noexcept { return lfoFrequency; }
        double getDepth() const noexcept { return modulationDepth.getCurrentValue(); }
        double getTargetDepth() const noexcept { return modulationDepth.getTargetValue(); }
        bool isLfoRestartArmed() const noexcept { return restartLfoWhenIdle; }
        /** The longest delay, truncate (rate x 0.06) samples once prepared. */
        int getMaximumDelayInSamples() const noexcept { return maximumDelay; }

    private:
        float usableLfoFrequency() const noexcept;

        // One sample more than the longest delay, as the interpolator reads past a fractional delay.
        int maximumDelay = 48000;
        LagrangeDelayLine delayLine { maximumDelay + 1 };
        double maxDelayMs = 10.0;
        /** sin (theta + offset), theta stepped and its frequency ramped as juce::dsp::Oscillator
            does, with the sine called directly rather than through a std::function. */
        struct Lfo
        {
            float offset = 0.0f;
            float sampleRate = 48000.0f;
            juce::SmoothedValue<float> frequency { 440.0f };
            juce::dsp::Phase<float> theta;

            void prepare (double rate) noexcept
            {
                sampleRate = (float)rate;
                reset();
            }

            void reset() noexcept
            {
                theta.reset();
                if (sampleRate > 0.0f)
                    frequency.reset (sampleRate, 0.05);
            }

            void setFrequency (float hertz, bool force = false) noexcept
            {
                if (force)
                    frequency.setCurrentAndTargetValue (hertz);
                else
                    frequency.setTargetValue (hertz);
            }

            float processSample() noexcept
            {
                constexpr auto pi = juce::MathConstants<float>::pi;
                const auto increment = juce::MathConstants<float>::twoPi * frequency.getNextValue() / sampleRate;
                return 0.0f + std::sin ((theta.advance (increment) - pi) + offset);
            }
        };

        Lfo lfo;
        float lfoFrequency = 0.05f;
        double sampleRate = 44100.0;
        bool restartLfoWhenIdle = false;
        juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> modulationDepth { 1.0 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatedDelay)
    };
} // namespace hv
