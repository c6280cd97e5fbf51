#pragma once

#include "LstmKernels.h"
#include "LstmWeightSet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace hv::neural
{
    /** A one-layer LSTM with one input and H hidden units followed by a dense layer to one output,
        run one sample per step: u = x d, then the gates i, f, o = sigmoid (W u + U h + b) and
        g = tanh (...) from the previous h, c = f c + i g, h = o tanh (c), y = b' + w.h.

        Sizes are fixed at compile time, so weights and state are plain arrays; process() runs a
        whole block in one kernel call on the SIMD path chosen at construction (the best the CPU
        has) or by setSimdPath(). Until weights are set the model outputs silence.
    */
    template <int H, ActivationOrder order>
    class LstmModel
    {
    public:
        static constexpr int hiddenSize = H;

        /** The best path with kernels for this model. */
        static constexpr SimdPath highestPath = SimdPath::avx512;

        LstmModel() noexcept { setSimdPath (SimdSupport::getBestPath (highestPath)); }

        //==============================================================================
        /** Packs a complete weight set for this size; returns false, keeping the weights it had,
            when the set is for another size or incomplete. Not for the audio thread. */
        bool setWeights (const LstmWeightSet& set) noexcept
        {
            constexpr auto h = static_cast<std::size_t> (H);

            if (set.hiddenSize != H || set.input.size() != 4 * h || set.recurrent.size() != 4 * h * h
                || set.bias.size() != 4 * h || set.dense.size() != h)
                return false;

            constexpr int width = LstmWeights<H>::unitsPerGroup;
            constexpr int wideWidth = LstmWeights<H>::unitsPerWideGroup;

            for (int gate = 0; gate < 4; ++gate)
            {
                // The sigmoid gates' rows carry the -log2(e) of sigmoid's exponent.
                const float scale = gate == 2 ? 1.0f : Activations::minusLog2e;

                for (int unit = 0; unit < H; ++unit)
                {
                    const auto row = static_cast<std::size_t> (gate * H + unit);
                    const int group = unit / width;
                    const int lane = unit % width;

                    weights.input[group][gate][lane] = scale * set.input[row];
                    weights.bias[group][gate][lane] = scale * set.bias[row];

                    for (int k = 0; k < H; ++k)
                        weights.recurrent[group][k][gate][lane] =
                            scale * set.recurrent[row * h + static_cast<std::size_t> (k)];

                    // The sixteen-wide copy holds whole groups of sixteen only.
                    const int wideGroup = unit / wideWidth;
                    const int wideLane = unit % wideWidth;

                    if (wideGroup < LstmWeights<H>::numWideGroups)
                    {
                        weights.wideInput[wideGroup][gate][wideLane] = scale * set.input[row];
                        weights.wideBias[wideGroup][gate][wideLane] = scale * set.bias[row];

                        for (int k = 0; k < H; ++k)
                            weights.wideRecurrent[wideGroup][k][gate][wideLane] =
                                scale * set.recurrent[row * h + static_cast<std::size_t> (k)];
                    }
                }
            }

            std::copy (set.dense.begin(), set.dense.end(), weights.dense);
            weights.denseBias = set.denseBias;
            loaded = true;
            return true;
        }

        bool hasWeights() const noexcept { return loaded; }

        /** Zeroes h and c: the state the model starts from. */
        void reset() noexcept { state = LstmState<H> {}; }

        //==============================================================================
        /** Chooses the kernels; a path this CPU lacks falls back to the best one it has. */
        void setSimdPath (SimdPath requested) noexcept
        {
            path = SimdSupport::resolve (requested, highestPath);
            kernel = LstmKernels::get<H, order> (path);
        }

        SimdPath getSimdPath() const noexcept { return path; }

        //==============================================================================
        /** Audio thread: replaces each sample by the model's output for sample x drive. */
        void process (float* samples, const float* drive, int numSamples) noexcept
        {
            if (numSamples <= 0)
                return;

            if (!loaded)
            {
                std::memset (samples, 0, sizeof (float) * static_cast<std::size_t> (numSamples));
                return;
            }

            kernel (weights, state, samples, drive, numSamples);
        }

        const LstmState<H>& getState() const noexcept { return state; }

    private:
        LstmWeights<H> weights {};
        LstmState<H> state {};
        SimdPath path = SimdPath::sse;
        LstmKernel<H> kernel = nullptr;
        bool loaded = false;
    };
} // namespace hv::neural
