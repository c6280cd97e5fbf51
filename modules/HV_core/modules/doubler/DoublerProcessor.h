#pragma once

#include "ModulatedDelay.h"
#include "Pitcher.h"
#include "dsp/LagrangeDelayLine.h"
#include "modules/base/HalvaneProcessorModuleBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace hv
{
    /** The chorus-doubler module ("Doubler"), a parallel branch that outputs only the doubled signal.

        Two voices: the left one pitched up and the right one down by the same number of cents, each
        through an LFO-modulated delay and a static delay; then a wet trim, an optional first-order
        all-pass, the wet gain with its polarity, and an optional part of the dry input. The host
        parameters "amount" (wet level), "depth" (detune and modulation) and "doubler_power" (the
        bypass crossfade, silence when off) drive it; 26 properties of its tree hold the voicing.
        Changes ramp, except in the first block after prepareToPlay, which starts at the targets.

        Threads: property handlers and parameter reactions may run on any thread, including the audio
        thread (automation, and the reset at the end of a bypass fade). They only store values in
        atomics, which the audio thread hands to the engines at the start of its next block. The
        display properties pitchLeft, pitchRight, modDepth (from setDepth) and wetGain are written on
        the message thread: at once when the change comes from there outside processing, otherwise
        by a 30 Hz timer. Those writes never reach the engines; only other writes of modDepth set
        the modulation depth.
    */
    class DoublerProcessor : public HalvaneProcessorModuleBase,
                             public juce::AudioProcessorParameter::Listener,
                             public juce::ReferenceCountedObject,
                             private juce::Timer
    {
    public:
        /** The top processor's "amount", "depth" and "doubler_power"; any may be null. They must
            outlive the module. */
        DoublerProcessor (juce::AudioParameterFloat* amount,
                          juce::AudioParameterFloat* depth,
                          juce::AudioParameterBool* doublerPower);
        ~DoublerProcessor() override;

        /** Its host parameters: "doubler_power", "depth", "amount". The top processor owns them. */
        static std::vector<std::unique_ptr<juce::RangedAudioParameter>> getParameters();

        //==============================================================================
        using juce::AudioProcessor::processBlock;

        void prepareToPlay (double sampleRate, int samplesPerBlock) override;
        void releaseResources() override;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

        /** Empties every delay line and restarts the LFOs (pitch ramps keep their phase), then
            re-announces "amount", "depth" and "doubler_power" to all their listeners. Not to be
            called while another thread is processing. */
        void reset() override;

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override { return true; }
        void numChannelsChanged() override;

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        //==============================================================================
        /** Any thread: the wet level from the normalised amount, v^1.2175914 (0.5 gives 0.43). */
        void setAmount (float normalisedAmount);

        /** Any thread: the detune (3 cents to pitchMax) and the modulation depth from the
            normalised depth. */
        void setDepth (float normalisedDepth);

        /** Reads "window" and hands it to the four taps; logs the choice. */
        void applyWindowFunction();

        /** Audio thread: the two-voice loop, in place. */
        void processStereo (float* left, float* right, int numSamples) noexcept;

        //==============================================================================
        /** What the sound uses or will use from the next block on. */
        float getWetGainLinear() const noexcept { return wetGainLinear.load (std::memory_order_relaxed); }
        float getDryGainLinear() const noexcept { return dryGainLinear.load (std::memory_order_relaxed); }
        float getPitchCents() const noexcept { return pitchCents.load (std::memory_order_relaxed); }
        float getModulationDepth() const noexcept { return modulationDepth.load (std::memory_order_relaxed); }
        float getPitchMax() const noexcept { return pitchMax.load (std::memory_order_relaxed); }
        int getStaticDelaySamples (int voice) const noexcept;
        float getWetTrimGain() const noexcept { return wetTrimGain.load (std::memory_order_relaxed); }
        float getAllPassCoefficient() const noexcept { return allPassCoefficient.load (std::memory_order_relaxed); }
        float getLfoFrequency() const noexcept { return lfoFrequency.load (std::memory_order_relaxed); }
        double getCurrentSampleRate() const noexcept { return currentSampleRate.load (std::memory_order_relaxed); }
        bool hasStereoInput() const noexcept { return stereoInput.load (std::memory_order_relaxed); }

        /** The engines, for panels and tests; not to be read while another thread processes. */
        const Pitcher& getPitcher (int voice) const noexcept { return voice == 0 ? pitcherLeft : pitcherRight; }
        const ModulatedDelay& getModulator (int voice) const noexcept
        {
            return voice == 0 ? modulatorLeft : modulatorRight;
        }

        /** The first-order all-pass coefficient k (numerator k, 1; denominator 1, k) at a rate and
            corner frequency; the frequency is held within 1 Hz..0.49 x rate. */
        static float allPassCoefficientFor (double sampleRate, double frequency) noexcept;

        /** Message thread: writes pending display values into the tree now; elsewhere they stay
            pending. */
        void publishDisplayValues();

        static constexpr int displayRefreshHz = 30;
        static constexpr float defaultPitchMax = 18.0f;

        /** pitchMax at or below this makes the cents curve undefined. */
        static constexpr float lowestPitchMax = 9.0f;
        static constexpr float highestPitchMax = 1200.0f;

    private:
        using AllPass =
            juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

        /** What the audio thread still has to hand to the engines, one bit per setting. */
        enum PendingChange : std::uint32_t
        {
            pitchChange = 1u << 0,
            rampChange = 1u << 1,
            modulationDepthChange = 1u << 2,
            lfoFrequencyChange = 1u << 3,
            modulationLengthChange = 1u << 4,
            staticDelayChange = 1u << 5,
            allPassChange = 1u << 6,
            wetTrimChange = 1u << 7,
            allChanges = 0xffu
        };

        enum DisplayChange : std::uint32_t
        {
            depthDisplay = 1u << 0,
            wetGainDisplay = 1u << 1
        };

        void requestChange (std::uint32_t bits) noexcept;
        void applyPendingChanges() noexcept;
        void processWet (juce::AudioBuffer<float>& buffer) noexcept;
        void processChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
        void setModulationDepth (float depth) noexcept;
        void reapplyDepth();
        void requestDisplay (std::uint32_t bits);
        void timerCallback() override;

        //==============================================================================
        Pitcher pitcherLeft, pitcherRight;
        ModulatedDelay modulatorLeft { 0.0f };
        ModulatedDelay modulatorRight { 1.5707964f }; // pi / 2
        LagrangeDelayLine staticDelayLeft { 8192 }, staticDelayRight { 8192 };
        AllPass allPass;
        juce::dsp::Gain<float> wetTrim;
        std::atomic<double> currentSampleRate { 44100.0 };
        juce::AudioBuffer<float> inputCopy;
        std::atomic<bool> stereoInput { false };
        juce::AudioParameterFloat* amountParameter = nullptr;
        juce::AudioParameterFloat* depthParameter = nullptr;
        juce::AudioParameterBool* powerParameter = nullptr;
        std::atomic<float> wetGainLinear { 1.0f };
        std::atomic<float> dryGainLinear { 0.0f };
        std::atomic<float> polarityFactor { -1.0f };
        std::atomic<bool> bypassPitchers { false }, bypassModulators { false }, bypassAllPass { false };

        // Engine settings, written by any thread and handed over by the audio thread.
        std::atomic<float> pitchCents { 0.0f };
        std::atomic<float> rampMs { 30.0f };
        std::atomic<float> modulationDepth { 0.0f };
        std::atomic<float> lfoFrequency { 0.05f };
        std::atomic<double> modulationLengthMs { 10.0 };
        std::atomic<int> staticDelaySamples[2] { { 0 }, { 0 } };
        std::atomic<float> allPassCoefficient { 0.0f };
        std::atomic<float> wetTrimGain { 0.0f };
        std::atomic<std::uint32_t> pendingChanges { allChanges };

        // setDepth's inputs from the tree, so that it never reads the tree.
        std::atomic<float> pitchMax { defaultPitchMax };
        std::atomic<float> modDepthStart { 0.5f };
        std::atomic<float> modDepthMax { 0.0f };
        std::atomic<float> lastDepth { 0.5f };

        std::atomic<std::uint32_t> pendingDisplay { 0 };

        bool firstBlock = true; // audio thread: no block processed since prepareToPlay

        std::function<void (juce::AudioBuffer<float>&)> wetProcess;

        JUCE_DECLARE_WEAK_REFERENCEABLE (DoublerProcessor)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoublerProcessor)
    };
} // namespace hv
