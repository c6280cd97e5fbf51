#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

namespace Quillfern
{
    class GraphEditorPanel;
    class ProcessorGraph;

    /** The graph editor panel of one graph with a bar below it that names whatever is under the mouse. */
    class GraphDocumentComponent : public juce::Component
    {
    public:
        /** The graph is not owned and must outlive the document. */
        explicit GraphDocumentComponent (ProcessorGraph& graph);
        ~GraphDocumentComponent() override;

        /** Shows the tooltip of the component under the mouse, polled ten times a second. */
        class TooltipBar : public juce::Component, private juce::Timer
        {
        public:
            TooltipBar();

            /** What the bar shows for a component under the mouse: its tooltip, or nothing while its
                button is down, while a modal component blocks it, or when it has no tooltip. */
            static juce::String tipFor (juce::TooltipClient* client, bool mouseButtonDown, bool blockedByModal);

            const juce::String& getTipText() const noexcept { return tipText; }

            void paint (juce::Graphics&) override;

        private:
            void timerCallback() override;

            juce::String tipText;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipBar)
        };

        /** Splits an area into the panel's part and the bar's bottom 20 pixels (all of a lower area). */
        static std::pair<juce::Rectangle<int>, juce::Rectangle<int>> splitArea (juce::Rectangle<int> area);

        static constexpr int tooltipBarHeight = 20;

        GraphEditorPanel& getPanel() noexcept { return *graphPanel; }
        TooltipBar& getTooltipBar() noexcept { return *tooltipBar; }

        void resized() override;

    private:
        // Destroyed in reverse: the bar (and its timer) goes before the panel.
        std::unique_ptr<GraphEditorPanel> graphPanel;
        ProcessorGraph& graph;
        std::unique_ptr<TooltipBar> tooltipBar;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphDocumentComponent)
    };
} // namespace Quillfern
