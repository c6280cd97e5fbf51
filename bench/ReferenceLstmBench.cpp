// A yardstick for the amplifier models' cost: a plain, well-vectorised LSTM step of the same size
// (gates as one matrix-vector product over eight-wide batches, the library's own exp and tanh), so
// that the product's figures can be read as ratios on whatever machine runs them.
#include <benchmark/benchmark.h>
#include <xsimd/xsimd.hpp>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    using Batch = xsimd::batch<float, xsimd::avx2>;
    constexpr int width = (int)Batch::size;
    constexpr int blockSize = 480;

    template <int H>
    struct PlainLstm
    {
        static_assert (H % width == 0);
        static constexpr int gates = 4 * H;

        // Recurrent weights stored by column: column k holds every gate row's weight for h[k].
        alignas (32) std::array<float, (size_t)(gates* H)> recurrent {};
        alignas (32) std::array<float, (size_t)gates> input {};
        alignas (32) std::array<float, (size_t)gates> bias {};
        alignas (32) std::array<float, (size_t)H> dense {};
        alignas (32) std::array<float, (size_t)H> hidden {};
        alignas (32) std::array<float, (size_t)H> cell {};
        alignas (32) std::array<float, (size_t)gates> z {};
        float denseBias = 0.0f;

        PlainLstm()
        {
            std::mt19937 random (99u + H);
            std::uniform_real_distribution<float> spread (-1.0f, 1.0f);
            for (auto& w : recurrent)
                w = 0.3f * spread (random);
            for (auto& w : input)
                w = 2.0f * spread (random);
            for (auto& w : bias)
                w = 0.5f * spread (random);
            for (auto& w : dense)
                w = 0.3f * spread (random);
        }

        static Batch sigmoid (Batch x) { return Batch (1.0f) / (Batch (1.0f) + xsimd::exp (-x)); }

        float step (float x) noexcept
        {
            const Batch xb (x);
            for (int i = 0; i < gates; i += width)
                xsimd::fma (Batch::load_aligned (&input[(size_t)i]), xb, Batch::load_aligned (&bias[(size_t)i]))
                    .store_aligned (&z[(size_t)i]);

            for (int k = 0; k < H; ++k)
            {
                const Batch hk (hidden[(size_t)k]);
                const float* column = &recurrent[(size_t)(k * gates)];
                for (int i = 0; i < gates; i += width)
                    xsimd::fma (Batch::load_aligned (column + i), hk, Batch::load_aligned (&z[(size_t)i]))
                        .store_aligned (&z[(size_t)i]);
            }

            Batch out (0.0f);
            for (int j = 0; j < H; j += width)
            {
                const auto ig = sigmoid (Batch::load_aligned (&z[(size_t)j]));
                const auto fg = sigmoid (Batch::load_aligned (&z[(size_t)(H + j)]));
                const auto gg = xsimd::tanh (Batch::load_aligned (&z[(size_t)(2 * H + j)]));
                const auto og = sigmoid (Batch::load_aligned (&z[(size_t)(3 * H + j)]));
                const auto c = xsimd::fma (fg, Batch::load_aligned (&cell[(size_t)j]), ig * gg);
                c.store_aligned (&cell[(size_t)j]);
                const auto h = og * xsimd::tanh (c);
                h.store_aligned (&hidden[(size_t)j]);
                out = xsimd::fma (h, Batch::load_aligned (&dense[(size_t)j]), out);
            }
            return xsimd::hadd (out) + denseBias;
        }
    };

    template <int H>
    void BM_ReferenceLstmStep (benchmark::State& state)
    {
        if (!xsimd::available_architectures().avx2)
        {
            state.SkipWithError ("this CPU lacks AVX2");
            return;
        }

        PlainLstm<H> model;
        std::vector<float> input (blockSize), block (blockSize);
        for (int n = 0; n < blockSize; ++n)
            input[(size_t)n] = 0.5f * 0.3f * std::sin (2.0f * 3.14159265f * 110.0f * (float)n / 96000.0f);

        for (auto _ : state)
        {
            for (int n = 0; n < blockSize; ++n)
                block[(size_t)n] = model.step (input[(size_t)n]);
            benchmark::DoNotOptimize (block.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed ((int64_t)state.iterations() * blockSize);
        state.counters["per_sample"] =
            benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    BENCHMARK_TEMPLATE (BM_ReferenceLstmStep, 40)->Name ("BM_ReferenceLstmStep/H40");
    BENCHMARK_TEMPLATE (BM_ReferenceLstmStep, 32)->Name ("BM_ReferenceLstmStep/H32");
} // namespace
