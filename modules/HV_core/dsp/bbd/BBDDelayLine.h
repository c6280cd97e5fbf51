#pragma once

#include "BBDFilterBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <utility>
#include <vector>

namespace hv
{
    /** A bucket-brigade delay line with its anti-aliasing and reconstruction filters, after the
        combined device-and-filters model of Holters and Parker (DAFx-18).

        A clock with STAGES buckets runs 2 × STAGES half-ticks per delay time. Even half-ticks write
        the input filter bank's output into the next bucket; odd half-ticks read the oldest bucket and
        feed the step from the previous read into the output filter bank, whose output is sampled at
        the host rate. Both banks are evaluated exactly at the clock instants, so the only aliasing is
        that of the device itself.

        Per host sample call popSample() first, then pushSample(): popSample() runs the clock up to
        this host instant on the input pushed before, so a sample pushed now comes back from the
        popSample() call getDelay() samples later (plus the filters' small group delay).

        The half-tick period is kept at or above a hundredth of a host sample, which bounds both the
        cost and the shortest delay (0.02 × STAGES samples). prepare() allocates; the rest does not.
        Callers should disable denormals: the filter states decay towards them in silence.
    */
    template <int STAGES>
    class BBDDelayLine
    {
        static_assert (STAGES >= 256 && (STAGES & (STAGES - 1)) == 0,
                       "a power of two, well above the ticks per sample");

    public:
        static constexpr int numStages = STAGES;

        /** The shortest half-tick period, in host samples. */
        static constexpr double minimumHalfTick = 0.01;

        /** The longest delay accepted; far beyond any tempo-synchronised note at a sane tempo. */
        static constexpr double maximumDelaySeconds = 10.0;

        BBDDelayLine()
            : inputFilter (BBDFilterBank::inputPrototype)
            , outputFilter (BBDFilterBank::outputPrototype)
        {
        }

        //==============================================================================
        /** Allocates the buckets and empties the line. */
        void prepare (double newSampleRate)
        {
            if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
                sampleRate = newSampleRate;

            buckets.assign ((size_t)(STAGES + BBDFilterBank::vectorPadding), 0.0f);
            inputFilter.prepare (sampleRate);
            outputFilter.prepare (sampleRate);
            applyDelay (std::clamp (delaySamples, getMinimumDelay(), getMaximumDelay()));
            reset();
        }

        /** Empties the buckets and both filter banks; the delay and cut-offs stay. */
        void reset() noexcept
        {
            std::fill (buckets.begin(), buckets.end(), 0.0f);
            inputFilter.reset();
            outputFilter.reset();
            writeIndex = 0;
            nextTick = 0.0;
            nextTickWrites = true;
            heldValue = 0.0f;
        }

        //==============================================================================
        /** The delay in host samples, clamped to [getMinimumDelay(), getMaximumDelay()]; NaN is
            ignored. Cheap when the value is unchanged. */
        void setDelay (float newDelaySamples) noexcept
        {
            if (std::isnan (newDelaySamples))
                return;

            const auto clamped = std::clamp ((double)newDelaySamples, getMinimumDelay(), getMaximumDelay());
            if (clamped != delaySamples)
                applyDelay (clamped);
        }

        double getDelay() const noexcept { return delaySamples; }
        double getMinimumDelay() const noexcept { return 2.0 * STAGES * minimumHalfTick; }
        double getMaximumDelay() const noexcept { return maximumDelaySeconds * sampleRate; }

        /** Cut-offs of the two banks in Hz (references 9900 Hz in, 9500 Hz out). */
        void setInputFilterFrequency (float hz) noexcept { inputFilter.setCutoff (hz); }
        void setOutputFilterFrequency (float hz) noexcept { outputFilter.setCutoff (hz); }
        float getInputFilterFrequency() const noexcept { return inputFilter.getCutoff(); }
        float getOutputFilterFrequency() const noexcept { return outputFilter.getCutoff(); }

        /** H0, the share of the held bucket value in the output. */
        float getHoldGain() const noexcept { return outputFilter.getHoldGain(); }

        //==============================================================================
        /** Audio thread: feeds the input of this host sample. */
        void pushSample (float x) noexcept { inputFilter.pushSample (x); }

        /** Audio thread: runs the clock from the previous host instant to this one and returns the
            output here. */
        float popSample() noexcept
        {
            if (buckets.empty())
                return 0.0f;

            return runClock (planClock());
        }

        /** Audio thread: popSample() of two lines, first a then b. Lines that have run on one clock
            since they were last reset together (the same rate, delays and cut-offs, set at the same
            samples) share the clock's timing and the filters' phases, worked out once; the results
            are those of two popSample() calls either way. */
        static std::pair<float, float> popSamples (BBDDelayLine& a, BBDDelayLine& b) noexcept
        {
            if (a.buckets.empty() || b.buckets.empty() || !a.runsOnTheSameClockAs (b))
            {
                const auto first = a.popSample();
                return { first, b.popSample() };
            }

            const auto clock = a.planClock();
            const auto first = a.runClock (clock);
            return { first, b.runClock (clock) };
        }

    private:
        static constexpr unsigned mask = (unsigned)STAGES - 1u;

        /** The half-ticks of one host sample and the filters' phases at them. */
        struct Clock
        {
            int numTicks = 0, numWrites = 0, numReads = 0;
            bool writesFirst = true;
            BBDFilterBank::Phase writePhase, readPhase;
        };

