// Cost of the amplifier models per 96 kHz sample, on every SIMD path the CPU runs.
// Run: build/bench/tonedial_bench --benchmark_filter=Neural --benchmark_repetitions=5
#include "neural/LstmModel.h"
#include "neural/ToneDialEngine.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
    using hv::neural::ActivationOrder;
    using hv::neural::LstmModel;
    using hv::neural::LstmWeightSet;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    // Sizes the buffers and also divides the per-sample figures, so both stay in step when it
    // changes. A shorter block spreads the fixed cost of a call over fewer samples.
    constexpr int blockSize = 480; // 5 ms at 96 kHz

    /** Weights of about the spread a trained amplifier model has. */
    LstmWeightSet makeWeights (int hiddenSize)
    {
        // The seed depends only on the size (1274 for 40), so every SIMD path of a size runs the
        // same weights and their times can be compared.
        std::mt19937 random (1234u + static_cast<unsigned> (hiddenSize));
        std::uniform_real_distribution<float> spread (-1.0f, 1.0f);
        const auto h = static_cast<std::size_t> (hiddenSize);

        LstmWeightSet set;
        set.hiddenSize = hiddenSize;
        // Four rows per hidden unit, with one input column. For 40 units that is 160 input
        // weights, 6400 recurrent weights, 160 biases and 40 dense weights.
        set.input.resize (4 * h);
        set.recurrent.resize (4 * h * h);
        set.bias.resize (4 * h);
        set.dense.resize (h);

        // These loops draw from one generator in turn, so reordering them changes the weights.
        for (auto& w : set.input)
            w = 2.0f * spread (random);
        for (auto& w : set.recurrent)
            w = 0.3f * spread (random);
        for (auto& w : set.bias)
            w = 0.5f * spread (random);
        for (auto& w : set.dense)
            w = 0.3f * spread (random);
        set.denseBias = 0.01f;
        return set;
    }

    std::vector<float> makeGuitarLikeInput()
    {
        // One 110 Hz cycle takes about 873 samples at 96 kHz, so a block holds roughly 0.55 of a
        // cycle, peaking at 0.5.
        std::vector<float> input (blockSize);
        for (int n = 0; n < blockSize; ++n)
            input[static_cast<std::size_t> (n)] =
                0.5f * std::sin (2.0f * 3.14159265f * 110.0f * static_cast<float> (n) / 96000.0f);
        return input;
    }

    void setPerSampleCounter (benchmark::State& state)
    {
        // Must follow the timing loop: before it, iterations() is still zero.
        state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * blockSize);
        // The rate flag multiplies 480 by the iterations and divides by the time; kInvert turns
        // samples per second into seconds per sample. 1000 iterations in 0.48 s give 1 µs.
        state.counters["per_sample"] =
            benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // Size and activation order are fixed at compile time, while the path is chosen at run time,
    // so one instantiation serves all three paths.
    template <int H, ActivationOrder order>
    void runModelStep (benchmark::State& state, SimdPath path)
    {
        if (!SimdSupport::isSupported (path))
        {
            // SkipWithError only marks the run as failed; the return is what keeps the model from
            // being run on this path.
            state.SkipWithError ("this CPU lacks the path");
            return;
        }

        LstmModel<H, order> model;
        model.setWeights (makeWeights (H));
        model.setSimdPath (path);

        const auto input = makeGuitarLikeInput();
        const std::vector<float> drive (blockSize, 0.3f);
        std::vector<float> block (blockSize);

        for (auto _ : state)
        {
            // process gets the block itself to work on, so it is refilled to give each iteration
            // the same input. The sizes match, so the copy allocates nothing, but it is part of
            // the measured time.
            block = input;
            model.process (block.data(), drive.data(), blockSize);
            // Together these two calls make the compiler treat the block as read, so it cannot
            // drop the work.
            benchmark::DoNotOptimize (block.data());
            benchmark::ClobberMemory();
        }

        setPerSampleCounter (state);
    }

    void BM_NeuralFullModelStep (benchmark::State& state, SimdPath path)
    {
        runModelStep<40, ActivationOrder::full> (state, path);
    }

    void BM_NeuralLighterModelStep (benchmark::State& state, SimdPath path)
    {
        runModelStep<32, ActivationOrder::lighter> (state, path);
    }

    /** The same weights as a model document, so the engine loads them the way it loads its own. */
    std::string makeDocument (const LstmWeightSet& set)
    {
        const auto h = static_cast<std::size_t> (set.hiddenSize);
        nlohmann::json inputWeights = nlohmann::json::array(), recurrentWeights = nlohmann::json::array();

        for (std::size_t row = 0; row < 4 * h; ++row)
        {
            // The inner braces make a one-element array, giving a matrix of 4h rows by one column.
            inputWeights.push_back ({ set.input[row] });
            // The flat recurrent weights are stored row by row: with 40 units, row 1 takes
            // elements 40 to 79.
            recurrentWeights.push_back (
                std::vector<float> (set.recurrent.begin() + static_cast<std::ptrdiff_t> (row * h),
                                    set.recurrent.begin() + static_cast<std::ptrdiff_t> (row * h + h)));
        }

        nlohmann::json document;
        auto& stateDict = document["state_dict"];
        stateDict["rec.weight_ih_l0"] = inputWeights;
        stateDict["rec.weight_hh_l0"] = recurrentWeights;
        stateDict["rec.bias_ih_l0"] = set.bias;
        // PyTorch's LSTM layout has two bias vectors that are added together, so zeros here leave
        // the sum equal to the set's bias.
        stateDict["rec.bias_hh_l0"] = std::vector<float> (4 * h, 0.0f);
        // The braces add an outer array, making the dense weights a matrix of one row.
        stateDict["lin.weight"] = { set.dense };
        stateDict["lin.bias"] = { set.denseBias };
        return document.dump();
    }

    /** A whole engine block as the amplifier runs it: drive ramp, model and dispatch. */
    void BM_NeuralEngineProcess (benchmark::State& state, bool lighter)
    {
        ToneDialEngine<40, 32, 1> engine;
        // Both models are loaded in either case, so the two engine benchmarks differ only in the
        // flag given to setUsePerfModel.
        engine.loadFullModelDocument ("bench full", makeDocument (makeWeights (40)));
        engine.loadLighterModelDocument ("bench lighter", makeDocument (makeWeights (32)));
        engine.setKnob (true, 0.67f);
        engine.prepare (blockSize, 96000.0);
        engine.setUsePerfModel (lighter);

        const auto input = makeGuitarLikeInput();
        std::vector<float> block (blockSize);
        // Points into the block's storage, which stays put because the loop's copy never changes
        // its size.
        float* channels[] = { block.data() };
        bool knobUp = false;

        for (auto _ : state)
        {
            // Keep the drive ramping, the costlier case.
            engine.setKnob (false, (knobUp = !knobUp) ? 0.7f : 0.6f);
            block = input;
            engine.process (juce::dsp::AudioBlock<float> (channels, 1, blockSize));
            benchmark::DoNotOptimize (block.data());
            benchmark::ClobberMemory();
        }

        setPerSampleCounter (state);
    }

    BENCHMARK_CAPTURE (BM_NeuralFullModelStep, SSE, SimdPath::sse);
    BENCHMARK_CAPTURE (BM_NeuralFullModelStep, AVX2, SimdPath::avx2);
    BENCHMARK_CAPTURE (BM_NeuralFullModelStep, AVX512, SimdPath::avx512);
    BENCHMARK_CAPTURE (BM_NeuralLighterModelStep, SSE, SimdPath::sse);
    BENCHMARK_CAPTURE (BM_NeuralLighterModelStep, AVX2, SimdPath::avx2);
    BENCHMARK_CAPTURE (BM_NeuralLighterModelStep, AVX512, SimdPath::avx512);
    // Unlike the model steps, the engine runs set no SIMD path and so need no support check.
    BENCHMARK_CAPTURE (BM_NeuralEngineProcess, Full, false);
    BENCHMARK_CAPTURE (BM_NeuralEngineProcess, Lighter, true);
} // namespace
