#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace hv
{
    /** One second-order section in transposed direct form II, for a single channel.

        Coefficients and state are doubles: in float, a corner of a few hertz at 48 kHz puts the poles
        of a cut filter on or outside the unit circle. Coefficients are plain numbers, so a new set is
        taken over on the audio thread by copying five of them. Like the framework's IIR filter, the
        state is snapped to zero after each block to keep denormals out.
    */
    class Biquad
    {
    public:
        /** b0, b1, b2, a1, a2, normalised so that a0 is 1. */
        struct Coefficients
        {
            double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

            /** Normalises the framework's {b0, b1, b2, a0, a1, a2} the way its coefficient sets do. */
            static Coefficients fromDesign (const std::array<double, 6>& design) noexcept
            {
                const auto a0 = design[3];
                const auto a0Inverse = a0 != 0.0 ? 1.0 / a0 : 0.0;
                return { design[0] * a0Inverse,
                         design[1] * a0Inverse,
                         design[2] * a0Inverse,
                         design[4] * a0Inverse,
                         design[5] * a0Inverse };
            }

            bool isFinite() const noexcept
            {
                return std::isfinite (b0) && std::isfinite (b1) && std::isfinite (b2) && std::isfinite (a1)
                       && std::isfinite (a2);
            }
        };

        //==============================================================================
        void setCoefficients (const Coefficients& newCoefficients) noexcept { coefficients = newCoefficients; }
        const Coefficients& getCoefficients() const noexcept { return coefficients; }

        /** Clears the state; the coefficients stay. */
        void reset() noexcept
        {
            s1 = 0.0;
            s2 = 0.0;
        }

        /** Audio thread: filters the samples in place. */
        void process (float* samples, int numSamples) noexcept
        {
            const auto [b0, b1, b2, a1, a2] = coefficients;
            auto lv1 = s1;
            auto lv2 = s2;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto input = (double)samples[i];
                const auto output = input * b0 + lv1;
                samples[i] = (float)output;

                lv1 = input * b1 - output * a1 + lv2;
                lv2 = input * b2 - output * a2;
            }

            juce::dsp::util::snapToZero (lv1);
            juce::dsp::util::snapToZero (lv2);
            s1 = lv1;
            s2 = lv2;
        }

    private:
        Coefficients coefficients;
        double s1 = 0.0, s2 = 0.0;
    };
} // namespace hv
