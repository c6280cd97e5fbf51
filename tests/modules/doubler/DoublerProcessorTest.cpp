// The Doubler module: what "depth" and "amount" set, how properties reach the sound, and how it
// treats saved states that hold nonsense.
#include "DoublerTestHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    using namespace doubler_testing;
    using testing_support::ScopedLogCapture;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    double property (const hv::DoublerProcessor& doubler, const juce::Identifier& id)
    {
        return (double)doubler.moduleState.getProperty (id);
    }

    TEST (DoublerProcessor, DepthSetsDetuneAndModulationAmountSetsWetGain)
    {
        struct Case
        {
            bool productVoicing;
            float depth; // 0..100
            float cents; // left voice; the right one is detuned down by as much
            float modDepth;
        };

        const Case cases[] = {
            // Constructor voicing: pitchMax 18, modulation from 0.5 up to 1.
            { false, 0.0f, 3.0f, 0.0f },
            { false, 50.0f, 9.0f, 0.0f },
            { false, 75.0f, 13.2552f, 0.5f },
            { false, 100.0f, 18.0f, 1.0f },
            // Product voicing: pitchMax 15 (a straight line), modulation from 0.56 up to 0.44.
            { true, 0.0f, 3.0f, 0.0f },
            { true, 50.0f, 9.0f, 0.0f },
            { true, 78.0f, 12.36f, 0.22f },
            { true, 100.0f, 15.0f, 0.44f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << (c.productVoicing ? "product" : "constructor") << " voicing, depth " << c.depth);
            ParameterHost host;
            auto doubler = makeDoubler (host);
            if (c.productVoicing)
                applyProductVoicing (*doubler);

            ParameterHost::set (*host.depth, c.depth);

            EXPECT_NEAR (doubler->getPitchCents(), c.cents, 1.0e-3f);
            EXPECT_NEAR (doubler->getModulationDepth(), c.modDepth, 1.0e-6f);

            // The display values, written at once on the message thread.
            EXPECT_NEAR (property (*doubler, hv::ids::pitchLeft), c.cents, 1.0e-3);
            EXPECT_NEAR (property (*doubler, hv::ids::pitchRight), -c.cents, 1.0e-3);
            EXPECT_NEAR (property (*doubler, hv::ids::modDepth), c.modDepth, 1.0e-6);

            // The engines take them with the next block.
            prepare (*doubler, rate, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            processInBlocks (*doubler, buffer, blockSize);

            EXPECT_NEAR (doubler->getPitcher (0).getCents(), c.cents, 1.0e-3f);
            EXPECT_NEAR (doubler->getPitcher (1).getCents(), -c.cents, 1.0e-3f);
            EXPECT_NEAR (doubler->getModulator (0).getTargetDepth(), c.modDepth, 1.0e-6);
            EXPECT_NEAR (doubler->getModulator (1).getTargetDepth(), c.modDepth, 1.0e-6);
        }

        struct AmountCase
        {
            float amount;
            float wetGain; // amount^1.2175914 on 0..1
        };

        for (const auto& c : { AmountCase { 0.0f, 0.0f }, AmountCase { 50.0f, 0.43f }, AmountCase { 100.0f, 1.0f } })
        {
            ParameterHost host;
            auto doubler = makeDoubler (host);
            ParameterHost::set (*host.amount, c.amount);

            EXPECT_NEAR (doubler->getWetGainLinear(), c.wetGain, 5.0e-5f) << "amount " << c.amount;
            EXPECT_NEAR (property (*doubler, hv::ids::wetGain), c.wetGain, 5.0e-5) << "amount " << c.amount;
        }
    }

    TEST (DoublerProcessor, StaticDelaysConvertAtTheRateWhenSet)
    {
        struct Case
        {
            bool setBeforePrepare;
            double leftMs, rightMs;
            int leftSamples, rightSamples; // at the rate of the moment: 44100 before any prepare
        };

        const Case cases[] = {
            { true, 5.0, 12.4, 220, 546 },
            { false, 5.0, 12.4, 240, 595 },
            { false, 170.6, 1.0e6, 8188, 8192 }, // the line holds 8192 samples
            { false, -3.0, 0.01, 0, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.leftMs << " / " << c.rightMs << " ms, "
                                             << (c.setBeforePrepare ? "before" : "after") << " prepare");
            ParameterHost host;
            ParameterHost::set (*host.amount, 100.0f);
            auto doubler = makeDoubler (host);
            bypassVoices (*doubler);
            doubler->moduleState.setProperty (hv::ids::polarity, false, nullptr);

            const auto setDelays = [&]
            {
                doubler->moduleState.setProperty (hv::ids::delayLeft, c.leftMs, nullptr);
                doubler->moduleState.setProperty (hv::ids::delayRight, c.rightMs, nullptr);
            };

            if (c.setBeforePrepare)
                setDelays();
            prepare (*doubler, rate, blockSize);
            if (!c.setBeforePrepare)
                setDelays();

            EXPECT_EQ (doubler->getStaticDelaySamples (0), c.leftSamples);
            EXPECT_EQ (doubler->getStaticDelaySamples (1), c.rightSamples);

            // An impulse comes out of each voice after its delay.
            juce::AudioBuffer<float> buffer (2, 9000);
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            processInBlocks (*doubler, buffer, blockSize);

            EXPECT_FLOAT_EQ (buffer.getSample (0, c.leftSamples), 1.0f);
            EXPECT_FLOAT_EQ (buffer.getSample (1, c.rightSamples), 1.0f);
            EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 1.0f);
        }

        // The product voicing comes before any prepare, so it keeps its 44.1 kHz conversion.
        ParameterHost host;
        auto doubler = makeDoubler (host);
        applyProductVoicing (*doubler);
        prepare (*doubler, rate, blockSize);
        EXPECT_EQ (doubler->getStaticDelaySamples (0), 220);
        EXPECT_EQ (doubler->getStaticDelaySamples (1), 546);
    }

    TEST (DoublerProcessor, WetPathAppliesTrimGainAndPolarityAndAddsTheDryInput)
    {
        struct Case
        {
            const char* what;
            int numInputs;
            bool polarity;
            double trimDb;
            float amount;
            double dryGain;
            float wet; // the impulse after each voice's delay
            float dry; // at sample 0 of the left channel
        };

        const Case cases[] = {
            { "polarity true inverts", 1, true, 0.0, 100.0f, 0.0, -1.0f, 0.0f },
            { "polarity false", 1, false, 0.0, 100.0f, 0.0, 1.0f, 0.0f },
            { "trim -6.02 dB halves", 1, false, -6.0206, 100.0f, 0.0, 0.5f, 0.0f },
            { "-100 dB trim is silence", 1, false, -100.0, 100.0f, 0.0, 0.0f, 0.0f },
            { "amount 50 is 0.43", 1, false, 0.0, 50.0f, 0.0, 0.43f, 0.0f },
            { "amount 0 is silence", 1, true, 0.0, 0.0f, 0.0, 0.0f, 0.0f },
            { "dry part without wet", 1, true, 0.0, 0.0f, 0.5, 0.0f, 0.5f },
            { "polarity leaves the dry part", 1, true, 0.0, 100.0f, 1.0, -1.0f, 1.0f },
            { "a stereo input is summed", 2, false, 0.0, 100.0f, 0.0, 2.0f, 0.0f },
            { "dry part of a stereo input", 2, false, 0.0, 100.0f, 0.25, 2.0f, 0.25f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ParameterHost host;
            auto doubler = makeDoubler (host);
            prepare (*doubler, rate, blockSize, c.numInputs);
            bypassVoices (*doubler);

            auto& state = doubler->moduleState;
            state.setProperty (hv::ids::delayLeft, 0.25, nullptr); // 12 samples
            state.setProperty (hv::ids::delayRight, 0.5, nullptr); // 24 samples
            state.setProperty (hv::ids::polarity, c.polarity, nullptr);
            state.setProperty (hv::ids::wetTrimDB, c.trimDb, nullptr);
            state.setProperty (hv::ids::dryGain, c.dryGain, nullptr);
            ParameterHost::set (*host.amount, c.amount);

            // The right input only exists with a stereo input bus.
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            if (c.numInputs == 2)
                buffer.setSample (1, 0, 1.0f);

            processInBlocks (*doubler, buffer, blockSize);

            const auto dryRight = c.numInputs == 2 ? c.dry : 0.0f;

            for (int i = 0; i < blockSize; ++i)
            {
                const auto left = (i == 12 ? c.wet : 0.0f) + (i == 0 ? c.dry : 0.0f);
                const auto right = (i == 24 ? c.wet : 0.0f) + (i == 0 ? dryRight : 0.0f);
                ASSERT_NEAR (buffer.getSample (0, i), left, 1.0e-4f) << "left, sample " << i;
                ASSERT_NEAR (buffer.getSample (1, i), right, 1.0e-4f) << "right, sample " << i;
            }
        }
    }

    TEST (DoublerProcessor, AllPassIsDesignedAtTheRateWhenSetAndHeldInsideNyquist)
    {
        struct Case
        {
            juce::var frequency;
            bool setBeforePrepare;
            double designRate, designFrequency; // what the first-order design must match
        };

        const Case cases[] = {
            { 220.0, true, 44100.0, 220.0 },
            { 220.0, false, rate, 220.0 },
            { 1500.0, false, rate, 1500.0 },
            { 1000.0, true, 44100.0, 1000.0 }, // the constructor's own value stays designed at 44.1 kHz      { 0.0,
                                               // false, rate, 1.0 },
            { -50.0, false, rate, 1.0 },
            { 30000.0, false, rate, 0.49 * rate },
            { "1e12", false, rate, 0.49 * rate },
            { "abc", false, rate, 1000.0 },
            { "nan", false, rate, 1000.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.frequency.toString() << " Hz, "
                                             << (c.setBeforePrepare ? "before" : "after") << " prepare");
            ParameterHost host;
            ParameterHost::set (*host.amount, 100.0f);
            auto doubler = makeDoubler (host);
            bypassVoices (*doubler);

            auto& state = doubler->moduleState;
            state.setProperty (hv::ids::polarity, false, nullptr);
            state.setProperty (hv::ids::bypassAllPass, false, nullptr);

            if (c.setBeforePrepare)
                state.setProperty (hv::ids::allPassFreq, c.frequency, nullptr);
            prepare (*doubler, rate, blockSize);
            state.setProperty (hv::ids::delayLeft, 0.25, nullptr); // 12 samples at 48 kHz
            if (!c.setBeforePrepare)
                state.setProperty (hv::ids::allPassFreq, c.frequency, nullptr);

            const auto design =
                juce::dsp::IIR::Coefficients<float>::makeFirstOrderAllPass (c.designRate, (float)c.designFrequency);
            const auto k = design->coefficients[0];
            EXPECT_NEAR (doubler->getAllPassCoefficient(), k, 1.0e-5f);

            // (k + z^-1) / (1 + k z^-1): k, then 1 - k^2.
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            processInBlocks (*doubler, buffer, blockSize);

            EXPECT_NEAR (buffer.getSample (0, 12), k, 1.0e-5f);
            EXPECT_NEAR (buffer.getSample (0, 13), 1.0f - k * k, 1.0e-5f);
        }
    }

    TEST (DoublerProcessor, PitchMaxAtOrBelowNineIsIgnored)
    {
        struct Step
        {
            juce::var value;
            float pitchMax; // afterwards; also the left voice's cents at full depth
        };

        const Step steps[] = {
            { 9.0, 18.0f }, // the constructor's 18 stays
            { 15.0, 15.0f },    { "9.0", 15.0f },    { 5.0, 15.0f },   { 3.0, 15.0f },   { 0.0, 15.0f },
            { -1.0, 15.0f },    { 9.0001, 9.0001f }, { 20.0, 20.0f },  { "abc", 18.0f }, // not a number: the default
            { 1.0e9, 1200.0f }, { "inf", 18.0f },    { 8.999, 18.0f },
        };

        ParameterHost host;
        auto doubler = makeDoubler (host);
        prepare (*doubler, rate, blockSize);

        for (const auto& step : steps)
        {
            SCOPED_TRACE (testing::Message() << "pitchMax " << step.value.toString());
            doubler->moduleState.setProperty (hv::ids::pitchMax, step.value, nullptr);
            EXPECT_FLOAT_EQ (doubler->getPitchMax(), step.pitchMax);

            struct DepthCase
            {
                float depth, cents;
            };

            for (const auto& d : { DepthCase { 0.0f, 3.0f }, DepthCase { 100.0f, step.pitchMax } })
            {
                ParameterHost::set (*host.depth, d.depth);
                EXPECT_NEAR (doubler->getPitchCents(), d.cents, d.cents * 1.0e-5f) << "depth " << d.depth;
                EXPECT_TRUE (std::isfinite (property (*doubler, hv::ids::pitchLeft)));
                EXPECT_TRUE (std::isfinite (property (*doubler, hv::ids::modDepth)));
            }
        }

        juce::AudioBuffer<float> buffer (2, (int)rate);
        testing_support::fillSine (buffer, rate, 440.0, 1.0f);
        processInBlocks (*doubler, buffer, blockSize);
        EXPECT_TRUE (testing_support::isFinite (buffer));
    }

    TEST (DoublerProcessor, SavedValuesThatAreNotNumbersTakeDefaultsAndAbsurdOnesAreHeld)
    {
        using Reading = std::function<double (const hv::DoublerProcessor&)>;

        const Reading leftDelay = [] (const hv::DoublerProcessor& d) { return (double)d.getStaticDelaySamples (0); };
        const Reading trim = [] (const hv::DoublerProcessor& d) { return (double)d.getWetTrimGain(); };
        const Reading dry = [] (const hv::DoublerProcessor& d) { return (double)d.getDryGainLinear(); };
        const Reading depth = [] (const hv::DoublerProcessor& d) { return (double)d.getModulationDepth(); };
        const Reading lfo = [] (const hv::DoublerProcessor& d) { return (double)d.getLfoFrequency(); };
        const Reading ramp = [] (const hv::DoublerProcessor& d) { return (double)d.getPitcher (0).getMaxDelayMs(); };
        const Reading window = [] (const hv::DoublerProcessor& d)
        { return (double)d.getPitcher (1).getTapB().getWindowFunction(); };

        struct Case
        {
            const juce::Identifier& id;
            juce::var value;
            const Reading& read;
            double expected;
        };

        const Case cases[] = {
            { hv::ids::delayLeft, " 5.0 ", leftDelay, 240.0 },
            { hv::ids::delayLeft, "abc", leftDelay, 0.0 },
            { hv::ids::delayLeft, "5ms", leftDelay, 0.0 },
            { hv::ids::delayLeft, "nan", leftDelay, 0.0 },
            { hv::ids::delayLeft, "inf", leftDelay, 0.0 },
            { hv::ids::delayLeft, "1e30", leftDelay, 8192.0 },
            { hv::ids::delayLeft, "-5", leftDelay, 0.0 },
            { hv::ids::wetTrimDB, "abc", trim, 1.0 },
            { hv::ids::wetTrimDB, "1e9", trim, 15.848932 }, // held at +24 dB
            { hv::ids::wetTrimDB, "-1e9", trim, 0.0 },
            { hv::ids::wetTrimDB, "-7.5", trim, 0.421697 },
            { hv::ids::dryGain, "1e30", dry, 16.0 },
            { hv::ids::dryGain, "-1e30", dry, -16.0 },
            { hv::ids::dryGain, "x", dry, 0.0 },
            { hv::ids::modDepth, "5", depth, 1.0 },
            { hv::ids::modDepth, "-1", depth, 0.0 },
            { hv::ids::modDepth, "", depth, 0.0 },
            { hv::ids::modLfoFreq, "-3", lfo, 0.0 },
            { hv::ids::modLfoFreq, "abc", lfo, 0.05 },
            { hv::ids::delayRampTime, "-1", ramp, 1.0 },
            { hv::ids::delayRampTime, "1e30", ramp, 60000.0 },
            { hv::ids::delayRampTime, "nan", ramp, 30.0 },
            { hv::ids::window, "abc", window, 1.0 },
            { hv::ids::window, "2.0", window, 2.0 },
            { hv::ids::window, "1e300", window, 1.0e6 },
        };

        ScopedLogCapture log; // the window lines

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.id.toString() << " = \"" << c.value.toString() << "\"");
            ParameterHost host;
            auto doubler = makeDoubler (host);
            prepare (*doubler, rate, blockSize);

            doubler->moduleState.setProperty (c.id, c.value, nullptr);

            juce::AudioBuffer<float> buffer (2, blockSize);
            testing_support::fillSine (buffer, rate, 440.0, 1.0f);
            processInBlocks (*doubler, buffer, blockSize);

            EXPECT_NEAR (c.read (*doubler), c.expected, std::abs (c.expected) * 1.0e-5 + 1.0e-9);
            EXPECT_TRUE (testing_support::isFinite (buffer));
        }
    }

    TEST (DoublerProcessor, AStateFullOfNonsenseStillSoundsFinite)
    {
        const char* values[] = { "nan", "inf", "-inf", "1e308", "-1e308", "abc", "" };

        for (auto* value : values)
        {
            SCOPED_TRACE (testing::Message() << "every property \"" << value << "\"");

            juce::XmlElement xml ("Doubler");
            ParameterHost host;
            auto doubler = makeDoubler (host);
            for (int i = 0; i < doubler->moduleState.getNumProperties(); ++i)
                xml.setAttribute (doubler->moduleState.getPropertyName (i), value);

            prepare (*doubler, rate, blockSize);
            const auto text = xml.toString();
            doubler->setStateInformation (text.toRawUTF8(), (int)text.getNumBytesAsUTF8());

            for (float depth : { 0.0f, 50.0f, 100.0f })
            {
                ParameterHost::set (*host.depth, depth);
                ParameterHost::set (*host.amount, 100.0f);

                juce::AudioBuffer<float> buffer (2, (int)(0.5 * rate));
                testing_support::fillSine (buffer, rate, 440.0, 1.0f);
                processInBlocks (*doubler, buffer, blockSize);
                ASSERT_TRUE (testing_support::isFinite (buffer)) << "depth " << depth;
            }
        }
    }

    TEST (DoublerProcessor, StoredOnlyPropertiesLeaveTheSoundAlone)
    {
        ParameterHost host;
        auto reference = makeDoubler (host);
        auto changed = makeDoubler (host);

        for (auto* doubler : { reference.get(), changed.get() })
        {
            applyProductVoicing (*doubler);
            prepare (*doubler, rate, blockSize);
        }

        auto& state = changed->moduleState;
        state.setProperty (hv::ids::panLeft, 0.3, nullptr);
        state.setProperty (hv::ids::panRight, -0.7, nullptr);
        state.setProperty (hv::ids::pitchLeft, 55.0, nullptr);
        state.setProperty (hv::ids::pitchRight, -55.0, nullptr);
        state.setProperty (hv::ids::wetGain, 0.9, nullptr);

        juce::AudioBuffer<float> a (2, 24000), b (2, 24000);
        testing_support::fillSine (a, rate, 330.0, 0.5f);
        a.clear (1, 0, a.getNumSamples());
        b.makeCopyOf (a);

        processInBlocks (*reference, a, blockSize);
        processInBlocks (*changed, b, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;

        EXPECT_GT (a.getMagnitude (0, 0, a.getNumSamples()), 0.01f);
    }

    TEST (DoublerProcessor, MutingBothTapsOfAPitcherSilencesItsVoice)
    {
        struct Case
        {
            const juce::Identifier& a;
            const juce::Identifier& b;
            int silentChannel;
        };

        for (const auto& c :
             { Case { hv::ids::mute1, hv::ids::mute1_05, 0 }, Case { hv::ids::mute2, hv::ids::mute2_05, 1 } })
        {
            ParameterHost host;
            auto doubler = makeDoubler (host);
            applyProductVoicing (*doubler);
            prepare (*doubler, rate, blockSize);
            doubler->moduleState.setProperty (c.a, true, nullptr);
            doubler->moduleState.setProperty (c.b, true, nullptr);

            juce::AudioBuffer<float> buffer (2, 24000);
            testing_support::fillSine (buffer, rate, 330.0, 0.5f);
            buffer.clear (1, 0, buffer.getNumSamples());
            processInBlocks (*doubler, buffer, blockSize);

            EXPECT_EQ (buffer.getMagnitude (c.silentChannel, 0, buffer.getNumSamples()), 0.0f);
            EXPECT_GT (buffer.getMagnitude (1 - c.silentChannel, 0, buffer.getNumSamples()), 0.01f);
        }
    }

    TEST (DoublerProcessor, ConstructsItsTwentySixPropertiesInSavedOrderAndLogsTheWindow)
    {
        ScopedLogCapture log;
        ParameterHost host;
        auto doubler = makeDoubler (host);

        const char* expected[] = { "modDepth",          "pitchLeft",
                                   "pitchRight",        "pitchMax",
                                   "modDepthMax",       "modDepthStart",
                                   "modMaxDelayLength", "modLfoFreq",
                                   "delayRampTime",     "mute1",
                                   "mute1_05",          "mute2",
                                   "mute2_05",          "delayLeft",
                                   "delayRight",        "panLeft",
                                   "panRight",          "wetGain",
                                   "dryGain",           "wetTrimDB",
                                   "bypassPitchers",    "bypassModulators",
                                   "allPassFreq",       "bypassAllPass",
                                   "polarity",          "window" };

        const auto& state = doubler->moduleState;
        EXPECT_EQ (state.getType().toString(), "Doubler");
        ASSERT_EQ (state.getNumProperties(), (int)std::size (expected));
        for (int i = 0; i < state.getNumProperties(); ++i)
            EXPECT_EQ (state.getPropertyName (i).toString(), expected[i]);

        EXPECT_TRUE (state[hv::ids::window].isInt());
        EXPECT_TRUE (state[hv::ids::polarity].isBool());
        EXPECT_TRUE (state[hv::ids::delayLeft].isDouble());

        // The closing reset applied the parameters: amount 50 and depth 50 by default.
        EXPECT_NEAR (doubler->getWetGainLinear(), 0.43f, 5.0e-5f);
        EXPECT_NEAR (doubler->getPitchCents(), 9.0f, 1.0e-4f);

        EXPECT_TRUE (log.contains ("Window index: 1"));
        EXPECT_TRUE (log.contains ("Window name: Hann"));
        EXPECT_EQ (log.count ("Setting Window Function: Hann"), 8); // four taps, by the handler and again after

        log.clear();
        applyProductVoicing (*doubler);
        EXPECT_TRUE (log.contains ("Window index: 3"));
        EXPECT_TRUE (log.contains ("Window name: Sine"));
        EXPECT_EQ (log.count ("Setting Window Function: Sine"), 4);
    }

    TEST (DoublerProcessor, NullParametersAreTolerated)
    {
        hv::DoublerProcessor doubler (nullptr, nullptr, nullptr);
        applyProductVoicing (doubler);
        prepare (doubler, rate, blockSize);

        doubler.reset();
        doubler.moduleState.setProperty (hv::ids::pitchMax, 20.0, nullptr);

        juce::AudioBuffer<float> buffer (2, 4 * blockSize);
        testing_support::fillSine (buffer, rate, 440.0, 1.0f);
        processInBlocks (doubler, buffer, blockSize);
        EXPECT_TRUE (testing_support::isFinite (buffer));

        std::unique_ptr<juce::AudioProcessorEditor> editor (doubler.createEditor());
        EXPECT_NE (editor, nullptr);
        doubler.releaseResources();
    }
} // namespace
