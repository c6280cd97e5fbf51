// The equaliser module: each band's response against its design, the default curve, the switches,
// the bypass, the saved-state layout and the sanitising of values from saved states.
#include "modules/eq/SimpleEQProcessor.h"
#include "EqPanTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "resources/BinaryData.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
    using namespace eqpan_testing;
    using hv::SimpleEQProcessor;

    constexpr double rootTwo = 1.4142135;

    const juce::Identifier* const allProperties[] = {
        &hv::ids::lowCutFreq,      &hv::ids::lowCutQ,        &hv::ids::lowShelfFreq,   &hv::ids::lowShelfGain,
        &hv::ids::lowShelfQ,       &hv::ids::lowMidPeakFreq, &hv::ids::lowMidPeakGain, &hv::ids::lowMidPeakQ,
        &hv::ids::midMidPeakFreq,  &hv::ids::midMidPeakGain, &hv::ids::midMidPeakQ,    &hv::ids::highMidPeakFreq,
        &hv::ids::highMidPeakGain, &hv::ids::highMidPeakQ,   &hv::ids::highShelfFreq,  &hv::ids::highShelfGain,
        &hv::ids::highShelfQ,      &hv::ids::highCutFreq,    &hv::ids::highCutQ,       &hv::ids::lowCutOn,
        &hv::ids::lowShelfOn,      &hv::ids::lowMidPeakOn,   &hv::ids::midMidPeakOn,   &hv::ids::highMidPeakOn,
        &hv::ids::highShelfOn,     &hv::ids::highCutOn,
    };

    /** The framework's design in double precision: the reference the module is held to. */
    double designDb (int type, double frequency, double q, double gainFactor, double probe, double sampleRate = rate)
    {
        using C = juce::dsp::IIR::Coefficients<double>;
        C::Ptr c;

        switch (type)
        {
            case SimpleEQProcessor::highPass:
                c = C::makeHighPass (sampleRate, frequency, q);
                break;
            case SimpleEQProcessor::lowShelf:
                c = C::makeLowShelf (sampleRate, frequency, q, gainFactor);
                break;
            case SimpleEQProcessor::peak:
                c = C::makePeakFilter (sampleRate, frequency, q, gainFactor);
                break;
            case SimpleEQProcessor::highShelf:
                c = C::makeHighShelf (sampleRate, frequency, q, gainFactor);
                break;
            default:
                c = C::makeLowPass (sampleRate, frequency, q);
                break;
        }

        return juce::Decibels::gainToDecibels (c->getMagnitudeForFrequency (probe, sampleRate), -1000.0);
    }

    void switchAllBands (SimpleEQProcessor& eq, bool on)
    {
        for (int i = 0; i < SimpleEQProcessor::numBands; ++i)
            eq.moduleState.setProperty (SimpleEQProcessor::getBandProperties (i).on, on, nullptr);
    }

    /** Only band bandIndex on, set to frequency, gain and Q. */
    void soloBand (SimpleEQProcessor& eq, int bandIndex, double frequency, double gainDb, double q)
    {
        switchAllBands (eq, false);
        const auto& p = SimpleEQProcessor::getBandProperties (bandIndex);
        eq.moduleState.setProperty (p.frequency, frequency, nullptr);
        eq.moduleState.setProperty (p.q, q, nullptr);
        if (p.gain != nullptr)
            eq.moduleState.setProperty (*p.gain, gainDb, nullptr);
        eq.moduleState.setProperty (p.on, true, nullptr);
    }

    void applyDefaults (SimpleEQProcessor& eq)
    {
        eq.setStateInformation (BinaryData::Vesper_Vovi_EQ_xml, BinaryData::Vesper_Vovi_EQ_xmlSize);
    }

    //==============================================================================
    struct BandCase
    {
        int band;
        int type;
        double frequency, gainDb, q;
        double centreDb; // what the design gives at its own frequency
    };

    // Cut bands give Q (after the division by sqrt 2) at their corner, peaks their gain, shelves half
    // their gain in dB.
    const BandCase bandCases[] = {
        { 0, SimpleEQProcessor::highPass, 120.0, 0.0, 1.14, 20.0 * std::log10 (1.14 / rootTwo) },
        { 1, SimpleEQProcessor::lowShelf, 200.0, 6.0, 1.0, 3.0 },
        { 2, SimpleEQProcessor::peak, 354.0, -4.0, 0.805, -4.0 },
        { 3, SimpleEQProcessor::peak, 1298.0, 5.0, 1.005, 5.0 },
        { 4, SimpleEQProcessor::peak, 4220.0, -6.0, 0.595, -6.0 },
        { 5, SimpleEQProcessor::highShelf, 3104.0, 9.0, 0.57, 4.5 },
        { 6, SimpleEQProcessor::lowPass, 8000.0, 0.0, 2.0, 20.0 * std::log10 (2.0 / rootTwo) },
    };

    TEST (SimpleEQProcessor, EachBandMatchesItsDesignAndFollowsTheRate)
    {
        for (const auto& c : bandCases)
        {
            SCOPED_TRACE (SimpleEQProcessor::getBandProperties (c.band).name);
            SimpleEQProcessor eq;
            soloBand (eq, c.band, c.frequency, c.gainDb, c.q);

            for (const auto sampleRate : { 48000.0, 96000.0 })
            {
                SCOPED_TRACE (sampleRate);
                prepare (eq, 2, 2, sampleRate);

                const auto atCentre = measureToneGain (eq, c.frequency, sampleRate);
                ASSERT_TRUE (atCentre.finite);
                EXPECT_NEAR (atCentre.leftDb, c.centreDb, 0.1);
                EXPECT_NEAR (atCentre.rightDb, c.centreDb, 0.1);

                const auto gainFactor = std::pow (10.0, c.gainDb / 20.0);
                for (const auto probe : { c.frequency * 0.5, c.frequency * 2.0 })
                {
                    SCOPED_TRACE (probe);
                    const auto measured = measureToneGain (eq, probe, sampleRate);
                    EXPECT_NEAR (measured.leftDb,
                                 designDb (c.type, c.frequency, c.q / rootTwo, gainFactor, probe, sampleRate),
                                 0.1);
                }
            }
        }
    }

    TEST (SimpleEQProcessor, TheDefaultDocumentGivesTheProductCurve)
    {
        SimpleEQProcessor eq;
        applyDefaults (eq);
        prepare (eq, 2, 2);

        // 40 Hz low cut, -0.4 dB at 354 Hz, +0.5 dB at 1298 and 4220 Hz, +0.9 dB shelf from 3104 Hz;
        // the low shelf and the high cut are off.
        const auto curveDb = [] (double f)
        {
            return designDb (SimpleEQProcessor::highPass, 40.0, 1.14 / rootTwo, 1.0, f)
                   + designDb (SimpleEQProcessor::peak, 354.0, 0.805 / rootTwo, std::pow (10.0, -0.4 / 20.0), f)
                   + designDb (SimpleEQProcessor::peak, 1298.0, 1.005 / rootTwo, std::pow (10.0, 0.5 / 20.0), f)
                   + designDb (SimpleEQProcessor::peak, 4220.0, 0.595 / rootTwo, std::pow (10.0, 0.5 / 20.0), f)
                   + designDb (SimpleEQProcessor::highShelf, 3104.0, 0.57 / rootTwo, std::pow (10.0, 0.9 / 20.0), f);
        };

        for (const auto f : { 30.0, 40.0, 100.0, 354.0, 1298.0, 3104.0, 4220.0, 10000.0, 20000.0 })
        {
            SCOPED_TRACE (f);
            const auto measured = measureToneGain (eq, f);
            EXPECT_NEAR (measured.leftDb, curveDb (f), 0.03);
            EXPECT_NEAR (measured.rightDb, curveDb (f), 0.03);
        }
    }

    TEST (SimpleEQProcessor, ConstructorSetsTheTwentySixPropertiesInSavedOrder)
    {
        SimpleEQProcessor eq;

        juce::MemoryBlock saved;
        eq.getStateInformation (saved);
        const auto xml = juce::parseXML (saved.toString());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("SimpleEQ"));
        ASSERT_EQ (xml->getNumAttributes(), (int)std::size (allProperties));

        const std::map<juce::String, double> values = {
            { "lowCutFreq", 0.0 },        { "lowShelfFreq", 200.0 },     { "lowMidPeakFreq", 500.0 },
            { "midMidPeakFreq", 1000.0 }, { "highMidPeakFreq", 4000.0 }, { "highShelfFreq", 8000.0 },
            { "highCutFreq", 22000.0 },
        };

        for (int i = 0; i < xml->getNumAttributes(); ++i)
        {
            const auto name = xml->getAttributeName (i);
            SCOPED_TRACE (name);
            EXPECT_EQ (name, allProperties[i]->toString());

            const auto value = xml->getAttributeValue (i).getDoubleValue();
            if (name.endsWith ("Freq"))
                EXPECT_EQ (value, values.at (name));
            else if (name.endsWith ("Gain"))
                EXPECT_EQ (value, 0.0);
            else
                EXPECT_EQ (value, 1.0); // Q 1 and switches on
        }

        // The embedded defaults list the same attributes in the same order.
        const auto defaults = juce::parseXML (
            juce::String::fromUTF8 (BinaryData::Vesper_Vovi_EQ_xml, BinaryData::Vesper_Vovi_EQ_xmlSize));
        ASSERT_NE (defaults, nullptr);
        ASSERT_EQ (defaults->getNumAttributes(), (int)std::size (allProperties));
        for (int i = 0; i < defaults->getNumAttributes(); ++i)
            EXPECT_EQ (defaults->getAttributeName (i), allProperties[i]->toString());
    }

    //==============================================================================
    TEST (SimpleEQProcessor, SwitchesSkipABandAndKeepItsDesign)
    {
        SimpleEQProcessor eq;
        soloBand (eq, 3, 1000.0, 6.0, 1.0);
        prepare (eq, 2, 2);

        ASSERT_NEAR (measureToneGain (eq, 1000.0).leftDb, 6.0, 0.1);

        // Off: every band off passes the block bit for bit.
        eq.moduleState.setProperty (hv::ids::midMidPeakOn, false, nullptr);
        juce::AudioBuffer<float> audio (2, 1000), original;
        fillNoise (audio, 3);
        original.makeCopyOf (audio);
        processInBlocks (eq, audio);
        EXPECT_TRUE (sameSamples (audio, original));

        // On again without touching the design.
        eq.moduleState.setProperty (hv::ids::midMidPeakOn, true, nullptr);
        EXPECT_NEAR (measureToneGain (eq, 1000.0).leftDb, 6.0, 0.1);
    }

    TEST (SimpleEQProcessor, SwitchValuesFromSavedStates)
    {
        struct Case
        {
            juce::var value;
            bool on;
        };

        const Case cases[] = {
            { "1", true },         { "0", false },     { true, true }, { false, false },
            { "true", true },      { "False", false }, { 0.0, false }, { "abc", true }, // not a number: the default, on
            { juce::var(), true },                                                      // removed: the default
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.value.toString());
            SimpleEQProcessor eq;
            soloBand (eq, 3, 1000.0, 6.0, 1.0);
            prepare (eq, 2, 2);

            // From the opposite state, so that the handler really runs.
            eq.moduleState.setProperty (hv::ids::midMidPeakOn, !c.on, nullptr);
            if (c.value.isVoid())
                eq.moduleState.removeProperty (hv::ids::midMidPeakOn, nullptr);
            else
                eq.moduleState.setProperty (hv::ids::midMidPeakOn, c.value, nullptr);

            EXPECT_NEAR (measureToneGain (eq, 1000.0).leftDb, c.on ? 6.0 : 0.0, 0.1);
        }
    }

    TEST (SimpleEQProcessor, BypassReturnsTheBlockUntouched)
    {
        SimpleEQProcessor eq;
        applyDefaults (eq);
        eq.moduleState.setProperty (hv::ids::highCutOn, true, nullptr);
        eq.moduleState.setProperty (hv::ids::highCutFreq, 500.0, nullptr);
        prepare (eq, 2, 2);
        eq.bypassParameter->setValueNotifyingHost (1.0f);

        juce::AudioBuffer<float> audio (2, 4 * blockSize + 17), original;
        fillNoise (audio, 5);
        original.makeCopyOf (audio);
        processInBlocks (eq, audio);

        EXPECT_TRUE (sameSamples (audio, original));
    }

    //==============================================================================
    struct SanitiseCase
    {
        const char* description;
        const juce::Identifier* property;
        std::optional<juce::var> value; // none: the property is removed
        int type;
        double frequency, q, gainFactor; // the design the band must end up with
        double probe;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double baseFrequency = 700.0; // no band's default
    constexpr double baseQ = 2.0;           // not the default either
    const double baseQDesign = baseQ / rootTwo;
    const double plus6Db = std::pow (10.0, 6.0 / 20.0);

    // Each band starts at baseFrequency, baseQ and +6 dB where it has a gain; then one value is
    // replaced, as a saved state would.
    const SanitiseCase sanitiseCases[] = {
        { "frequency 0 is 2 Hz", &hv::ids::lowCutFreq, juce::var (0.0), 0, 2.0, baseQDesign, 1.0, 2.0 },
        { "negative frequency is 2 Hz", &hv::ids::lowCutFreq, juce::var (-50.0), 0, 2.0, baseQDesign, 1.0, 2.0 },
        { "1e9 Hz is 0.49 x rate", &hv::ids::highCutFreq, juce::var (1.0e9), 4, 23520.0, baseQDesign, 1.0, 23520.0 },
        { "above Nyquist is 0.49 x rate",
          &hv::ids::highCutFreq,
          juce::var ("30000"),
          4,
          23520.0,
          baseQDesign,
          1.0,
          23520.0 },
        { "NaN frequency is the default",
          &hv::ids::midMidPeakFreq,
          juce::var (nan),
          2,
          1000.0,
          baseQDesign,
          plus6Db,
          1000.0 },
        { "text frequency is the default",
          &hv::ids::midMidPeakFreq,
          juce::var ("abc"),
          2,
          1000.0,
          baseQDesign,
          plus6Db,
          1000.0 },
        { "frequency with trailing junk is the default",
          &hv::ids::lowMidPeakFreq,
          juce::var ("300Hz"),
          2,
          500.0,
          baseQDesign,
          plus6Db,
          500.0 },
        { "missing frequency is the default",
          &hv::ids::midMidPeakFreq,
          std::nullopt,
          2,
          1000.0,
          baseQDesign,
          plus6Db,
          1000.0 },
        { "saved text is read",
          &hv::ids::midMidPeakFreq,
          juce::var ("1298.0"),
          2,
          1298.0,
          baseQDesign,
          plus6Db,
          1298.0 },
        { "Q 0 is 0.01", &hv::ids::lowCutQ, juce::var (0.0), 0, baseFrequency, 0.01, 1.0, baseFrequency },
        { "Q -1 is 0.01", &hv::ids::lowCutQ, juce::var (-1.0), 0, baseFrequency, 0.01, 1.0, baseFrequency },
        { "NaN Q is the default",
          &hv::ids::lowCutQ,
          juce::var (nan),
          0,
          baseFrequency,
          1.0 / rootTwo,
          1.0,
          baseFrequency },
        { "missing Q is the default",
          &hv::ids::lowCutQ,
          std::nullopt,
          0,
          baseFrequency,
          1.0 / rootTwo,
          1.0,
          baseFrequency },
        { "infinite gain is the default",
          &hv::ids::midMidPeakGain,
          juce::var ("inf"),
          2,
          baseFrequency,
          baseQDesign,
          1.0,
          baseFrequency },
        { "missing gain is the default",
          &hv::ids::highShelfGain,
          std::nullopt,
          3,
          baseFrequency,
          baseQDesign,
          1.0,
          5000.0 },
    };

    TEST (SimpleEQProcessor, ValuesFromSavedStatesAreSanitised)
    {
        for (const auto& c : sanitiseCases)
        {
            SCOPED_TRACE (c.description);
            SimpleEQProcessor eq;

            auto band = 0;
            for (int i = 0; i < SimpleEQProcessor::numBands; ++i)
            {
                const auto& p = SimpleEQProcessor::getBandProperties (i);
                if (*c.property == p.frequency || *c.property == p.q || (p.gain != nullptr && *c.property == *p.gain))
                    band = i;
            }

            soloBand (eq, band, baseFrequency, 6.0, baseQ);

            if (c.value.has_value())
                eq.moduleState.setProperty (*c.property, *c.value, nullptr);
            else
                eq.moduleState.removeProperty (*c.property, nullptr);

            prepare (eq, 2, 2);
            const auto measured = measureToneGain (eq, c.probe);

            ASSERT_TRUE (measured.finite);
            EXPECT_NEAR (measured.leftDb, designDb (c.type, c.frequency, c.q, c.gainFactor, c.probe), 0.1);
        }
    }

    TEST (SimpleEQProcessor, GainsAtOrBelowMinus100DbCutDeeplyAndStayFinite)
    {
        for (const auto band : { 1, 3, 5 })
        {
            SCOPED_TRACE (band);
            SimpleEQProcessor eq;
            soloBand (eq, band, 1000.0, -120.0, 1.0);
            prepare (eq, 2, 2);

            // Shelves reach their full cut away from the corner.
            const auto probe = band == 1 ? 100.0 : band == 5 ? 10000.0 : 1000.0;
            const auto measured = measureToneGain (eq, probe);

            ASSERT_TRUE (measured.finite);
            EXPECT_LT (measured.leftDb, -80.0);
        }
    }
} // namespace
