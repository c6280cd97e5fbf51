#include "SimpleEQProcessor.h"

#include "SimpleEQComponent.h"
#include "identifiers/Identifiers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace hv
{
    namespace
    {
        constexpr float defaultFrequencies[SimpleEQProcessor::numBands] = { 0.0f,    200.0f,  500.0f,  1000.0f,
                                                                            4000.0f, 8000.0f, 22000.0f };
        constexpr float defaultGainDb = 0.0f;
        constexpr float defaultQ = 1.0f;
        constexpr bool defaultOn = true;

        constexpr float qDivisor = 1.4142135f; // sqrt 2: a property Q of 1 designs Butterworth cut bands
        constexpr double minimumFrequency = 2.0;
        constexpr double maximumFrequencyProportion = 0.49;
        constexpr double minimumQ = 0.01;
        constexpr double minimumGainFactor = 1.0e-15; // keeps sqrt (gain) above 0 in the designs

        constexpr SimpleEQProcessor::BandType bandTypes[SimpleEQProcessor::numBands] = {
            SimpleEQProcessor::highPass, SimpleEQProcessor::lowShelf, SimpleEQProcessor::peak,
            SimpleEQProcessor::peak,     SimpleEQProcessor::peak,     SimpleEQProcessor::highShelf,
            SimpleEQProcessor::lowPass
        };

        /** The property as a finite number, or fallback when it is missing, isn't one or is text
            that isn't one (saved states hold every value as text). */
        double readNumber (const juce::var& value, double fallback)
        {
            double result = fallback;

            if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
            {
                result = (double)value;
            }
            else if (value.isString())
            {
                const auto text = value.toString().trim();
                const auto utf8 = text.toStdString();
                const auto* begin = utf8.data();
                const auto* end = begin + utf8.size();

                if (begin != end && *begin == '+')
                    ++begin;

                double parsed = 0.0;
                const auto [next, error] = std::from_chars (begin, end, parsed);

                if (begin == end || error != std::errc() || next != end)
                    return fallback;

                result = parsed;
            }

            return std::isfinite (result) ? result : fallback;
        }

        bool readSwitch (const juce::var& value, bool fallback)
        {
            if (value.isString())
            {
                const auto text = value.toString().trim();

                if (text.equalsIgnoreCase ("true"))
                    return true;
                if (text.equalsIgnoreCase ("false"))
                    return false;
            }

            const auto number = readNumber (value, std::numeric_limits<double>::quiet_NaN());
            return std::isnan (number) ? fallback : number != 0.0;
        }
    } // namespace

    //==============================================================================
    const SimpleEQProcessor::BandProperties& SimpleEQProcessor::getBandProperties (int bandIndex)
    {
        static const BandProperties properties[numBands] = {
            { ids::lowCutFreq, ids::lowCutQ, nullptr, ids::lowCutOn, "Low Cut" },
            { ids::lowShelfFreq, ids::lowShelfQ, &ids::lowShelfGain, ids::lowShelfOn, "Low Shelf" },
            { ids::lowMidPeakFreq, ids::lowMidPeakQ, &ids::lowMidPeakGain, ids::lowMidPeakOn, "Low Mid" },
            { ids::midMidPeakFreq, ids::midMidPeakQ, &ids::midMidPeakGain, ids::midMidPeakOn, "Mid" },
            { ids::highMidPeakFreq, ids::highMidPeakQ, &ids::highMidPeakGain, ids::highMidPeakOn, "High Mid" },
            { ids::highShelfFreq, ids::highShelfQ, &ids::highShelfGain, ids::highShelfOn, "High Shelf" },
            { ids::highCutFreq, ids::highCutQ, nullptr, ids::highCutOn, "High Cut" },
        };

        return properties[juce::jlimit (0, numBands - 1, bandIndex)];
    }

    SimpleEQProcessor::SimpleEQProcessor()
        : HalvaneProcessorModuleBase ("SimpleEQ", 0)
    {
        // The order of the saved attributes: frequencies, gains and Qs band by band, then the switches.
        for (int i = 0; i < numBands; ++i)
        {
            const auto& p = getBandProperties (i);
            moduleState.setProperty (p.frequency, (double)defaultFrequencies[i], nullptr);

            if (p.gain != nullptr)
                moduleState.setProperty (*p.gain, (double)defaultGainDb, nullptr);

            moduleState.setProperty (p.q, (double)defaultQ, nullptr);
        }

        for (int i = 0; i < numBands; ++i)
            moduleState.setProperty (getBandProperties (i).on, defaultOn, nullptr);

        // Set after the properties: prepareToPlay designs every band with its real type.
        for (int i = 0; i < numBands; ++i)
            bands[(size_t)i].type = bandTypes[i];
    }

    SimpleEQProcessor::~SimpleEQProcessor() = default;

    //==============================================================================
    void SimpleEQProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree != moduleState)
            return;

        for (int i = 0; i < numBands; ++i)
            applyProperty (i, property);
    }

    void SimpleEQProcessor::applyProperty (int bandIndex, const juce::Identifier& property)
    {
        const auto& p = getBandProperties (bandIndex);
        auto& band = bands[(size_t)bandIndex];
        const auto& value = moduleState.getProperty (property);

        if (property == p.frequency)
        {
            const auto frequency = (float)readNumber (value, defaultFrequencies[bandIndex]);

            if (frequency != band.frequency)
            {
                band.frequency = frequency;
                updateBand (bandIndex);
            }
        }
        else if (p.gain != nullptr && property == *p.gain)
        {
            // -100 dB and below is silence.
            const auto gain = juce::Decibels::decibelsToGain ((float)readNumber (value, defaultGainDb), -100.0f);

            if (gain != band.gain)
            {
                band.gain = gain;
                updateBand (bandIndex);
            }
        }
        else if (property == p.q)
        {
            const auto q = (float)readNumber (value, defaultQ) / qDivisor;

            if (q != band.q)
            {
                band.q = q;
                updateBand (bandIndex);
            }
        }
        else if (property == p.on)
        {
            band.on.store (readSwitch (value, defaultOn), std::memory_order_relaxed);
        }
    }

    void SimpleEQProcessor::updateBand (int bandIndex)
    {
        if (!juce::isPositiveAndBelow (bandIndex, numBands))
            return;

        auto& band = bands[(size_t)bandIndex];
        using Designs = juce::dsp::IIR::ArrayCoefficients<double>;

        const auto frequency =
            juce::jlimit (minimumFrequency, maximumFrequencyProportion * sampleRate, (double)band.frequency);
        const auto q = juce::jmax (minimumQ, (double)band.q);
        const auto gain = juce::jmax (minimumGainFactor, (double)band.gain);

        std::array<double, 6> design {};

        switch (band.type)
        {
            case highPass:
                design = Designs::makeHighPass (sampleRate, frequency, q);
                break;
            case lowShelf:
                design = Designs::makeLowShelf (sampleRate, frequency, q, gain);
                break;
            case peak:
                design = Designs::makePeakFilter (sampleRate, frequency, q, gain);
                break;
            case highShelf:
                design = Designs::makeHighShelf (sampleRate, frequency, q, gain);
                break;
            case lowPass:
                design = Designs::makeLowPass (sampleRate, frequency, q);
                break;
            default:
                return;
        }

        // A gain too large for a float is infinite; such a design is refused and the band keeps its last.
        const auto coefficients = Biquad::Coefficients::fromDesign (design);

        if (coefficients.isFinite())
            band.design.publish (coefficients);
    }

    //==============================================================================
    void SimpleEQProcessor::prepareToPlay (double newSampleRate, int)
    {
        // The base's mixer isn't prepared: the bypass of this module returns the block as it is.
        if (newSampleRate > 0.0)
            sampleRate = newSampleRate;

        const auto numChannels = (size_t)juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());

        for (int i = 0; i < numBands; ++i)
        {
            auto& band = bands[(size_t)i];
            band.filters.assign (numChannels, Biquad {});
            band.design.forgetTaken();
            updateBand (i);
        }
    }

    void SimpleEQProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        if (bypassParameter->get())
            return;

        juce::ScopedNoDenormals noDenormals;
        auto outputs = outputChannelsOf (buffer);
        const auto numSamples = outputs.getNumSamples();

        std::array<Band*, numBands> active {};
        int numActive = 0;

        for (auto& band : bands)
        {
            Biquad::Coefficients coefficients;

            if (band.design.take (coefficients))
                for (auto& filter : band.filters)
                    filter.setCoefficients (coefficients);

            if (band.on.load (std::memory_order_relaxed))
                active[(size_t)numActive++] = &band;
        }

        // Per channel, the bands that are on run in series in one pass.
        for (int ch = 0; ch < outputs.getNumChannels(); ++ch)
        {
            std::array<Biquad*, numBands> sections {};
            int numSections = 0;

            for (int b = 0; b < numActive; ++b)
                if (ch < (int)active[(size_t)b]->filters.size())
                    sections[(size_t)numSections++] = &active[(size_t)b]->filters[(size_t)ch];

            Biquad::processInSeries (sections.data(), numSections, outputs.getWritePointer (ch), numSamples);
        }
    }

    void SimpleEQProcessor::reset()
    {
        for (auto& band : bands)
            for (auto& filter : band.filters)
                filter.reset();
    }

    juce::AudioProcessorEditor* SimpleEQProcessor::createEditor()
    {
        return new SimpleEQComponent (*this);
    }
} // namespace hv
