#pragma once

#include <algorithm>
#include <vector>

namespace hv
{
    /** A one-channel delay line read with third-order Lagrange interpolation, one sample at a time.

        It behaves as juce::dsp::DelayLine<float, Lagrange3rd> does for one channel, with the same
        arithmetic in the same order, so the two give the same samples. Everything is inline, and
        the first three samples are kept a second time past the end so a read never wraps.

        Per sample call pushSample() then popSample(): a delay of 0 returns the sample just pushed.
        setMaximumDelayInSamples() allocates; the rest does not.
    */
    class LagrangeDelayLine
    {
    public:
        explicit LagrangeDelayLine (int maximumDelayInSamples = 0) { setMaximumDelayInSamples (maximumDelayInSamples); }

        //==============================================================================
        /** Sizes the line for delays up to this many samples (at least 3) and empties it. */
        void setMaximumDelayInSamples (int maximumDelayInSamples)
        {
            totalSize = std::max (4, maximumDelayInSamples + 1);
            buffer.assign ((size_t)(totalSize + mirrored), 0.0f);
            reset();
        }

        int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

        /** Empties the line; the delay stays. */
        void reset() noexcept
        {
            std::fill (buffer.begin(), buffer.end(), 0.0f);
            writePos = 0;
            readPos = 0;
        }

        //==============================================================================
        /** The delay in samples, held to 0 .. getMaximumDelayInSamples(); NaN reads as 0. */
        void setDelay (float newDelayInSamples) noexcept
        {
            const auto upperLimit = (float)(totalSize - 1);
            delay = newDelayInSamples < 0.0f ? 0.0f : (upperLimit < newDelayInSamples ? upperLimit : newDelayInSamples);

            if (!(delay >= 0.0f))
                delay = 0.0f;

            // Not negative, so truncation is floor.
            delayInt = (int)delay;
            delayFrac = delay - (float)delayInt;

            // The interpolator reads one sample either side of the delay where it can.
            if (delayInt >= 1)
            {
                delayFrac++;
                delayInt--;
            }
        }

        float getDelay() const noexcept { return delay; }

        //==============================================================================
        void pushSample (float x) noexcept
        {
            buffer[(size_t)writePos] = x;
            if (writePos < mirrored)
                buffer[(size_t)(writePos + totalSize)] = x;

            writePos = (writePos == 0 ? totalSize : writePos) - 1;
        }

        float popSample() noexcept
        {
            auto index = readPos + delayInt;
            if (index >= totalSize)
                index -= totalSize;

            const auto* samples = buffer.data() + index;
            const auto value1 = samples[0];
            const auto value2 = samples[1];
            const auto value3 = samples[2];
            const auto value4 = samples[3];

            const auto d1 = delayFrac - 1.f;
            const auto d2 = delayFrac - 2.f;
            const auto d3 = delayFrac - 3.f;

            const auto c1 = -d1 * d2 * d3 / 6.f;
            const auto c2 = d2 * d3 * 0.5f;
            const auto c3 = -d1 * d3 * 0.5f;
            const auto c4 = d1 * d2 / 6.f;

            readPos = (readPos == 0 ? totalSize : readPos) - 1;

            return value1 * c1 + delayFrac * (value2 * c2 + value3 * c3 + value4 * c4);
        }

    private:
        // A read starts at most totalSize - 1 and takes four samples.
        static constexpr int mirrored = 3;

        std::vector<float> buffer;
        int totalSize = 4;
        int writePos = 0, readPos = 0;
        float delay = 0.0f, delayFrac = 0.0f;
        int delayInt = 0;
    };
} // namespace hv
