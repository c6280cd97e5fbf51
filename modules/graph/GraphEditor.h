#pragma once

#include "GraphDocumentComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Quillfern
{
    /** An editor that shows a processor's module graph; the only host where the panel offers its
        module menu. */
    class GraphEditor : public juce::AudioProcessorEditor
    {
    public:
        GraphEditor (juce::AudioProcessor& processor, ProcessorGraph& graph);
        ~GraphEditor() override = default;

        GraphDocumentComponent& getDocument() noexcept { return documentComponent; }

        void resized() override;

    private:
        juce::AudioProcessor& processor;
        GraphDocumentComponent documentComponent;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditor)
    };
} // namespace Quillfern
