#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv
{
    /** A noise gate computing exactly what juce::dsp::NoiseGate<float> computes, sample for sample.

        Per channel, an RMS follower (instant attack, 50 ms release) feeds a peak follower with the
        gate's attack and release; below the threshold the gain is (envelope / threshold)^(ratio - 1).
        The per-sample formulas are written out here instead of being called through the framework
        for every sample, and two channels run side by side so their recurrences overlap.
    */
    class NoiseGate
    {
    public:
        NoiseGate() { update(); }

        //==============================================================================
        void setThreshold (float newValueDecibels)
        {
            thresholdDecibels = newValueDecibels;
            update();
        }

        void setRatio (float newRatio)
        {
            jassert (newRatio >= 1.0f);
            ratio = newRatio;
            update();
        }

        void setAttack (float newAttackMs)
        {
            attackTime = newAttackMs;
            update();
        }

        void setRelease (float newReleaseMs)
        {
            releaseTime = newReleaseMs;
            update();
        }

        //==============================================================================
        /** Sizes the states for the prepared channel count (not on the audio thread) and clears them. */
        void prepare (const juce::dsp::ProcessSpec& spec)
        {
            jassert (spec.sampleRate > 0 && spec.numChannels > 0);
            sampleRate = spec.sampleRate;
            states.resize (spec.numChannels);
            update();
            reset();
        }

        void reset() noexcept
        {
            for (auto& s : states)
                s = {};
        }

        /** Audio thread: gates every channel of the context's block. */
        template <typename ProcessContext>
        void process (const ProcessContext& context) noexcept
        {
            const auto& inputBlock = context.getInputBlock();
            auto& outputBlock = context.getOutputBlock();
            const auto numChannels = juce::jmin (outputBlock.getNumChannels(), states.size());
            const auto numSamples = (int)outputBlock.getNumSamples();

            jassert (inputBlock.getNumChannels() == outputBlock.getNumChannels());
            jassert (inputBlock.getNumSamples() == outputBlock.getNumSamples());
            jassert (outputBlock.getNumChannels() <= states.size());

            if (context.isBypassed)
            {
                outputBlock.copyFrom (inputBlock);
                return;
            }

            size_t channel = 0;
            for (; channel + 2 <= numChannels; channel += 2)
                processChannels<2> (inputBlock, outputBlock, channel, numSamples);

            if (channel < numChannels)
                processChannels<1> (inputBlock, outputBlock, channel, numSamples);
        }

    private:
        struct ChannelState
        {
            float rms = 0.0f;
            float envelope = 0.0f;
        };

        /** BallisticsFilter's coefficient for a time in milliseconds at the current rate. */
        float coefficientFor (float timeMs) const noexcept
        {
            const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
            return timeMs < 1.0e-3f ? 0.0f : (float)std::exp (expFactor / timeMs);
        }

        void update()
        {
            threshold = juce::Decibels::decibelsToGain (thresholdDecibels, -200.0f);
            thresholdInverse = 1.0f / threshold;
            currentRatio = ratio;

            rmsAttack = coefficientFor (0.0f);
            rmsRelease = coefficientFor (50.0f);
            envelopeAttack = coefficientFor (attackTime);
            envelopeRelease = coefficientFor (releaseTime);
        }

        template <size_t Count, typename InputBlock, typename OutputBlock>
        void processChannels (const InputBlock& input, OutputBlock& output, size_t first, int numSamples) noexcept
        {
#if defined(__SSE2__)
            processLanes<Count> (input, output, first, numSamples);
#else
            processScalar<Count> (input, output, first, numSamples);
#endif
        }

        template <size_t Count, typename InputBlock, typename OutputBlock>
        void processScalar (const InputBlock& input, OutputBlock& output, size_t first, int numSamples) noexcept
        {
            std::array<const float*, Count> in;
            std::array<float*, Count> out;
            std::array<ChannelState, Count> s;
            for (size_t c = 0; c < Count; ++c)
            {
                in[c] = input.getChannelPointer (first + c);
                out[c] = output.getChannelPointer (first + c);
                s[c] = states[first + c];
            }

            const auto exponent = currentRatio - 1.0f;

            for (int i = 0; i < numSamples; ++i)
            {
                for (size_t c = 0; c < Count; ++c)
                {
                    const auto x = in[c][i];

                    // RMS follower (BallisticsFilter, RMS).
                    const auto squared = x * x;
                    const auto rmsCte = squared > s[c].rms ? rmsAttack : rmsRelease;
                    s[c].rms = squared + rmsCte * (s[c].rms - squared);
                    const auto rms = std::abs (std::sqrt (s[c].rms));

                    // Envelope (BallisticsFilter, peak).
                    const auto envCte = rms > s[c].envelope ? envelopeAttack : envelopeRelease;
                    s[c].envelope = rms + envCte * (s[c].envelope - rms);
                    const auto env = s[c].envelope;

                    const auto gain = env > threshold ? 1.0f : std::pow (env * thresholdInverse, exponent);
                    out[c][i] = gain * x;
                }
            }

            for (size_t c = 0; c < Count; ++c)
                states[first + c] = s[c];
        }

#if defined(__SSE2__)
        /** One or two channels in the lanes of one register: the same operations, lane by lane. */
        template <size_t Count, typename InputBlock, typename OutputBlock>
        void processLanes (const InputBlock& input, OutputBlock& output, size_t first, int numSamples) noexcept
        {
            static_assert (Count == 1 || Count == 2);
            constexpr int usedLanes = Count == 2 ? 3 : 1;
            const auto second = first + Count - 1; // the first channel again when there is one
            const auto* in0 = input.getChannelPointer (first);
            const auto* in1 = input.getChannelPointer (second);
            auto* out0 = output.getChannelPointer (first);
            auto* out1 = output.getChannelPointer (second);

            const auto select = [] (__m128 mask, __m128 ifTrue, __m128 ifFalse)
            { return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse)); };

            const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const auto rmsUp = _mm_set1_ps (rmsAttack), rmsDown = _mm_set1_ps (rmsRelease);
            const auto envUp = _mm_set1_ps (envelopeAttack), envDown = _mm_set1_ps (envelopeRelease);
            const auto thresholds = _mm_set1_ps (threshold);
            const auto exponent = currentRatio - 1.0f;

            auto rmsState = _mm_setr_ps (states[first].rms, states[second].rms, 0.0f, 0.0f);
            auto envState = _mm_setr_ps (states[first].envelope, states[second].envelope, 0.0f, 0.0f);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = _mm_unpacklo_ps (_mm_load_ss (in0 + i), _mm_load_ss (in1 + i));

                const auto squared = _mm_mul_ps (x, x);
                const auto rmsCte = select (_mm_cmpgt_ps (squared, rmsState), rmsUp, rmsDown);
                rmsState = _mm_add_ps (squared, _mm_mul_ps (rmsCte, _mm_sub_ps (rmsState, squared)));
                const auto rms = _mm_and_ps (_mm_sqrt_ps (rmsState), absMask);

                const auto envCte = select (_mm_cmpgt_ps (rms, envState), envUp, envDown);
                envState = _mm_add_ps (rms, _mm_mul_ps (envCte, _mm_sub_ps (envState, rms)));

                auto gain = _mm_set1_ps (1.0f);
                if ((_mm_movemask_ps (_mm_cmpgt_ps (envState, thresholds)) & usedLanes) != usedLanes)
                {
                    alignas (16) float env[4], g[4];
                    _mm_store_ps (env, envState);
                    for (int c = 0; c < 2; ++c)
                        g[c] = env[c] > threshold ? 1.0f : std::pow (env[c] * thresholdInverse, exponent);
                    g[2] = g[3] = 1.0f;
                    gain = _mm_load_ps (g);
                }

                const auto y = _mm_mul_ps (gain, x);
                // With one channel, lane 1 repeats lane 0 and its store writes the same value last.
                _mm_store_ss (out1 + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
                _mm_store_ss (out0 + i, y);
            }

            alignas (16) float rmsOut[4], envOut[4];
            _mm_store_ps (rmsOut, rmsState);
            _mm_store_ps (envOut, envState);
            states[second] = { rmsOut[1], envOut[1] };
            states[first] = { rmsOut[0], envOut[0] };
        }
#endif

        std::vector<ChannelState> states;
        double sampleRate = 44100.0;
        float thresholdDecibels = -100.0f, ratio = 10.0f, attackTime = 1.0f, releaseTime = 100.0f;
        float threshold = 0.0f, thresholdInverse = 0.0f, currentRatio = 0.0f;
        float rmsAttack = 0.0f, rmsRelease = 0.0f, envelopeAttack = 0.0f, envelopeRelease = 0.0f;
    };
} // namespace hv
