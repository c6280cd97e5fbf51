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

        /** Audio thread: runs the sections one after another over the samples, as a process() call
            per section would, with each section's output rounded to float before the next takes it.
            The sections run side by side, sample by sample, so their recurrences overlap. */
        static void processInSeries (Biquad* const* sections, int numSections, float* samples, int numSamples) noexcept
        {
            switch (numSections)
            {
                case 0:
                    return;
                case 1:
                    sections[0]->process (samples, numSamples);
                    return;
                case 2:
                    processInSeries<2> (sections, samples, numSamples);
                    return;
                case 3:
                    processInSeries<3> (sections, samples, numSamples);
                    return;
                case 4:
                    processInSeries<4> (sections, samples, numSamples);
                    return;
                case 5:
                    processInSeries<5> (sections, samples, numSamples);
                    return;
                case 6:
                    processInSeries<6> (sections, samples, numSamples);
                    return;
                case 7:
                    processInSeries<7> (sections, samples, numSamples);
                    return;
                default:
                    break;
            }

            for (int k = 0; k < numSections; k += 7)
                processInSeries (sections + k, juce::jmin (7, numSections - k), samples, numSamples);
        }

    private:
        template <size_t Count>
        static void processInSeries (Biquad* const* sections, float* samples, int numSamples) noexcept
        {
            std::array<Coefficients, Count> c;
            std::array<double, Count> lv1, lv2;
            for (size_t k = 0; k < Count; ++k)
            {
                c[k] = sections[k]->coefficients;
                lv1[k] = sections[k]->s1;
                lv2[k] = sections[k]->s2;
            }

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = samples[i];
                for (size_t k = 0; k < Count; ++k)
                {
                    // process()'s operations, in their order.
                    const auto input = (double)x;
                    const auto output = input * c[k].b0 + lv1[k];
                    x = (float)output;

                    lv1[k] = input * c[k].b1 - output * c[k].a1 + lv2[k];
                    lv2[k] = input * c[k].b2 - output * c[k].a2;
                }
                samples[i] = x;
            }

            for (size_t k = 0; k < Count; ++k)
            {
                juce::dsp::util::snapToZero (lv1[k]);
                juce::dsp::util::snapToZero (lv2[k]);
                sections[k]->s1 = lv1[k];
                sections[k]->s2 = lv2[k];
            }
        }

        Coefficients coefficients;
        double s1 = 0.0, s2 = 0.0;
    };
} // namespace hv
