// The whole chain against stored renders: speed work must not change the sound. Each case renders a
// fixed phrase through a fresh processor with the default settings and compares it, channel by
// channel, with the file kept under tests/fixtures/processor. Rounding may differ (another SIMD path,
// a reordered sum), so the difference must stay 100 dB below the render.
//
// To remake the files after a change that is meant to be heard:
//   TONEDIAL_WRITE_REFERENCE_RENDERS=1 ctest -R ReferenceRender
#include "ProcessorTestHelpers.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
    struct Case
    {
        const char* name;
        double rate;
        int blockSize;
        int inputs, outputs;
        bool monoInputMode;
        double seconds;
    };

    std::filesystem::path fixturePath (const Case& c)
    {
        return std::filesystem::path (TONEDIAL_SOURCE_DIR) / "tests" / "fixtures" / "processor"
               / (std::string (c.name) + ".f32");
    }

    /** Plucked notes of a few partials with their own decays and levels, a loud chord, and a rest
        long enough for the gate and the amplifier's silence fade; the second channel plays a fifth
        above. Written here so that the input can never drift from the stored renders. */
    juce::AudioBuffer<float> phrase (double rate, int numChannels, int numSamples)
    {
        struct Note
        {
            double start, frequency, level, decay;
        };
        static const Note notes[] = {
            { 0.00, 82.41, 0.30, 3.0 },  { 0.12, 110.00, 0.25, 4.0 }, { 0.25, 146.83, 0.40, 5.0 },
            { 0.40, 196.00, 0.60, 2.5 }, { 0.52, 82.41, 0.80, 1.5 },  { 0.53, 123.47, 0.80, 1.5 },
            { 0.54, 164.81, 0.80, 1.5 }, { 1.10, 329.63, 0.05, 6.0 },
        };

        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const double transpose = ch == 0 ? 1.0 : 1.4983;
            auto* out = buffer.getWritePointer (ch);

            for (const auto& note : notes)
            {
                const auto first = (int)std::lround (note.start * rate);
                for (int i = juce::jmax (0, first); i < numSamples; ++i)
                {
                    const double t = (i - first) / rate;
                    double value = 0.0;
                    for (int partial = 1; partial <= 6; ++partial)
                        value += std::sin (2.0 * juce::MathConstants<double>::pi * note.frequency * transpose
                                           * partial * t)
                                 * std::exp (-note.decay * partial * t) / partial;
                    const double onset = juce::jmin (1.0, t * 2000.0);
                    out[i] += (float)(note.level * onset * value);
                }
            }

            // The rest: 0.75 s to 1.05 s.
            for (int i = (int)(0.75 * rate); i < juce::jmin (numSamples, (int)(1.05 * rate)); ++i)
                out[i] = 0.0f;
        }

        return buffer;
    }

    juce::AudioBuffer<float> render (const Case& c)
    {
        ToneDialProcessor processor;
        setLayout (processor, c.inputs, c.outputs);
        setMonoInputMode (processor, c.monoInputMode);
        processor.prepareToPlay (c.rate, c.blockSize);

        const auto numSamples = (int)(c.seconds * c.rate);
        const auto input = phrase (c.rate, c.inputs, numSamples);

        juce::AudioBuffer<float> block (juce::jmax (c.inputs, c.outputs), c.blockSize);
        juce::AudioBuffer<float> output (c.outputs, numSamples);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += c.blockSize)
        {
            const auto n = juce::jmin (c.blockSize, numSamples - start);
            block.clear();
            for (int ch = 0; ch < c.inputs; ++ch)
                block.copyFrom (ch, 0, input, ch, start, n);

            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
            processor.processBlock (view, midi);

            for (int ch = 0; ch < c.outputs; ++ch)
                output.copyFrom (ch, start, view, ch, 0, n);
        }

        return output;
    }

    bool write (const std::filesystem::path& path, const juce::AudioBuffer<float>& buffer)
    {
        std::filesystem::create_directories (path.parent_path());
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            file.write (reinterpret_cast<const char*> (buffer.getReadPointer (ch)),
                        (std::streamsize)(sizeof (float) * (size_t)buffer.getNumSamples()));
        return (bool)file;
    }

    /** Channel after channel, little-endian float32; empty when the file is missing or of another size. */
    std::vector<float> read (const std::filesystem::path& path, size_t expectedValues)
    {
        std::ifstream file (path, std::ios::binary);
        std::vector<float> values (expectedValues);
        file.read (reinterpret_cast<char*> (values.data()), (std::streamsize)(sizeof (float) * expectedValues));
        if (!file || file.peek() != std::char_traits<char>::eof())
            return {};
        return values;
    }

    class ReferenceRender : public ::testing::TestWithParam<Case>
    {
    };

    TEST_P (ReferenceRender, StaysWithinAHundredDecibelsOfTheStoredRender)
    {
        const auto& c = GetParam();
        const auto output = render (c);
        const auto path = fixturePath (c);

        if (std::getenv ("TONEDIAL_WRITE_REFERENCE_RENDERS") != nullptr)
        {
            ASSERT_TRUE (write (path, output)) << path;
            GTEST_SKIP() << "wrote " << path;
        }

        const auto numSamples = (size_t)output.getNumSamples();
        const auto stored = read (path, numSamples * (size_t)output.getNumChannels());
        ASSERT_FALSE (stored.empty()) << path << " is missing or has another length";

        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            const auto* expected = stored.data() + (size_t)ch * numSamples;
            const auto* actual = output.getReadPointer (ch);

            double signal = 0.0, error = 0.0;
            for (size_t i = 0; i < numSamples; ++i)
            {
                signal += (double)expected[i] * expected[i];
                const double d = (double)actual[i] - expected[i];
                error += d * d;
            }

            ASSERT_GT (signal / (double)numSamples, 1.0e-4) << "channel " << ch << " of the stored render sounds";

            const auto ratio = 10.0 * std::log10 (juce::jmax (error, 1.0e-300) / signal);
            RecordProperty ("channel" + std::to_string (ch) + "DifferenceDecibels", std::to_string (ratio));
            EXPECT_LE (ratio, -100.0) << "channel " << ch << ": the difference is " << ratio
                                      << " dB against the stored render";
        }
    }

    INSTANTIATE_TEST_SUITE_P (WholeChain,
                              ReferenceRender,
                              ::testing::Values (Case { "MonoToStereoAt48000", 48000.0, 128, 2, 2, true, 1.2 },
                                                 Case { "StereoAt48000", 48000.0, 128, 2, 2, false, 0.6 },
                                                 Case { "MonoToStereoAt44100", 44100.0, 441, 2, 2, true, 0.6 }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
