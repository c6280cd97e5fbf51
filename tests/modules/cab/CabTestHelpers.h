#pragma once

#include "modules/cab/CabProcessor.h"
#include "modules/cab/ImpulseResponse.h"
#include "resources/BinaryData.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

namespace cab_testing
{
    /** A Cab as the processor's factory makes it: the built-in response in both slots at 96 kHz. */
    inline std::unique_ptr<CabProcessor> makeCab()
    {
        return std::make_unique<CabProcessor> (BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                               BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                               BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                               BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                               96000.0,
                                               96000.0);
    }

    /** Lays the module out as the graph does, then prepares it. */
    inline void prepare (CabProcessor& cab, double sampleRate, int blockSize, int numChannels = 2)
    {
        cab.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        cab.prepareToPlay (sampleRate, blockSize);
    }

    /** Deterministic white noise in every channel. */
    inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude = 0.5f)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    }

    inline float peak (const juce::AudioBuffer<float>& buffer)
    {
        float result = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            result = juce::jmax (result, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        return result;
    }

    /** The largest difference between a and b × gain, over all channels. */
    inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float gain = 1.0f)
    {
        float result = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                result = juce::jmax (result, std::abs (a.getSample (ch, i) - gain * b.getSample (ch, i)));
        return result;
    }

    /** The framework's convolution set up the way the Cab sets up its own, one per channel: what
        the module's output is compared with. Loaded before preparing, so that it is ready at once. */
    class ReferenceConvolution
    {
    public:
        ReferenceConvolution (const ImpulseResponse& response, double sampleRate, int blockSize, int numChannels)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto& c = *convolutions.add (new juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { 256 }));
                c.loadImpulseResponse (response.toAudioBuffer(),
                                       response.getSampleRate(),
                                       juce::dsp::Convolution::Stereo::no,
                                       juce::dsp::Convolution::Trim::yes,
                                       juce::dsp::Convolution::Normalise::yes);
                c.prepare ({ sampleRate, (juce::uint32)blockSize, 1 });
            }
        }

        /** Convolves a copy of input and returns it. */
        juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input)
        {
            juce::AudioBuffer<float> output (input);
            juce::dsp::AudioBlock<float> block (output);

            for (int ch = 0; ch < juce::jmin (output.getNumChannels(), convolutions.size()); ++ch)
            {
                auto channel = block.getSingleChannelBlock ((size_t)ch);
                convolutions[ch]->process (juce::dsp::ProcessContextReplacing<float> (channel));
            }

            return output;
        }

    private:
        juce::OwnedArray<juce::dsp::Convolution> convolutions;
    };

    /** A short response unlike the built-in one: y[n] = x[n] + 0.5 x[n-1], before normalising. */
    inline juce::AudioBuffer<float> makeTwoTapResponse (int numChannels)
    {
        juce::AudioBuffer<float> response (numChannels, 2);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            response.setSample (ch, 0, 1.0f);
            response.setSample (ch, 1, 0.5f);
        }
        return response;
    }
} // namespace cab_testing
