#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv
{
    /** A peak meter whose readings live in a ValueTree.

        The audio thread calls process() with each block and then setNewData(); a timer on the
        message thread turns the last block's levels into readings that jump up at once and
        otherwise fall geometrically, and writes them into two tree properties (left and right)
        whenever they change. Editors simply listen to those properties.

        With linked channels the left property shows the louder of the two channels.
    */
    template <int NumChannels>
    class TreeConnectedLevelMeterProcessor : public juce::Timer
    {
        static_assert (NumChannels >= 2, "the readings are published as a left/right pair");

    public:
        TreeConnectedLevelMeterProcessor (bool shouldLinkChannels, float timerRateHzToUse)
            : linkChannels (shouldLinkChannels)
            , timerRateHz (timerRateHzToUse)
        {
            // Timer::startTimerHz truncates the rate and keeps the interval at 1 ms or more;
            // a rate below 1 Hz leaves the timer stopped and the readings frozen.
            startTimerHz (static_cast<int> (timerRateHz));

            if (getTimerInterval() != 0)
                updateDecayCoefficient();
        }

        ~TreeConnectedLevelMeterProcessor() override { stopTimer(); }

        //==============================================================================
        /** Message thread: binds the left and right readings to two properties of the tree.
            A property that already exists gives the reading its starting value.
        */
        void attachToTree (juce::ValueTree& tree, const juce::Identifier& leftId, const juce::Identifier& rightId)
        {
            leftReading.referTo (tree, leftId, nullptr, 0.0f);
            rightReading.referTo (tree, rightId, nullptr, 0.0f);
        }

        /** Message thread: the time, in milliseconds, for a reading to fall by a factor of e.
            Anything below 0.001 ms makes the readings hold their peaks.
        */
        void setDecayTime (float newDecayTimeMs)
        {
            decayTimeMs = newDecayTimeMs;

            if (getTimerInterval() != 0)
                updateDecayCoefficient();
        }

        float getDecayTime() const noexcept { return decayTimeMs; }

        /** The rate the meter was built with; the timer runs at its whole-hertz part. */
        float getTimerRate() const noexcept { return timerRateHz; }

        /** The factor a reading is multiplied by on each timer tick. */
        double getDecayCoefficient() const noexcept { return decayCoefficient; }

        //==============================================================================
        /** Sizes the envelopes for the prepared channel count and clears them, the levels and the news of a
            measured block. */
        void prepare (const juce::dsp::ProcessSpec& spec)
        {
            filterChannels = static_cast<int> (spec.numChannels);
            envelopes.assign (spec.numChannels, 0.0f);

            // BallisticsFilter's coefficients: exp (-2 pi 1000 / (fs T)) for a time T in ms.
            const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
            attackCoefficient = static_cast<float> (std::exp (expFactor / attackTimeMs));
            releaseCoefficient = static_cast<float> (std::exp (expFactor / releaseTimeMs));

            for (auto& level : levels)
                level.store (0.0f, std::memory_order_relaxed);

            hasNewData.store (false);
        }

        /** Audio thread: measures one block. Channels the block doesn't have keep their level.

            The envelope of each channel is a peak follower (1 ms attack, 10 ms release), computed as
            juce::dsp::BallisticsFilter computes it, with two channels side by side; a channel's level
            is the largest envelope value of the block. Allocates nothing.
        */
        void process (const juce::dsp::AudioBlock<float>& block)
        {
            jassert (block.getNumChannels() <= static_cast<size_t> (NumChannels));

            const auto numChannels = juce::jmin (
                block.getNumChannels(), static_cast<size_t> (NumChannels), static_cast<size_t> (filterChannels));
            const auto numSamples = block.getNumSamples();

            if (numChannels == 0 || numSamples == 0)
                return;

            size_t channel = 0;
            for (; channel + 2 <= numChannels; channel += 2)
                measure<2> (block, channel, numSamples);

            if (channel < numChannels)
                measure<1> (block, channel, numSamples);

            // As the filter does after each block, for every channel it was prepared for.
            for (auto& envelope : envelopes)
                juce::dsp::util::snapToZero (envelope);
        }

        /** Audio thread: tells the next timer tick that process() has measured a block. */
        void setNewData() noexcept { hasNewData.store (true); }

        /** The largest envelope value of the last measured block; safe on any thread. */
        float getLevel (int channel) const noexcept
        {
            jassert (juce::isPositiveAndBelow (channel, NumChannels));
            return levels[static_cast<size_t> (channel)].load (std::memory_order_relaxed);
        }

        //==============================================================================
        /** Message thread: decays the readings, takes in the last block's levels and
            publishes whatever changed.
        */
        void timerCallback() override
        {
            const auto newData = hasNewData.load();

            // Until attachToTree() there is nowhere to publish, and the readings are still 0.
            if (leftReading.getValueTree().isValid() && rightReading.getValueTree().isValid())
            {
                const auto leftValue = updateReading (leftReading, newData ? getLevel (0) : 0.0f);
                const auto rightValue = updateReading (rightReading, newData ? getLevel (1) : 0.0f);

                if (linkChannels)
                {
                    const auto linked = juce::jmax (rightValue, leftValue, 0.0f);

                    if (linked != leftReading.get() || leftReading.isUsingDefault())
                        leftReading.setValue (linked, nullptr);
                }
            }

            hasNewData.exchange (false);
        }

    private:
        template <size_t Count>
        void measure (const juce::dsp::AudioBlock<float>& block, size_t first, size_t numSamples) noexcept
        {
#if defined(__SSE2__)
            measureLanes<Count> (block, first, numSamples);
#else
            measureScalar<Count> (block, first, numSamples);
#endif
        }

        template <size_t Count>
        void measureScalar (const juce::dsp::AudioBlock<float>& block, size_t first, size_t numSamples) noexcept
        {
            std::array<const float*, Count> in;
            std::array<float, Count> envelope, peak;
            for (size_t c = 0; c < Count; ++c)
            {
                in[c] = block.getChannelPointer (first + c);
                envelope[c] = envelopes[first + c];
                peak[c] = 0.0f;
            }

            for (size_t i = 0; i < numSamples; ++i)
            {
                for (size_t c = 0; c < Count; ++c)
                {
                    const auto rectified = std::abs (in[c][i]);
                    const auto cte = rectified > envelope[c] ? attackCoefficient : releaseCoefficient;
                    envelope[c] = rectified + cte * (envelope[c] - rectified);
                    peak[c] = juce::jmax (peak[c], envelope[c]);
                }
            }

            for (size_t c = 0; c < Count; ++c)
            {
                envelopes[first + c] = envelope[c];
                levels[first + c].store (peak[c], std::memory_order_relaxed);
            }
        }

#if defined(__SSE2__)
        /** One or two channels in the lanes of one register: the same operations, lane by lane. */
        template <size_t Count>
        void measureLanes (const juce::dsp::AudioBlock<float>& block, size_t first, size_t numSamples) noexcept
        {
            static_assert (Count == 1 || Count == 2);
            const auto second = first + Count - 1; // the first channel again when there is one
            const auto* in0 = block.getChannelPointer (first);
            const auto* in1 = block.getChannelPointer (second);

            const auto select = [] (__m128 mask, __m128 ifTrue, __m128 ifFalse)
            { return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse)); };

            const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const auto up = _mm_set1_ps (attackCoefficient), down = _mm_set1_ps (releaseCoefficient);
            auto envelope = _mm_setr_ps (envelopes[first], envelopes[second], 0.0f, 0.0f);
            auto peak = _mm_setzero_ps();

            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto x = _mm_unpacklo_ps (_mm_load_ss (in0 + i), _mm_load_ss (in1 + i));
                const auto rectified = _mm_and_ps (x, absMask);
                const auto cte = select (_mm_cmpgt_ps (rectified, envelope), up, down);
                envelope = _mm_add_ps (rectified, _mm_mul_ps (cte, _mm_sub_ps (envelope, rectified)));

                // jmax (peak, envelope): the envelope only where peak < envelope.
                peak = select (_mm_cmplt_ps (peak, envelope), envelope, peak);
            }

            alignas (16) float e[4], p[4];
            _mm_store_ps (e, envelope);
            _mm_store_ps (p, peak);
            for (size_t c = 0; c < Count; ++c)
            {
                envelopes[first + c] = e[c];
                levels[first + c].store (p[c], std::memory_order_relaxed);
            }
        }
