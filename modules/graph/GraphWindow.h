#pragma once

#include "GraphDocumentComponent.h"

#include <functional>

namespace Quillfern
{
    /** A desktop window titled "Graph" showing a graph's document. Its close button only calls
        onCloseButton, which the window's creator sets (empty: the button does nothing). */
    class GraphWindow : public juce::DocumentWindow
    {
    public:
        explicit GraphWindow (ProcessorGraph& graph);
        ~GraphWindow() override;

        GraphDocumentComponent& getDocument() noexcept { return documentComponent; }

        std::function<void()> onCloseButton;

        void closeButtonPressed() override;

    private:
        GraphDocumentComponent documentComponent;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphWindow)
    };
} // namespace Quillfern
