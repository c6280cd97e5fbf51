#pragma once

#include "diagnostics/AudioThreadLog.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace hv
{
    /** The dry/wet crossfader behind a module's bypass switch.

        It listens to the switch: switching on ramps the processed ("wet") signal out and the dry
        signal in, switching off ramps them back, each over rampDurationSeconds. During a ramp the
        module pushes the dry block before processing and mixes the processed block afterwards;
        the dry samples wait in a FIFO in between. consumeWetSilencedFlag() tells the module when a
        fade-out has brought the wet gain to 0, so it can reset its processing state.

        The switch and the setters may be changed on any thread. They only publish the new mix;
        the audio-thread calls (pushDrySamples, mixWetSamples, isSmoothing) pick it up first
        thing, so ramp state is only ever written by the thread that reads it. An owner that
        decides the switch on the audio thread itself follows no parameter and calls switchTo.
    */
    template <typename SampleType>
    class BypassMixer : public juce::AudioProcessorParameter::Listener
    {
    public:
        /** parameterToFollow may be null; otherwise the mixer listens to it until destroyed. */
        BypassMixer (int maximumWetLatencyInSamples, juce::AudioProcessorParameter* parameterToFollow)
            : dryDelay (maximumWetLatencyInSamples)
            , maximumWetLatency (maximumWetLatencyInSamples)
            , bypassParameter (parameterToFollow)
        {
            // Created here, off the audio thread, so that a diagnostic never creates it.
            AudioThreadLog::getInstance();

            dryDelay.setDelay (0);

            if (bypassParameter != nullptr)
                bypassParameter->addListener (this);

            update();
            reset();
        }

        ~BypassMixer() override
        {
            if (bypassParameter != nullptr)
                bypassParameter->removeListener (this);
        }

        //==============================================================================
        /** Sizes the dry storage for the largest block and snaps both gains to their targets. */
        void prepare (const juce::dsp::ProcessSpec& spec)
        {
            sampleRate = spec.sampleRate;

            if (spec.numChannels > 0)
                dryDelay.prepare (spec);

            dryDelayChannels = (int)spec.numChannels;
            bufferDry.setSize ((int)spec.numChannels, (int)spec.maximumBlockSize);
            bufferDry.clear();

            takeRequests();
            update();
            reset();
        }

        /** Ends any ramp (both gains jump to their targets) and empties the FIFO. */
        void reset()
        {
            applyPendingChanges();

            const auto rampLength = (int)std::floor (sampleRate * rampDurationSeconds);
            dryLevel.reset (rampLength);
            wetLevel.reset (rampLength);

            dryDelay.reset();
            resizeDryFifo (bufferDry.getNumChannels());
            wetSilenced = false;
        }

        /** Audio thread: takes any change asked for and ends a running ramp at its target, so the
            next block mixes at the requested gains from its first sample. */
        void jumpToTargets() noexcept
        {
            applyPendingChanges();
            dryLevel.setCurrentAndTargetValue (dryLevel.getTargetValue());
            wetLevel.setCurrentAndTargetValue (wetLevel.getTargetValue());
        }

        /** Gives the FIFO a new channel count; its length stays a power of two. */
        void resizeDryFifo (int numChannels)
        {
            const auto length = bufferDry.getNumSamples();
            fifo.size = length > 0 ? juce::nextPowerOfTwo (length) : 0;
            fifo.readPosition = 0;
            fifo.numReadable = 0;

            if (fifo.size != length || numChannels != bufferDry.getNumChannels())
            {
                bufferDry.setSize (numChannels, fifo.size);
                bufferDry.clear();
            }

            if (maximumWetLatency > 0 && numChannels > 0 && numChannels != dryDelayChannels)
            {
                dryDelay.prepare ({ sampleRate, (juce::uint32)juce::jmax (1, fifo.size), (juce::uint32)numChannels });
                dryDelayChannels = numChannels;
            }
        }

        //==============================================================================
        /** Audio thread: stores the dry block until the matching mixWetSamples. */
        void pushDrySamples (const juce::dsp::AudioBlock<const SampleType> drySamples) noexcept
        {
            applyPendingChanges();

            const auto numChannels = (int)drySamples.getNumChannels();
            const auto numSamples = (int)drySamples.getNumSamples();

            if (numChannels > bufferDry.getNumChannels())
            {
                AudioThreadLog::getInstance().post (
                    "BypassMixer::pushDrySamples: drySamples.getNumChannels() > bufferDry.getNumChannels()");
                return;
            }

            if (numSamples > fifo.getRemainingSpace())
            {
                AudioThreadLog::getInstance().post (
                    "BypassMixer::pushDrySamples: drySamples.getNumSamples() > fifo.getRemainingSpace()");
                return;
            }

            if (numSamples == 0)
                return;

            const auto writePosition = (fifo.readPosition + fifo.numReadable) & (fifo.size - 1);
            const auto firstRun = juce::jmin (numSamples, fifo.size - writePosition);

            writeDry (drySamples, 0, writePosition, firstRun);
            writeDry (drySamples, firstRun, 0, numSamples - firstRun);

            fifo.numReadable += numSamples;
        }

        /** Audio thread: applies the wet gain to the block and adds the stored dry samples. */
        void mixWetSamples (juce::dsp::AudioBlock<SampleType> inOutBlock) noexcept
        {
            applyPendingChanges();

            inOutBlock.multiplyBy (wetLevel);

            const auto numSamples = (int)inOutBlock.getNumSamples();
            const auto numFromFifo = juce::jmin (numSamples, fifo.numReadable);

            if (numFromFifo > 0)
            {
                const auto firstRun = juce::jmin (numFromFifo, fifo.size - fifo.readPosition);

                addDry (inOutBlock, 0, fifo.readPosition, firstRun);
                addDry (inOutBlock, firstRun, 0, numFromFifo - firstRun);

                fifo.readPosition = (fifo.readPosition + numFromFifo) & (fifo.size - 1);
                fifo.numReadable -= numFromFifo;
            }

            // Frames without dry samples still move the dry ramp, so that both gains keep in step
            // and a ramp ends even when the dry part of a block was refused.
            if (numFromFifo < numSamples)
                dryLevel.skip (numSamples - numFromFifo);

            if (wetLevel.getCurrentValue() == SampleType (0))
                wetSilenced = true;
        }

        /** Audio thread: true while either gain is ramping. */
        bool isSmoothing() noexcept
        {
            applyPendingChanges();
            return dryLevel.isSmoothing() || wetLevel.isSmoothing();
        }

        /** Audio thread: sets the switch from the calling thread and starts its ramp at once.
            Turning it back half-way ramps from the reached gains; an unchanged switch leaves a
            running ramp alone. */
        void switchTo (bool shouldBeBypassed) noexcept
        {
            applyPendingChanges();
            mixProportion = shouldBeBypassed ? SampleType (0) : SampleType (1);
            update();
        }

        /** The gain the processed signal is at or ramping to: 0 once switched to bypass. Audio
            thread, or while no block runs. */
        SampleType getTargetWetGain() const noexcept { return wetLevel.getTargetValue(); }

        /** Audio thread: true once after a mix left the wet gain at 0. */
        bool consumeWetSilencedFlag() noexcept
        {
            const auto result = wetSilenced;
            wetSilenced = false;
            return result;
        }

        //==============================================================================
        /** Any thread: a value of 0.5 or more means bypassed (mix 0), below means processed (mix 1). */
        void parameterValueChanged (int, float newValue) override
        {
            requestedMixProportion.store (newValue < 0.5f ? SampleType (1) : SampleType (0), std::memory_order_relaxed);
            mixPending.store (true, std::memory_order_release);
        }

        void parameterGestureChanged (int, bool) override {}

        //==============================================================================
        void setMixingRule (juce::dsp::DryWetMixingRule newRule) noexcept
        {
            requestedMixingRule.store ((int)newRule, std::memory_order_relaxed);
            changePending.store (true, std::memory_order_release);
        }

        /** The wet proportion, clamped to 0..1. */
        void setWetMixProportion (SampleType newWetMixProportion) noexcept
        {
            requestedMixProportion.store (juce::jlimit (SampleType (0), SampleType (1), newWetMixProportion),
                                          std::memory_order_relaxed);
            mixPending.store (true, std::memory_order_release);
        }

        /** Delays the dry samples by this many samples; needs a maximum wet latency above 0. */
        void setWetLatency (SampleType wetLatencyInSamples) noexcept
        {
            requestedWetLatency.store (wetLatencyInSamples, std::memory_order_relaxed);
            changePending.store (true, std::memory_order_release);
        }

        /** Takes effect at the next reset(). */
        void setRampDurationSeconds (double newDurationSeconds) noexcept { rampDurationSeconds = newDurationSeconds; }

    private:
        /** A single-threaded FIFO over the rows of bufferDry; size is a power of two or 0. */
        struct DryFifo
        {
            int size = 0;
            int readPosition = 0;
            int numReadable = 0;

            int getRemainingSpace() const noexcept { return size - numReadable; }
        };

        void writeDry (const juce::dsp::AudioBlock<const SampleType>& drySamples,
                       int offset,
                       int startInFifo,
                       int length) noexcept
        {
            if (length <= 0)
                return;

            for (int ch = 0; ch < (int)drySamples.getNumChannels(); ++ch)
            {
                const auto* source = drySamples.getChannelPointer ((size_t)ch) + offset;
                auto* destination = bufferDry.getWritePointer (ch, startInFifo);

                if (maximumWetLatency == 0 || ch >= dryDelayChannels)
                {
                    juce::FloatVectorOperations::copy (destination, source, length);
                }
                else
                {
                    for (int i = 0; i < length; ++i)
                    {
                        dryDelay.pushSample (ch, source[i]);
                        destination[i] = dryDelay.popSample (ch);
                    }
                }
            }
        }

        void addDry (juce::dsp::AudioBlock<SampleType>& inOutBlock, int offset, int startInFifo, int length) noexcept
        {
            if (length <= 0)
                return;

            const auto numChannels = juce::jmin (inOutBlock.getNumChannels(), (size_t)bufferDry.getNumChannels());

            if (numChannels == 0)
            {
                dryLevel.skip (length);
                return;
            }

            auto run = juce::dsp::AudioBlock<SampleType> (bufferDry)
                           .getSubsetChannelBlock (0, numChannels)
                           .getSubBlock ((size_t)startInFifo, (size_t)length);

            run.multiplyBy (dryLevel);
            inOutBlock.getSubsetChannelBlock (0, numChannels).getSubBlock ((size_t)offset, (size_t)length).add (run);
        }

        /** Copies what other threads asked for into the audio thread's own state. The mix has its
            own flag, so that a rule or latency request never brings back an old mix over one
            set by switchTo. */
        bool takeRequests() noexcept
        {
            auto taken = false;

            if (mixPending.exchange (false, std::memory_order_acquire))
            {
                mixProportion = requestedMixProportion.load (std::memory_order_relaxed);
                taken = true;
            }

            if (changePending.exchange (false, std::memory_order_acquire))
            {
                mixingRule = (juce::dsp::DryWetMixingRule)requestedMixingRule.load (std::memory_order_relaxed);

                const auto latency = requestedWetLatency.load (std::memory_order_relaxed);
                if (latency != dryDelay.getDelay())
                    dryDelay.setDelay (latency);

                taken = true;
            }

            return taken;
        }

        void applyPendingChanges() noexcept
        {
            if (takeRequests())
                update();
        }

        void update() noexcept
        {
            using Rule = juce::dsp::DryWetMixingRule;
            const auto m = mixProportion;
            const auto one = SampleType (1);
            const auto half = SampleType (0.5);
            const auto halfPi = juce::MathConstants<SampleType>::halfPi;

            SampleType wet, dry;

            switch (mixingRule)
            {
                case Rule::linear:
                    wet = m;
                    dry = one - m;
                    break;
                case Rule::balanced:
                    wet = SampleType (2) * juce::jmin (m, half);
                    dry = SampleType (2) * juce::jmin (one - m, half);
                    break;
                case Rule::sin3dB:
                    wet = std::sin (halfPi * m);
                    dry = std::sin (halfPi * (one - m));
                    break;
                case Rule::sin4p5dB:
                    wet = std::pow (std::sin (halfPi * m), SampleType (1.5));
                    dry = std::pow (std::sin (halfPi * (one - m)), SampleType (1.5));
                    break;
                case Rule::sin6dB:
                    wet = std::pow (std::sin (halfPi * m), SampleType (2));
                    dry = std::pow (std::sin (halfPi * (one - m)), SampleType (2));
                    break;
                case Rule::squareRoot3dB:
                    wet = std::sqrt (m);
                    dry = std::sqrt (one - m);
                    break;
                case Rule::squareRoot4p5dB:
                    wet = std::pow (std::sqrt (m), SampleType (1.5));
                    dry = std::pow (std::sqrt (one - m), SampleType (1.5));
                    break;
                default:
                    wet = juce::jmin (m, half);
                    dry = juce::jmin (one - m, half);
                    break;
            }

            setTarget (wetLevel, wet);
            setTarget (dryLevel, dry);
        }

        using Gain = juce::SmoothedValue<SampleType, juce::ValueSmoothingTypes::Linear>;

        // A fresh ramp runs from the current gain over the full ramp length, also when it reverses
        // one half-way; a target that hasn't really changed leaves a running ramp alone.
        static void setTarget (Gain& gain, SampleType target) noexcept
        {
            const auto a = (float)gain.getTargetValue();
            const auto b = (float)target;
            const auto difference = std::abs (a - b);
            const auto largest = juce::jmax (std::abs (a), std::abs (b));

            if (difference <= std::numeric_limits<float>::min()
                || difference <= std::numeric_limits<float>::epsilon() * largest)
                return;

            gain.setTargetValue (target);
        }

        //==============================================================================
        Gain dryLevel;
        Gain wetLevel;
        juce::dsp::DelayLine<SampleType, juce::dsp::DelayLineInterpolationTypes::Thiran> dryDelay;
        juce::AudioBuffer<SampleType> bufferDry;
        DryFifo fifo;
        SampleType mixProportion = 1;
        juce::dsp::DryWetMixingRule mixingRule = juce::dsp::DryWetMixingRule::linear;
        double sampleRate = 44100.0;
        int maximumWetLatency = 0;
        double rampDurationSeconds = 0.05;
        juce::AudioProcessorParameter* bypassParameter = nullptr;
        bool wetSilenced = false;

        // Written by any thread, taken over by the audio thread at its next call.
        std::atomic<SampleType> requestedMixProportion { 1 };
        std::atomic<int> requestedMixingRule { (int)juce::dsp::DryWetMixingRule::linear };
        std::atomic<SampleType> requestedWetLatency { 0 };
        std::atomic<bool> mixPending { false };
        std::atomic<bool> changePending { false };
        int dryDelayChannels = 0;

        static_assert (std::atomic<SampleType>::is_always_lock_free);

        JUCE_DECLARE_NON_COPYABLE (BypassMixer)
    };
} // namespace hv