#endif

        void updateDecayCoefficient() noexcept
        {
            if (decayTimeMs < 0.001f)
            {
                decayCoefficient = 1.0;
                return;
            }

            // exp (-interval / decayTime), with the ticks-per-decay product taken in float.
            const auto ticksPerDecay = decayTimeMs * (1.0f / static_cast<float> (getTimerInterval()));
            decayCoefficient = std::exp (-1.0 / static_cast<double> (ticksPerDecay));
        }

        float updateReading (juce::CachedValue<float>& reading, float candidate)
        {
            const auto previous = reading.get();
            const auto decayed = previous * static_cast<float> (decayCoefficient);
            const auto value = candidate > decayed ? candidate : decayed;

            // Only changes reach the tree, so a silent, settled meter costs the editor nothing.
            if (value != previous || reading.isUsingDefault())
                reading.setValue (value, nullptr); // stored as a double in the tree

            return value;
        }

        //==============================================================================
        static constexpr float attackTimeMs = 1.0f;
        static constexpr float releaseTimeMs = 10.0f;
        std::vector<float> envelopes;
        float attackCoefficient = 0.0f;
        float releaseCoefficient = 0.0f;
        std::array<std::atomic<float>, static_cast<size_t> (NumChannels)> levels {};
        bool linkChannels;
        float timerRateHz;
        float decayTimeMs = 200.0f;
        double decayCoefficient = 1.0;
        std::atomic<bool> hasNewData { false };
        juce::CachedValue<float> leftReading, rightReading;

        int filterChannels = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeConnectedLevelMeterProcessor)
    };
} // namespace hv
