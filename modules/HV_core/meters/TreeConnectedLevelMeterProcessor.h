#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cmath>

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
            levelFilter.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);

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
        /** Sizes the work buffer for the largest block and clears the envelope, the levels and the
            news of a measured block. */
        void prepare (const juce::dsp::ProcessSpec& spec)
        {
            levelFilter.prepare (spec);
            workBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize));
            filterChannels = static_cast<int> (spec.numChannels);

            levelFilter.setAttackTime (1.0f);
            levelFilter.setReleaseTime (10.0f);
            levelFilter.reset();

            for (auto& level : levels)
                level.store (0.0f, std::memory_order_relaxed);

            hasNewData.store (false);
        }

        /** Audio thread: measures one block. Channels the block doesn't have keep their level.

            Allocates only when the block is longer than any block seen before (prepare sizes
            the buffer for the host's maximum block size).
        */
        void process (const juce::dsp::AudioBlock<float>& block)
        {
            jassert (block.getNumChannels() <= static_cast<size_t> (NumChannels));

            const auto numChannels = juce::jmin (
                block.getNumChannels(), static_cast<size_t> (NumChannels), static_cast<size_t> (filterChannels));
            const auto numSamples = block.getNumSamples();

            if (numChannels == 0 || numSamples == 0)
                return;

            if (static_cast<size_t> (workBuffer.getNumSamples()) < numSamples)
                workBuffer.setSize (workBuffer.getNumChannels(), static_cast<int> (numSamples), false, false, true);

            // Sub-blocks rather than resizing, so a short or mono block never touches the heap.
            const auto input = block.getSubsetChannelBlock (0, numChannels);
            auto envelope = juce::dsp::AudioBlock<float> (workBuffer)
                                .getSubsetChannelBlock (0, numChannels)
                                .getSubBlock (0, numSamples);

            levelFilter.process (juce::dsp::ProcessContextNonReplacing<float> (input, envelope));

            for (size_t ch = 0; ch < numChannels; ++ch)
                levels[ch].store (workBuffer.getMagnitude (static_cast<int> (ch), 0, static_cast<int> (numSamples)),
                                  std::memory_order_relaxed);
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
        juce::dsp::BallisticsFilter<float> levelFilter;
        juce::AudioBuffer<float> workBuffer;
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
