#include "modules/eq/Biquad.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<double>;

    /** A mix of the equaliser's band shapes: cuts at a few hertz, shelves, narrow peaks. */
    hv::Biquad::Coefficients designFor (int index, double rate)
    {
        switch (index % 5)
        {
            case 0:
                return hv::Biquad::Coefficients::fromDesign (Designs::makeHighPass (rate, 5.0 + index, 0.7071));
            case 1:
                return hv::Biquad::Coefficients::fromDesign (Designs::makeLowShelf (rate, 120.0, 0.7, 2.0));
            case 2:
                return hv::Biquad::Coefficients::fromDesign (
                    Designs::makePeakFilter (rate, 900.0 + 300.0 * index, 8.0, 0.25));
            case 3:
                return hv::Biquad::Coefficients::fromDesign (Designs::makeHighShelf (rate, 6000.0, 0.7, 0.5));
            default:
                return hv::Biquad::Coefficients::fromDesign (Designs::makeLowPass (rate, 15000.0, 1.2));
        }
    }

    struct SeriesCase
    {
        int numSections;
        double rate;
        float amplitude;
        std::vector<int> blockSizes;
    };

    void PrintTo (const SeriesCase& c, std::ostream* os)
    {
        *os << c.numSections << " sections at " << c.rate;
    }

    class BiquadSeriesTest : public ::testing::TestWithParam<SeriesCase>
    {
    };

    // The one-pass series gives what one process() call per section gives, bit for bit.
    TEST_P (BiquadSeriesTest, MatchesOnePassPerSection)
    {
        const auto& c = GetParam();
        std::vector<hv::Biquad> reference ((size_t)c.numSections), series ((size_t)c.numSections);
        std::vector<hv::Biquad*> pointers;
        for (int k = 0; k < c.numSections; ++k)
        {
            reference[(size_t)k].setCoefficients (designFor (k, c.rate));
            series[(size_t)k].setCoefficients (designFor (k, c.rate));
            pointers.push_back (&series[(size_t)k]);
        }

        // Noise, then silence so the states decay through the snap to zero.
        std::mt19937 random (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> input ((size_t)c.rate);
        for (size_t i = 0; i < input.size() / 3; ++i)
            input[i] = c.amplitude * noise (random);

        auto expected = input, actual = input;
        size_t done = 0;
        for (size_t b = 0; done < input.size(); ++b)
        {
            const auto n = std::min ((size_t)c.blockSizes[b % c.blockSizes.size()], input.size() - done);
            for (auto& section : reference)
                section.process (expected.data() + done, (int)n);
            hv::Biquad::processInSeries (pointers.data(), c.numSections, actual.data() + done, (int)n);
            done += n;
        }

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << "sample " << i;
    }

    INSTANTIATE_TEST_SUITE_P (Eq,
                              BiquadSeriesTest,
                              ::testing::Values (SeriesCase { 0, 48000.0, 0.5f, { 128 } },
                                                 SeriesCase { 1, 48000.0, 0.5f, { 128 } },
                                                 SeriesCase { 7, 48000.0, 1.0f, { 128 } },
                                                 SeriesCase { 4, 44100.0, 1.0e-6f, { 1, 37, 512 } },
                                                 SeriesCase { 11, 96000.0, 0.8f, { 333 } }));
} // namespace