        Clock planClock() const noexcept
        {
            Clock clock;

            // Half-ticks that fall in [0, 1) from the previous host instant.
            if (nextTick < 1.0)
            {
                clock.numTicks = (int)std::ceil ((1.0 - nextTick) * ticksPerSample);
                if (nextTick + (clock.numTicks - 1) * halfTick >= 1.0)
                    --clock.numTicks;
                else if (nextTick + clock.numTicks * halfTick < 1.0)
                    ++clock.numTicks;
            }

            const auto numTicks = clock.numTicks;
            clock.writesFirst = nextTickWrites;
            clock.numWrites = clock.writesFirst ? (numTicks + 1) / 2 : numTicks / 2;
            clock.numReads = numTicks - clock.numWrites;
            const auto firstWrite = nextTick + (clock.writesFirst ? 0.0 : halfTick);
            const auto firstRead = nextTick + (clock.writesFirst ? halfTick : 0.0);
            const auto lastRead = firstRead + 2.0 * halfTick * (clock.numReads - 1);

            BBDFilterBank::computePhases (inputFilter,
                                          (float)firstWrite,
                                          outputFilter,
                                          (float)(1.0 - lastRead),
                                          clock.writePhase,
                                          clock.readPhase);
            return clock;
        }

        float runClock (const Clock& clock) noexcept
        {
            const auto numTicks = clock.numTicks;
            const auto numWrites = clock.numWrites;
            const auto numReads = clock.numReads;
            const auto writesFirst = clock.writesFirst;

            // Every read comes before the write that overwrites its bucket, so all reads go first.
            // A read takes the oldest bucket, the one the next write fills: one past writeIndex when
            // this sample's first half-tick is a write.
            if (numReads > 0)
            {
                const auto start = (writeIndex + (writesFirst ? 1u : 0u)) & mask;
                const float* reads = buckets.data() + start;
                alignas (64) float unwrapped[BBDFilterBank::maxTicksPerSample + BBDFilterBank::vectorPadding];

                // Only when the reads wrap round the end (once per turn of the buckets) are they
                // gathered first; otherwise the vector reads end in the padding.
                if (start + (unsigned)numReads > (unsigned)STAGES)
                {
                    const auto tail = (unsigned)STAGES - start;
                    std::memcpy (unwrapped, reads, tail * sizeof (float));
                    std::memcpy (unwrapped + tail, buckets.data(), ((unsigned)numReads - tail) * sizeof (float));
                    std::fill (unwrapped + numReads, unwrapped + numReads + BBDFilterBank::vectorPadding, 0.0f);
                    reads = unwrapped;
                }

                outputFilter.exciteTicks (reads, numReads, heldValue, clock.readPhase);
                heldValue = reads[numReads - 1];
            }

            if (numWrites > 0)
            {
                alignas (64) float values[BBDFilterBank::maxTicksPerSample];
                inputFilter.writeTicks (clock.writePhase, numWrites, values);

                // A few values a sample, stored four at a time with the last four overlapping:
                // cheaper than a library call. Round the end, they go one by one.
                auto* data = buckets.data();
                const auto start = writeIndex & mask;

                if (numWrites >= 4 && start + (unsigned)numWrites <= (unsigned)STAGES)
                {
                    auto* target = data + start;
                    for (int k = 0; k + 4 <= numWrites; k += 4)
                        _mm_storeu_ps (target + k, _mm_load_ps (values + k));

                    _mm_storeu_ps (target + numWrites - 4, _mm_loadu_ps (values + numWrites - 4));
                }
                else
                {
                    for (int k = 0; k < numWrites; ++k)
                        data[(start + (unsigned)k) & mask] = values[k];
                }

                writeIndex = (writeIndex + (unsigned)numWrites) & mask;
            }

            nextTick += numTicks * halfTick - 1.0;
            if ((numTicks & 1) != 0)
                nextTickWrites = !nextTickWrites;

            return outputFilter.advance() + outputFilter.getHoldGain() * heldValue;
        }

        bool runsOnTheSameClockAs (const BBDDelayLine& other) const noexcept
        {
            return nextTick == other.nextTick && nextTickWrites == other.nextTickWrites && halfTick == other.halfTick
                   && ticksPerSample == other.ticksPerSample && inputFilter.hasTheSameExponentsAs (other.inputFilter)
                   && outputFilter.hasTheSameExponentsAs (other.outputFilter);
        }

        void applyDelay (double samples) noexcept
        {
            delaySamples = samples;
            halfTick = samples / (2.0 * STAGES);
            ticksPerSample = 1.0 / halfTick;
            inputFilter.setTickInterval (2.0 * halfTick);
            outputFilter.setTickInterval (2.0 * halfTick);
        }

        BBDFilterBank inputFilter, outputFilter;
        std::vector<float> buckets; // STAGES, then zeros for whole-vector reads past the end

        double sampleRate = 48000.0;
        double delaySamples = 4800.0;
        double halfTick = 4800.0 / (2.0 * STAGES);
        double ticksPerSample = 1.0 / halfTick;

        unsigned writeIndex = 0; // the next bucket to write, which is also the oldest
        double nextTick = 0.0;   // the next half-tick, in samples from the previous host instant
        bool nextTickWrites = true;
        float heldValue = 0.0f; // the last bucket read, held at the output
    };
} // namespace hv
