#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace eqpan_testing
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    /** What the module graph does before preparing a module: sets its channel counts and rate. */
    inline void prepare (juce::AudioProcessor& module, int numIns, int numOuts, double sampleRate = rate)
    {
        module.setPlayConfigDetails (numIns, numOuts, sampleRate, blockSize);
        module.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs any number of samples through the module in blocks of blockSize. */
    inline void processInBlocks (juce::AudioProcessor& module, juce::AudioBuffer<float>& audio)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            module.processBlock (block, midi);
        }
    }

    struct ToneGain
    {
        double leftDb = 0.0;
        double rightDb = 0.0;
        bool finite = true;
    };

    /** The module's gain for a sine at frequency on both channels, after the module has settled. The
        amplitude is taken by projection onto sine and cosine over a whole number of periods. */
    inline ToneGain measureToneGain (juce::AudioProcessor& module, double frequency, double sampleRate = rate)
    {
        constexpr double amplitude = 0.25;
        const auto samplesPerPeriod = sampleRate / frequency;
        const auto settle = (int)std::ceil (juce::jmax (0.5 * sampleRate, 4.0 * samplesPerPeriod));
        const auto periods = std::ceil (0.25 * sampleRate / samplesPerPeriod);
        const auto window = (int)std::round (periods * samplesPerPeriod);

        juce::AudioBuffer<float> audio (2, settle + window);
        const auto phaseStep = juce::MathConstants<double>::twoPi * frequency / sampleRate;

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = (float)(amplitude * std::sin (phaseStep * i));
            audio.setSample (0, i, x);
            audio.setSample (1, i, x);
        }

        module.reset();
        processInBlocks (module, audio);

        ToneGain result;
        double* const decibels[] = { &result.leftDb, &result.rightDb };

        for (int ch = 0; ch < 2; ++ch)
        {
            double s = 0.0, c = 0.0;

            for (int i = settle; i < settle + window; ++i)
            {
                const auto y = (double)audio.getSample (ch, i);
                result.finite = result.finite && std::isfinite (y);
                s += y * std::sin (phaseStep * i);
                c += y * std::cos (phaseStep * i);
            }

            const auto measured = 2.0 * std::sqrt (s * s + c * c) / window;
            *decibels[ch] = 20.0 * std::log10 (juce::jmax (1.0e-30, measured / amplitude));
        }

        return result;
    }

    /** Noise in [-0.5, 0.5) on every channel, the same for the same seed. */
    inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::int64 seed)
    {
        juce::Random random (seed);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    }

    inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    }
} // namespace eqpan_testing
