// Cost of one tuner analysis (a 2048-sample frame): the editor runs it on the message thread, up to
// about 23 times a second at 96 kHz.
#include "practice/PitchDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    void pitchDetectorFrame (benchmark::State& state)
    {
        PitchDetector detector;
        detector.sampleRate = 24000.0f;

        // A low E with two overtones, as the capture hands it over from a 48 kHz host.
        std::vector<float> frame ((size_t)detector.windowSize);
        for (size_t k = 0; k < frame.size(); ++k)
        {
            const auto t = (double)(2 * k) / 48000.0;
            const auto w = juce::MathConstants<double>::twoPi * 82.41 * t;
            frame[k] = (float)(0.3 * std::sin (w) + 0.2 * std::sin (2.0 * w) + 0.1 * std::sin (3.0 * w));
        }

        for (auto _ : state)
            benchmark::DoNotOptimize (detector.getPitch (frame.data()));

        state.SetItemsProcessed (state.iterations());
    }
} // namespace

BENCHMARK (pitchDetectorFrame)->Unit (benchmark::kMicrosecond);
