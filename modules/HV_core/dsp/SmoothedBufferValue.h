#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

namespace hv
{
    /** A value smoothed per sample, delivered as a buffer of one value per sample of the block.

        Each call to process() takes the raw target, passes it through mappingFunction and fills the
        buffer with the ramp towards it. A target that differs from the one in force restarts a ramp of
        the full ramp length from wherever the value stands, so a reversal half-way never jumps.

        Linear ramps move by a constant step; multiplicative ramps by a constant factor, so they need
        strictly positive values: a mapped target that is 0, negative or not finite is refused (the
        previous target stays), and so is a non-finite target of a linear ramp. The value starts at 0
        (linear) or 1 (multiplicative).

        The buffer holds maximumBlockSize + 1 values: a block converted to another rate can be one
        sample longer than the nominal maximum. process() never allocates; prepare() does.
    */
    template <typename FloatType, typename SmoothingType = juce::ValueSmoothingTypes::Linear>
    class SmoothedBufferValue
    {
        static constexpr bool isMultiplicative =
            std::is_same_v<SmoothingType, juce::ValueSmoothingTypes::Multiplicative>;

        static_assert (std::is_floating_point_v<FloatType>);
        static_assert (isMultiplicative || std::is_same_v<SmoothingType, juce::ValueSmoothingTypes::Linear>);

    public:
        SmoothedBufferValue() = default;

        /** Applied to every raw target (and to the argument of reset (rawValue)); identity when empty.
            Set it before processing starts: the audio thread calls it. */
        std::function<FloatType (FloatType)> mappingFunction = [] (FloatType x) { return x; };

        //==============================================================================
        /** Sizes the buffer for maximumBlockSize + 1 values and fills it with the current value. */
        void prepare (double sampleRate, int maximumBlockSize)
        {
            rate = sampleRate;
            buffer.assign ((size_t)std::max (0, maximumBlockSize) + 1, currentValue);
            updateRampLengthInSamples();
        }

        /** Ends any ramp where the value stands now. The value is already mapped, so it is not mapped
            again. */
        void reset() noexcept
        {
            targetValue = currentValue;
            stepsLeft = 0;
            smoothing = false;
        }

        /** Jumps to the mapped rawValue with no ramp (refused like a target when it is unusable). */
        void reset (FloatType rawValue) noexcept
        {
            const auto mapped = map (rawValue);

            if (isUsable (mapped))
                currentValue = mapped;

            reset();
        }

        /** Ramp length for the ramps that start from now on; 0 makes every change a jump. */
        void setRampLength (double seconds) noexcept
        {
            rampLengthSeconds = seconds;
            updateRampLengthInSamples();
        }

        //==============================================================================
        /** Audio thread: fills the first numSamples values of the buffer on the way to rawTarget. */
        void process (FloatType rawTarget, int numSamples) noexcept
        {
            setTarget (map (rawTarget));

            const auto n = juce::jlimit (0, (int)buffer.size(), numSamples);
            jassert (n == numSamples);

            smoothing = stepsLeft > 0;

            if (!smoothing)
            {
                std::fill (buffer.begin(), buffer.begin() + n, currentValue);
                return;
            }

            for (int i = 0; i < n; ++i)
                buffer[(size_t)i] = nextValue();
        }

        /** Audio thread: as above, with the target read from a value another thread writes. */
        void process (const std::atomic<FloatType>& rawTargetSource, int numSamples) noexcept
        {
            process (rawTargetSource.load (std::memory_order_relaxed), numSamples);
        }

        //==============================================================================
        /** The values of the last process() call. */
        const FloatType* getSmoothedBuffer() const noexcept { return buffer.data(); }

        /** The value of the last sample produced (where the ramp stands). */
        FloatType getCurrentValue() const noexcept { return currentValue; }

        /** The mapped target in force. */
        FloatType getTargetValue() const noexcept { return targetValue; }

        /** True when the last process() call ramped, i.e. its buffer is not one constant. */
        bool isSmoothing() const noexcept { return smoothing; }

        /** The number of values the buffer can hold: the prepared maximum block size + 1. */
        int getBufferCapacity() const noexcept { return (int)buffer.size(); }

    private:
        FloatType map (FloatType rawValue) const noexcept
        {
            return mappingFunction ? mappingFunction (rawValue) : rawValue;
        }

        static bool isUsable (FloatType value) noexcept
        {
            if constexpr (isMultiplicative)
                return std::isfinite (value) && value > FloatType (0);
            else
                return std::isfinite (value);
        }

        void setTarget (FloatType newTarget) noexcept
        {
            if (!isUsable (newTarget) || newTarget == targetValue)
                return;

            targetValue = newTarget;

            if (rampLengthInSamples <= 0 || currentValue == targetValue)
            {
                currentValue = targetValue;
                stepsLeft = 0;
                return;
            }

            stepsLeft = rampLengthInSamples;

            if constexpr (isMultiplicative)
                step = std::exp ((std::log (targetValue) - std::log (currentValue)) / (FloatType)stepsLeft);
            else
                step = (targetValue - currentValue) / (FloatType)stepsLeft;
        }

        FloatType nextValue() noexcept
        {
            if (stepsLeft <= 0)
                return currentValue;

            // Linear values are measured back from the target, so rounding doesn't add up over a long
            // ramp, and the last step lands on the target exactly.
            if (--stepsLeft == 0)
                currentValue = targetValue;
            else if constexpr (isMultiplicative)
                currentValue *= step;
            else
                currentValue = targetValue - step * (FloatType)stepsLeft;

            return currentValue;
        }

        void updateRampLengthInSamples() noexcept
        {
            // floor, with a little slack so that 0.02 s at 44.1 kHz is 882 samples whichever way the
            // product rounded.
            const auto samples = rampLengthSeconds * rate + 1.0e-6;
            rampLengthInSamples = std::isfinite (samples) && samples >= 1.0 ? (int)std::min (samples, 2.0e9) : 0;
        }

        //==============================================================================
        std::vector<FloatType> buffer;
        double rate = 0.0;
        double rampLengthSeconds = 0.05;
        int rampLengthInSamples = 0;

        FloatType currentValue = isMultiplicative ? FloatType (1) : FloatType (0);
        FloatType targetValue = currentValue;
        FloatType step = 0;
        int stepsLeft = 0;
        bool smoothing = false;
    };
} // namespace hv
