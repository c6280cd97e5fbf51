/*
 * Builds the graph panel and the tooltip bar, gives the panel its way of making module windows,
 * and lays both out inside the display's insets.
 */
#include "GraphDocumentComponent.h"

#include "GraphEditorPanel.h"
#include "ModuleWindow.h"
#include "ProcessorGraph.h"

namespace Quillfern
{
    GraphDocumentComponent::GraphDocumentComponent (ProcessorGraph& g)
        : graph (g)
    {
        graphPanel = std::make_unique<GraphEditorPanel> (graph);
        // The raw panel pointer is enough here: the panel stores this factory and owns the windows
        // made by it, so neither outlives the panel. A window asks to be closed through
        // closeModuleWindow.
        graphPanel->windowFactory = [panel = graphPanel.get()] (ProcessorGraph::Node::Ptr node,
                                                                int windowType) -> std::unique_ptr<juce::Component>
        {
            return std::make_unique<ModuleWindow> (std::move (node),
                                                   static_cast<ModuleWindow::Type> (windowType),
                                                   [panel] (ModuleWindow* window)
                                                   { panel->closeModuleWindow (window); });
        };
        addAndMakeVisible (*graphPanel);

        tooltipBar = std::make_unique<TooltipBar>();
        addAndMakeVisible (*tooltipBar);

        graphPanel->syncWithGraph();
    }

    GraphDocumentComponent::~GraphDocumentComponent()
    {
        tooltipBar = nullptr;
        graphPanel = nullptr;
    }

    void GraphDocumentComponent::resized()
    {
        auto area = getLocalBounds();

        // With no display found for the screen bounds, the full local bounds are used.
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            area = display->safeAreaInsets.subtractedFrom (area);

        const auto [panelArea, barArea] = splitArea (area);
        tooltipBar->setBounds (barArea);
        graphPanel->setBounds (panelArea);
    }
} // namespace Quillfern
