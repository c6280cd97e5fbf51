#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hv
{
    namespace
    {
        // Far above any audio rate; keeps every index product well inside 64 bits.
        constexpr double maximumSampleRate = 16777216.0;

        bool isUsableRate (double rate) noexcept
        {
            return std::isfinite (rate) && rate >= 1.0 && rate <= maximumSampleRate;
        }
    } // namespace

    bool Resampler::canPrepare (int maximumHostBlock, double hostSampleRate, double modelSampleRate) noexcept
    {
        return isUsableRate (hostSampleRate) && isUsableRate (modelSampleRate) && maximumHostBlock >= 0;
    }

    int Resampler::prepare (int maximumHostBlock, double hostSampleRate, double modelSampleRate)
    {
        prepared = false;
        passThrough = false;

        if (!isUsableRate (hostSampleRate) || !isUsableRate (modelSampleRate))
        {
            refuse ("refused sample rates " + juce::String (hostSampleRate) + " Hz (host) and "
                    + juce::String (modelSampleRate) + " Hz (model)");
            return 0;
        }

        // The rates are usable: only the block size is left to refuse.
        if (!canPrepare (maximumHostBlock, hostSampleRate, modelSampleRate))
        {
            refuse ("refused maximum block size " + juce::String (maximumHostBlock));
            return 0;
        }

        const auto host = (int)hostSampleRate;
        const auto model = (int)modelSampleRate;
        const auto block = std::max (1, maximumHostBlock);

        // ceil (M × B / H) in 64 bits: M × B passes 2^31 at blocks of about 22,000 samples.
        const auto nominal = ((std::int64_t)model * block + host - 1) / host;

        // Model-rate history for the way back (K): four host samples, the kernel's reach ahead, counted
        // at the model rate, plus 10.
        const auto history = (int)((double)model / (double)host * 8.0 * 0.5) + 10;

        constexpr auto largestSize = (std::int64_t)std::numeric_limits<int>::max();
        if (nominal + 1 + history > largestSize || (std::int64_t)block + inputHistory > largestSize)
        {
            refuse ("refused maximum block size " + juce::String (maximumHostBlock) + " at "
                    + juce::String (hostSampleRate) + " Hz: the buffers would be too large");
            return 0;
        }

        hostRate = host;
        modelRate = model;
        maximumHostBlockSize = block;
        nominalModelBlockSize = (int)nominal;
        outputHistory = history;
        passThrough = host == model;

        inputFifo.resize ((size_t)block + inputHistory);

        // One spare sample over N96: the capacity promised to callers.
        outputFifo.resize ((size_t)nominal + 1 + (size_t)history);
        outputChannel = outputFifo.data();

        // Designed for the model rate (and never above 0.49 of it). On the way down from a higher host
        // rate it runs at the host rate, so its cut-off moves up with it: 43 kHz at 192 kHz.
        const auto cutoff = std::min ((float)std::min (host, 44100) * 0.49f, (float)model * 0.49f);
        const auto coefficients = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (
            cutoff, (double)model, antiAliasOrder);
        const auto designed = antiAliasFilter.setCoefficients (coefficients);
        jassert (designed);
        juce::ignoreUnused (designed);

        prepared = true;
        reset();
        return nominalModelBlockSize + 1;
    }

    void Resampler::reset() noexcept
    {
        if (!prepared)
            return;

        // Both FIFOs start with their history in front of the stream, all zero.
        std::fill (inputFifo.begin(), inputFifo.end(), 0.0f);
        inputFill = inputHistory;
        inputStart = -inputHistory;

        std::fill (outputFifo.begin(), outputFifo.end(), 0.0f);
        outputFill = outputHistory;
        outputStart = -outputHistory;
        newModelSamples = 0;

        antiAliasFilter.reset();
    }

    void Resampler::refuse (const juce::String& reason)
    {
        hostRate = 0;
        modelRate = 0;
        maximumHostBlockSize = 0;
        nominalModelBlockSize = 0;
        juce::Logger::writeToLog ("Resampler::prepare: " + reason);
    }

    //==============================================================================
    juce::dsp::AudioBlock<float> Resampler::convertToModelRate (float* samples, int numSamples) noexcept
    {
        if (hostRate > modelRate)
            runAntiAliasFilter (samples, numSamples);

        // Keep only the history when the new block doesn't fit; start + fill stays the absolute index
        // of the next sample.
        if ((int)inputFifo.size() - inputFill < numSamples)
        {
            std::copy (
                inputFifo.begin() + (inputFill - inputHistory), inputFifo.begin() + inputFill, inputFifo.begin());
            inputStart += inputFill - inputHistory;
            inputFill = inputHistory;
        }

        std::copy (samples, samples + numSamples, inputFifo.begin() + inputFill);
        inputFill += numSamples;

        if (outputFill > outputHistory)
        {
            std::copy (
                outputFifo.begin() + (outputFill - outputHistory), outputFifo.begin() + outputFill, outputFifo.begin());
            outputStart += outputFill - outputHistory;
            outputFill = outputHistory;
        }

        const auto first = outputFill;
        const auto capacity = (int)outputFifo.size();

        // A model-rate sample is made once the 4 host samples after its position have arrived.
        const auto positionLimit = inputFill - 4;

        // The position of the next model-rate sample in the input FIFO, kept exactly as a whole part
        // and a remainder over the model rate. A float position that adds up the step drifts by whole
        // samples over a large block, which detunes the block's end and makes a jump at the next one.
        const auto numerator =
            (outputStart + outputFill) * (std::int64_t)hostRate - inputStart * (std::int64_t)modelRate;
        jassert (numerator >= 0);

        auto whole = (int)(numerator / modelRate);
        auto remainder = (int)(numerator % modelRate);
        const auto wholeStep = hostRate / modelRate;
        const auto remainderStep = hostRate % modelRate;
        const auto toFraction = 1.0 / (double)modelRate;

        // Four samples at a time while four are due; the last few one by one.
        for (;;)
        {
            const float* taps[4];
            int rows[4];
            float blends[4];
            int count = 0;

            while (count < 4 && whole < positionLimit && outputFill + count < capacity)
            {
                jassert (whole >= 3);
                taps[count] = inputFifo.data() + whole - 3;
                SincInterpolationTable::phaseOf ((double)remainder * toFraction, rows[count], blends[count]);
                ++count;

                whole += wholeStep;
                remainder += remainderStep;
                if (remainder >= modelRate)
                {
                    remainder -= modelRate;
                    ++whole;
                }
            }

            if (count == 4)
            {
                table.interpolateFour (taps, rows, blends, outputFifo.data() + outputFill);
                outputFill += 4;
                continue;
            }

            for (int j = 0; j < count; ++j)
                outputFifo[(size_t)outputFill++] = table.interpolate (taps[j], rows[j], blends[j]);

            break;
        }

        newModelSamples = outputFill - first;
        return juce::dsp::AudioBlock<float> (&outputChannel, 1, (size_t)first, (size_t)newModelSamples);
    }

    void Resampler::convertToHostRate (float* samples, int numSamples) noexcept
    {
        if (hostRate < modelRate)
            runAntiAliasFilter (outputFifo.data() + (outputFill - newModelSamples), newModelSamples);

        // The block's first host sample, before it entered the input FIFO.
        const auto blockStart = inputStart + inputFill - numSamples;

        const auto step = (double)modelRate / (double)hostRate;
        auto position = (double)blockStart * step - (double)outputStart;

        // Taps i + 1 − K .. i + 8 − K: the way back reads K − 4 samples behind the matching position.
        const auto offset = 1 - outputHistory;
        const auto firstTap = (int)position + offset;
        const auto lastTap = (int)(position + step * (numSamples - 1)) + offset + 7;

        if (numSamples > 0 && (firstTap < 0 || lastTap >= outputFill))
        {
            jassertfalse; // the positions went wrong; better silence than reading outside the FIFO
            std::fill (samples, samples + numSamples, 0.0f);
        }
        else
        {
            const auto* fifo = outputFifo.data();
            int j = 0;

            for (; j + 4 <= numSamples; j += 4)
            {
                const float* taps[4];
                int rows[4];
                float blends[4];
                for (int lane = 0; lane < 4; ++lane)
                {
                    taps[lane] = fifo + (int)position + offset;
                    SincInterpolationTable::phaseOf (position, rows[lane], blends[lane]);
                    position += step;
                }
                table.interpolateFour (taps, rows, blends, samples + j);
            }

            for (; j < numSamples; ++j)
            {
                samples[j] = table.interpolate (fifo + (int)position + offset, position);
                position += step;
            }
        }

        // Keep the absolute indices small: move both by the same whole number of seconds.
        const auto seconds = outputStart / modelRate;
        outputStart -= seconds * modelRate;
        inputStart -= seconds * hostRate;
    }

    void Resampler::runAntiAliasFilter (float* samples, int numSamples) noexcept
    {
        antiAliasFilter.process (samples, numSamples);
    }
} // namespace hv
