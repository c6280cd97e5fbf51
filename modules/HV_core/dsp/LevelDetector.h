#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace hv
{
    /** An envelope follower: a one-pole smoother of the rectified signal with separate attack and
        release times.

        Per sample, level += c × (|x| − level), with c the attack coefficient while |x| is above the
        level and the release coefficient otherwise; a time T in ms gives c = 1 − e^(−1000 / (T × fs)),
        so a step is followed to 1 − 1/e within T. Use it to tell signal from silence, e.g. against a
        threshold at the end of each block. The level starts at 0.
    */
    template <typename FloatType>
    class LevelDetector
    {
    public:
        LevelDetector() = default;

        //==============================================================================
        /** One level per channel the processing will have, each at 0. */
        void prepare (const juce::dsp::ProcessSpec& spec)
        {
            sampleRate = spec.sampleRate;
            levels.assign ((size_t)spec.numChannels, FloatType (0));
            updateCoefficients();
        }

        /** Sets every level to 0. */
        void reset() noexcept { std::fill (levels.begin(), levels.end(), FloatType (0)); }

        /** Times in milliseconds; a time of 0 or less follows the signal at once. */
        void setParameters (FloatType attackTimeMs, FloatType releaseTimeMs) noexcept
        {
            attackMs = attackTimeMs;
            releaseMs = releaseTimeMs;
            updateCoefficients();
        }

        //==============================================================================
        /** Audio thread: feeds one sample and returns the channel's new level. */
        FloatType processSample (FloatType x, size_t channel = 0) noexcept
        {
            jassert (channel < levels.size());
            if (channel >= levels.size())
                return FloatType (0);

            auto& level = levels[channel];
            level = step (level, x);
            return level;
        }

        /** Audio thread: feeds a block and returns the channel's level after its last sample. */
        FloatType process (const FloatType* samples, int numSamples, size_t channel = 0) noexcept
        {
            jassert (channel < levels.size());
            if (channel >= levels.size())
                return FloatType (0);

            // A local level: the samples can't alias it, so it stays in a register.
            auto level = levels[channel];
            for (int i = 0; i < numSamples; ++i)
                level = step (level, samples[i]);

            levels[channel] = level;
            return level;
        }

        /** Audio thread: the level one sample later, from a given level, without storing it; for a
            caller that runs the follower inside a loop of its own and stores the result with
            setLevel(). processSample() is nextLevel() plus the store. */
        FloatType nextLevel (FloatType level, FloatType x) const noexcept { return step (level, x); }

        void setLevel (FloatType level, size_t channel = 0) noexcept
        {
            if (channel < levels.size())
                levels[channel] = level;
        }

        FloatType getLevel (size_t channel = 0) const noexcept
        {
            return channel < levels.size() ? levels[channel] : FloatType (0);
        }

        FloatType getAttackCoefficient() const noexcept { return attackCoefficient; }
        FloatType getReleaseCoefficient() const noexcept { return releaseCoefficient; }

    private:
        FloatType step (FloatType level, FloatType x) const noexcept
        {
            const auto rectified = std::abs (x);
            const auto coefficient = rectified > level ? attackCoefficient : releaseCoefficient;
            level += coefficient * (rectified - level);

            // A long release would otherwise end stuck on a subnormal value.
            if (!(level >= std::numeric_limits<FloatType>::min()))
                level = FloatType (0);

            return level;
        }

        FloatType coefficientFor (FloatType timeMs) const noexcept
        {
            const auto samples = (double)timeMs * 0.001 * sampleRate;
            if (!(samples > 0.0) || !std::isfinite (samples))
                return FloatType (1);

            return FloatType (1.0 - std::exp (-1.0 / samples));
        }

        void updateCoefficients() noexcept
        {
            attackCoefficient = coefficientFor (attackMs);
            releaseCoefficient = coefficientFor (releaseMs);
        }

        std::vector<FloatType> levels;
        double sampleRate = 44100.0;
        FloatType attackMs = FloatType (1);
        FloatType releaseMs = FloatType (5);
        FloatType attackCoefficient = FloatType (1);
        FloatType releaseCoefficient = FloatType (1);
    };
} // namespace hv
