// The neural cabinet in its place in the chain: amplifier, convolution cabinet, then Zelta1.
#include "ZeltaTestHelpers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "resources/BinaryData.h"
#include "support/TestHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace zelta_testing;

    /** An impulse through Amp, Cab and Zelta1 at 48 kHz gives a finite response that dies away and
        keeps the cabinet's fall above 6 kHz: the neural stage adds no brightness of its own. */
    TEST (ZeltaChain, AnImpulseThroughAmpCabAndZeltaDecaysAndFallsAbove6kHz)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        constexpr int fftOrder = 14;
        constexpr int length = 1 << fftOrder;

        testing_support::ScopedLogCapture log;

        AmpProcessor amp;
        CabProcessor cab (BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                          BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                          BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                          BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                          96000.0,
                          96000.0);
        Zelta1Processor zelta;

        juce::AudioProcessor* chain[] = { &amp, &cab, &zelta };
        for (auto* module : chain)
            prepare (*module, rate, blockSize, 1);

        juce::AudioBuffer<float> response (1, length);
        response.clear();
        response.setSample (0, 0, 1.0f);

        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block (response.getArrayOfWritePointers(), 1, start, blockSize);
            for (auto* module : chain)
                module->processBlock (block, midi);
        }

        ASSERT_TRUE (testing_support::isFinite (response));

        const auto energy = [&] (int from, int to)
        {
            double sum = 0.0;
            for (int i = from; i < to; ++i)
                sum += (double)response.getSample (0, i) * response.getSample (0, i);
            return sum;
        };

        const auto head = energy (0, 2048);
        ASSERT_GT (head, 0.0);
        EXPECT_LT (energy (length / 2, length), 1.0e-3 * head);
        EXPECT_LT (energy (3 * length / 4, length), energy (length / 4, length / 2));

        std::vector<float> spectrum ((size_t)length * 2, 0.0f);
        std::copy (response.getReadPointer (0), response.getReadPointer (0) + length, spectrum.begin());
        juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (spectrum.data());

        const auto bandDb = [&] (double lowHz, double highHz)
        {
            double sum = 0.0;
            int count = 0;
            for (int bin = (int)(lowHz * length / rate); bin < (int)(highHz * length / rate); ++bin, ++count)
                sum += (double)spectrum[(size_t)bin] * spectrum[(size_t)bin];
            return 10.0 * std::log10 (sum / count);
        };

        EXPECT_LT (bandDb (8000.0, 12000.0), bandDb (1000.0, 4000.0) - 15.0);
    }
} // namespace
