// One resize of the product's own editor (layout plus the rescaling pass on the message thread, with
// the advanced panel's pictures), by editor width, on a scale-one display large enough for every width.
#include "editor/ToneDialEditor.h"
#include "platform/HostEnvironment.h"
#include "processor/ToneDialProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    void productEditorResize (benchmark::State& state)
    {
        auto environment = hv::HostEnvironment::current();
        environment.displayFor = [] (juce::Rectangle<int>) {
            return std::optional<hv::DisplayInfo> (hv::DisplayInfo { { 0, 0, 12000, 9000 }, 1.0 });
        };
        hv::HostEnvironment::overrideForTests (environment);

        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
            ToneDialProcessor processor;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            ToneDialEditor editor (processor);

            const auto width = (int)state.range (0);
            auto step = 0;
            for (auto _ : state)
            {
                // Alternate by one pixel so every iteration is a real resize.
                const auto w = width - (step++ & 1);
                editor.setSize (w, (int)(0.713f * (float)w));
            }
        }

        hv::HostEnvironment::resetForTests();
    }
} // namespace

BENCHMARK (productEditorResize)->Arg (900)->Arg (2000)->Arg (5000)->Unit (benchmark::kMillisecond)->UseRealTime();
