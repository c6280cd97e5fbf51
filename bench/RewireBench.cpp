// An input-mode change re-wires the module graph between two blocks. Each iteration switches the
// mode once, as the editor's switch does. A second thread stands in for the audio thread: every
// 100 us it takes the callback lock, and the longest it had to wait is the time the re-wiring holds
// blocks off. The iterations are spaced by a pause that is not timed, so one wait meets one
// re-wiring.
#include "identifiers/Identifiers.h"
#include "processor/ToneDialProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
    void switchInputMode (benchmark::State& state)
    {
        ToneDialProcessor processor;
        processor.prepareToPlay (48000.0, 128);

        std::atomic<bool> running { true };
        std::atomic<double> longestWaitMs { 0.0 };
        std::thread audio (
            [&]
            {
                while (running)
                {
                    const auto start = juce::Time::getMillisecondCounterHiRes();
                    {
                        const juce::ScopedLock lock (processor.getCallbackLock());
                    }
                    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
                    if (waited > longestWaitMs.load())
                        longestWaitMs = waited;
                    std::this_thread::sleep_for (std::chrono::microseconds (100));
                }
            });

        bool mono = true;
        for (auto _ : state)
        {
            mono = !mono;
            processor.guiState.setProperty (hv::ids::monoInputMode, mono, nullptr);
            processor.updateChannelConfig();

            state.PauseTiming();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            state.ResumeTiming();
        }

        running = false;
        audio.join();
        state.counters["longestBlockWaitMs"] = longestWaitMs.load();
    }
} // namespace

BENCHMARK (switchInputMode)->Unit (benchmark::kMicrosecond)->Iterations (500);
