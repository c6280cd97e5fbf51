// The metronome engine's cost per second of 48 kHz stereo in 128-sample blocks, rendered the way the
// standalone processor renders it (a cleared buffer per block, then the clicks and the gain).
#include "practice/MetronomeEngine.h"

#include <benchmark/benchmark.h>

namespace
{
    void metronomeSecond (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 128;
        constexpr int blocksPerSecond = (int)rate / blockSize;

        MetronomeEngine engine;
        engine.setSampleRate (rate, blockSize);
        engine.setBpm ((int)state.range (0));
        while (engine.getNoteValue() != (int)state.range (1))
            engine.cycleNoteValue();
        engine.setGainDecibels (-6.0f);
        engine.start();

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                buffer.clear();
                engine.process (buffer);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
            benchmark::ClobberMemory();
        }

        // One iteration is one second of audio: seconds of audio rendered per second of CPU. The share
        // of one core is its inverse (a factor of 10000 is 0.01 %).
        state.counters["realtime_factor"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
    }
} // namespace

BENCHMARK (metronomeSecond)
    ->ArgNames ({ "bpm", "noteValue" })
    ->Args ({ 300, 2 }) // sixteenths: 80 ticks a second
    ->Args ({ 120, 0 })
    ->Unit (benchmark::kMicrosecond);
