#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace hv
{
    /** NumStages second-order sections in series, run together sample by sample.

        Each section computes exactly what juce::dsp::IIR::Filter<float> computes for a second-order
        set of coefficients (transposed direct form II, states snapped to zero at the end of each
        block), so a cascade gives the same samples as those filters applied one after another over
        the block. Running the sections side by side lets their recurrences overlap instead of
        waiting for each other.
    */
    template <int NumStages>
    class BiquadCascade
    {
    public:
        /** Takes NumStages second-order coefficient sets and clears the states. Anything else is
            refused: the cascade then passes the signal through untouched. Not for the audio thread. */
        bool setCoefficients (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& sections)
        {
            ready = false;
            if (sections.size() != NumStages)
                return false;

            for (int k = 0; k < NumStages; ++k)
            {
                const auto* c = sections[k].get();
                if (c == nullptr || c->getFilterOrder() != 2)
                    return false;

                const auto* raw = c->getRawCoefficients();
                stages[(size_t)k] = { raw[0], raw[1], raw[2], raw[3], raw[4], 0.0f, 0.0f };
            }

            ready = true;
            return true;
        }

        void reset() noexcept
        {
            for (auto& s : stages)
                s.lv1 = s.lv2 = 0.0f;
        }

        bool isReady() const noexcept { return ready; }

        /** Audio thread: filters the samples in place. */
        void process (float* samples, int numSamples) noexcept
        {
            if (!ready || numSamples <= 0)
                return;

            // Local copies keep the states in registers through the loop.
            auto s = stages;

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = samples[i];
                for (auto& stage : s)
                {
                    // The operations, in their order, of IIR::Filter's second-order case.
                    const auto output = (x * stage.b0) + stage.lv1;
                    stage.lv1 = (x * stage.b1) - (output * stage.a1) + stage.lv2;
                    stage.lv2 = (x * stage.b2) - (output * stage.a2);
                    x = output;
                }
                samples[i] = x;
            }

            for (auto& stage : s)
            {
                juce::dsp::util::snapToZero (stage.lv1);
                juce::dsp::util::snapToZero (stage.lv2);
            }

            stages = s;
        }

    private:
        struct Stage
        {
            float b0, b1, b2, a1, a2;
            float lv1, lv2;
        };

        std::array<Stage, (size_t)NumStages> stages {};
        bool ready = false;
    };
} // namespace hv
