/*
 * Wraps the graph document in a plugin editor, marks its panel as hosted there and keeps it
 * filling the editor.
 */
#include "GraphEditor.h"

#include "GraphEditorPanel.h"

namespace Quillfern
{
    GraphEditor::GraphEditor (juce::AudioProcessor& p, ProcessorGraph& graph)
        : AudioProcessorEditor (p)
        , processor (p)
        , documentComponent (graph)
    {
        documentComponent.getPanel().inGraphEditor = true;
        addAndMakeVisible (documentComponent);
        // Comes last because it triggers resized, which lays out the document.
        setSize (600, 400);
    }

    void GraphEditor::resized()
    {
        documentComponent.setBounds (getLocalBounds());
    }
} // namespace Quillfern
