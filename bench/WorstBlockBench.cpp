// Block by block: a minute of a guitar take through the whole processor in 128-sample blocks at
// 48 kHz, each block timed, on one pinned core. Reports the mean, the 99.9th percentile and the
// largest block time, in microseconds and as a share of the block's real-time budget.
//
// The core is TONEDIAL_BENCH_CORE when set, otherwise the last core this process may run on.
// Run: build/bench/tonedial_bench --benchmark_filter=worstBlock --benchmark_repetitions=3
#include "GuitarTake.h"
#include "identifiers/Identifiers.h"
#include "processor/ToneDialProcessor.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr double takeSeconds = 60.0;

    const juce::AudioBuffer<float>& guitarTake()
    {
        static const auto take = bench_support::makeGuitarTake (sampleRate, takeSeconds, 2);
        return take;
    }

    /** Context switches of the calling thread so far, voluntary or not. */
    long contextSwitches() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw + usage.ru_nivcsw;
    }

    /** Pins the calling thread to one core for its lifetime and restores the previous mask after. */
    class ScopedCorePin
    {
    public:
        ScopedCorePin()
        {
            pinned = sched_getaffinity (0, sizeof (previous), &previous) == 0;
            if (!pinned)
                return;

            core = -1;
            if (const auto* requested = std::getenv ("TONEDIAL_BENCH_CORE"))
                core = std::atoi (requested);
            else
                for (int c = CPU_SETSIZE - 1; c >= 0 && core < 0; --c)
                    if (CPU_ISSET ((size_t)c, &previous))
                        core = c;

            pinned = false;
            if (core < 0 || core >= CPU_SETSIZE)
                return;

            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET ((size_t)core, &one);
            pinned = sched_setaffinity (0, sizeof (one), &one) == 0;
        }

        ~ScopedCorePin()
        {
            if (pinned)
                sched_setaffinity (0, sizeof (previous), &previous);
        }

        bool isPinned() const noexcept { return pinned; }
        int getCore() const noexcept { return core; }

    private:
        cpu_set_t previous {};
        int core = -1;
        bool pinned = false;
    };

    void worstBlock (benchmark::State& state)
    {
        const auto inputs = (int)state.range (0);
        const auto outputs = (int)state.range (1);
        const bool monoInput = state.range (2) != 0;

        const ScopedCorePin pin;
        if (!pin.isPinned())
        {
            state.SkipWithError ("could not pin the thread to one core");
            return;
        }

        const auto& take = guitarTake();
        const auto numBlocks = take.getNumSamples() / blockSize;
        std::vector<double> blockMicroseconds ((size_t)numBlocks);
        std::vector<bool> switched ((size_t)numBlocks);
        juce::AudioBuffer<float> buffer (juce::jmax (inputs, outputs), blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            // Made and prepared afresh, untimed: a host prepares off the audio thread too.
            ToneDialProcessor processor;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
            processor.setBusesLayout (layout);
            processor.guiState.setProperty (hv::ids::monoInputMode, monoInput, nullptr);
            processor.updateChannelConfig();
            processor.prepareToPlay (sampleRate, blockSize);

            // No warm-up: the first blocks after preparing reach a host's audio thread too, with
            // whatever cold caches they find.
            double total = 0.0;
            for (int block = 0; block < numBlocks; ++block)
            {
                for (int ch = 0; ch < inputs; ++ch)
                    buffer.copyFrom (
                        ch, 0, take, juce::jmin (ch, take.getNumChannels() - 1), block * blockSize, blockSize);

                const auto switchesBefore = contextSwitches();
                const auto start = std::chrono::steady_clock::now();
                processor.processBlock (buffer, midi);
                const auto end = std::chrono::steady_clock::now();
                switched[(size_t)block] = contextSwitches() != switchesBefore;

                const auto us = std::chrono::duration<double, std::micro> (end - start).count();
                blockMicroseconds[(size_t)block] = us;
                total += us;
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            state.SetIterationTime (total * 1.0e-6);
        }

        auto sorted = blockMicroseconds;
        std::sort (sorted.begin(), sorted.end());
        const auto budgetUs = 1.0e6 * blockSize / sampleRate;
        double sum = 0.0;
        for (auto us : sorted)
            sum += us;

        const auto mean = sum / (double)sorted.size();
        const auto p999 = sorted[std::min (sorted.size() - 1, (size_t)((double)sorted.size() * 0.999))];
        const auto max = sorted.back();
        const auto maxBlock =
            std::max_element (blockMicroseconds.begin(), blockMicroseconds.end()) - blockMicroseconds.begin();

        // On a shared machine another process can take the core in the middle of a block; the
        // largest block the thread kept the core for shows the chain's own worst case.
        double maxUndisturbed = 0.0;
        int disturbed = 0;
        for (size_t b = 0; b < blockMicroseconds.size(); ++b)
        {
            if (switched[b])
                ++disturbed;
            else
                maxUndisturbed = std::max (maxUndisturbed, blockMicroseconds[b]);
        }

        state.counters["mean_us"] = mean;
        state.counters["p99.9_us"] = p999;
        state.counters["max_us"] = max;
        state.counters["p99.9_pct"] = 100.0 * p999 / budgetUs;
        state.counters["max_pct"] = 100.0 * max / budgetUs;
        state.counters["load_pct"] = 100.0 * mean / budgetUs;
        state.counters["max_kept_core_us"] = maxUndisturbed;
        state.counters["switched_blocks"] = disturbed;
        // Where in the take the largest block fell.
        state.counters["max_at_s"] = (double)maxBlock * blockSize / sampleRate;
        state.SetLabel ("core " + std::to_string (pin.getCore()));
    }
} // namespace

// One iteration is the whole minute; repetitions give the spread.
BENCHMARK (worstBlock)
    ->ArgNames ({ "ins", "outs", "mono" })
    ->Args ({ 2, 2, 1 })
    ->Args ({ 2, 2, 0 })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
