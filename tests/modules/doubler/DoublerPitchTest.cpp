// The Doubler's voices shift a sine by the cents that "depth" asks for: the left voice up, the
// right one down, measured from the output's zero crossings.
#include "DoublerTestHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace doubler_testing;

    TEST (DoublerPitch, VoicesAreShiftedByTheCentsOfTheDepth)
    {
        struct Case
        {
            bool productVoicing;
            int window; // 0 keeps the voicing's
            float depth;
            double cents;
            double frequency;
        };

        // Each frequency fits a whole, even number of cycles into the ramp (38 ms of the product
        // voicing, 30 ms of the constructor's): a tap's delay jump then lands in phase and the two
        // taps agree, so what is measured is the shift alone rather than the crossfades' slips.
        constexpr double rate = 48000.0;
        constexpr double productFrequency = rate * 16.0 / 1824.0;     // 421.05 Hz
        constexpr double constructorFrequency = rate * 12.0 / 1440.0; // 400 Hz

        const Case cases[] = {
            { true, 0, 0.0f, 3.0, productFrequency }, // product voicing: Sine window
            { true, 0, 50.0f, 9.0, productFrequency },        { true, 0, 100.0f, 15.0, productFrequency },
            { false, 0, 100.0f, 18.0, constructorFrequency }, // constructor voicing: Hann window
            { false, 2, 50.0f, 9.0, constructorFrequency },   // Welch
        };

        constexpr int blockSize = 512;
        const auto settle = (int)(0.2 * rate);
        const auto measured = (int)(8.0 * rate);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << (c.productVoicing ? "product" : "constructor") << " voicing, window "
                                             << c.window << ", depth " << c.depth);
            ParameterHost host;
            testing_support::ScopedLogCapture quiet;
            auto doubler = makeDoubler (host);
            if (c.productVoicing)
                applyProductVoicing (*doubler);
            if (c.window != 0)
                doubler->moduleState.setProperty (hv::ids::window, c.window, nullptr);

            // Only the pitch shifters and the static delays act on the voices.
            auto& state = doubler->moduleState;
            state.setProperty (hv::ids::bypassModulators, true, nullptr);
            state.setProperty (hv::ids::bypassAllPass, true, nullptr);
            ParameterHost::set (*host.amount, 100.0f);
            ParameterHost::set (*host.depth, c.depth);
            prepare (*doubler, rate, blockSize);

            juce::AudioBuffer<float> buffer (2, settle + measured);
            testing_support::fillSine (buffer, rate, c.frequency, 0.5f);
            buffer.clear (1, 0, buffer.getNumSamples());
            processInBlocks (*doubler, buffer, blockSize);

            struct Voice
            {
                int channel;
                double sign;
            };

            for (const auto& voice : { Voice { 0, 1.0 }, Voice { 1, -1.0 } })
            {
                const auto expected = c.frequency * std::pow (2.0, voice.sign * c.cents / 1200.0);
                const auto actual = measureFrequency (buffer.getReadPointer (voice.channel, settle), measured, rate);

                EXPECT_NEAR (actual, expected, 0.005 * expected) << "channel " << voice.channel;

                // Finer than the 0.5 % bound, so that the direction of a 3-cent shift counts too.
                EXPECT_NEAR (1200.0 * std::log2 (actual / c.frequency), voice.sign * c.cents, 0.05)
                    << "channel " << voice.channel;
            }
        }
    }
} // namespace
