#pragma once

#include "modules/amp/AmpProcessor.h"
#include "modules/amp/MonoturnAmpDSP.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace amp_testing
{
    /** The settings the module's default document gives the DSPs. */
    constexpr float clipperInDb = 0.0f;
    constexpr float clipperOutDb = 4.0f;
    constexpr float dspOutDb = 0.3f;
    constexpr float defaultKnob = 0.67f;

    /** A DSP with the module's default settings, prepared. */
    inline std::unique_ptr<MonoturnAmpDSP> makePreparedDsp (double rate, int blockSize, float knob = defaultKnob)
    {
        auto dsp = std::make_unique<MonoturnAmpDSP>();
        dsp->setClipperGains (clipperInDb, clipperOutDb);
        dsp->setInputOutputGainDecibels (0.0f, dspOutDb);
        dsp->setKnob (true, knob);
        dsp->prepareToPlay (rate, blockSize);
        return dsp;
    }

    /** An Amp module with its default document applied. */
    inline std::unique_ptr<AmpProcessor> makeAmp()
    {
        auto amp = std::make_unique<AmpProcessor>();
        amp->moduleState.setProperty ("ampClipperIn", "0.0", nullptr);
        amp->moduleState.setProperty ("ampClipperOut", "4.0", nullptr);
        amp->moduleState.setProperty ("ampDspOut", "0.3", nullptr);
        for (int ch = 0; ch < 2; ++ch)
            amp->getDsp (ch).setKnob (false, defaultKnob);
        return amp;
    }

    /** A plucked-string-like note: a few harmonics of frequency under a decaying envelope, restarted
        every half second so that it never falls silent. */
    inline std::vector<float>
    guitarSignal (double rate, int numSamples, double frequency = 110.0, float amplitude = 0.3f, double phase = 0.0)
    {
        std::vector<float> out ((size_t)numSamples);
        const auto period = (int)(0.5 * rate);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double)i / rate;
            const auto sinceOnset = (double)(i % period) / rate;
            const auto envelope = std::exp (-3.0 * sinceOnset);
            double sample = 0.0;

            for (int h = 1; h <= 5; ++h)
                sample += std::sin (juce::MathConstants<double>::twoPi * frequency * h * t + phase * h) / h;

            out[(size_t)i] = (float)(amplitude * envelope * sample * 0.6);
        }

        return out;
    }

    /** Runs the samples through the DSP in blocks of blockSize (the last one shorter); returns the
        output. afterBlock (blockIndex) is called after each block. */
    template <typename AfterBlock>
    std::vector<float>
    runBlocks (MonoturnAmpDSP& dsp, std::vector<float> samples, int blockSize, AfterBlock&& afterBlock)
    {
        int blockIndex = 0;
        for (int start = 0; start < (int)samples.size(); start += blockSize, ++blockIndex)
        {
            dsp.processAudioBlock (samples.data() + start, std::min (blockSize, (int)samples.size() - start));
            afterBlock (blockIndex);
        }
        return samples;
    }

    inline std::vector<float> runBlocks (MonoturnAmpDSP& dsp, std::vector<float> samples, int blockSize)
    {
        return runBlocks (dsp, std::move (samples), blockSize, [] (int) {});
    }

    inline float peakOf (const float* samples, int numSamples)
    {
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));
        return peak;
    }

    inline double energyOf (const float* samples, int numSamples)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += (double)samples[i] * samples[i];
        return sum;
    }

    inline bool allFinite (const std::vector<float>& samples)
    {
        return std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); });
    }
} // namespace amp_testing
