// One resize of an editor (layout plus the rescaling pass on the message thread), by editor width, on a
// scale-one display large enough for every width: the product line's base editor, and the product's own
// editor with the advanced panel's pictures.
#include "editor/ToneDialEditor.h"
#include "editor/ToneDialEditorBase.h"
#include "kit/FadeableBypassButton.h"
#include "platform/HostEnvironment.h"
#include "processor/ToneDialProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    template <typename MakeEditor>
    void resizeEditor (benchmark::State& state, MakeEditor&& makeEditor)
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
            auto editor = makeEditor (processor);

            const auto width = (int)state.range (0);
            auto step = 0;
            for (auto _ : state)
            {
                // Alternate by one pixel so every iteration is a real resize.
                const auto w = width - (step++ & 1);
                editor->setSize (w, (int)(0.713f * (float)w));
            }
        }

        hv::HostEnvironment::resetForTests();
    }

    void editorResize (benchmark::State& state)
    {
        resizeEditor (state,
                      [] (ToneDialProcessor& processor)
                      {
                          return std::make_unique<ToneDialEditorBaseType> (
                              processor,
                              ToneDialEditor::productConfig(),
                              std::make_unique<hv::FadeableBypassButton<hv::TonedialColors>>(),
                              std::make_unique<hv::BypassLed>());
                      });
    }

    void productEditorResize (benchmark::State& state)
    {
        resizeEditor (state,
                      [] (ToneDialProcessor& processor) { return std::make_unique<ToneDialEditor> (processor); });
    }
} // namespace

BENCHMARK (editorResize)->Arg (900)->Arg (2000)->Arg (5000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (productEditorResize)->Arg (900)->Arg (2000)->Arg (5000)->Unit (benchmark::kMillisecond)->UseRealTime();
