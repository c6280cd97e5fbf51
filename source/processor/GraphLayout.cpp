#include "GraphLayout.h"

#include "identifiers/Identifiers.h"

void arrangeNodePositions (juce::AudioProcessorGraph& graph)
{
    const auto connections = graph.getConnections();

    const auto isDestination = [&connections] (juce::AudioProcessorGraph::NodeID id)
    {
        for (auto& c : connections)
            if (c.destination.nodeID == id)
                return true;
        return false;
    };

    juce::AudioProcessorGraph::Node* start = nullptr;
    for (auto* node : graph.getNodes())
        if (!isDestination (node->nodeID))
        {
            start = node;
            break;
        }

    if (start == nullptr)
        return;

    juce::Array<juce::AudioProcessorGraph::Node*> chain { start };
    auto* current = start;

    for (;;)
    {
        juce::AudioProcessorGraph::Node* next = nullptr;
        for (auto& c : connections)
            if (c.source.nodeID == current->nodeID)
            {
                next = graph.getNodeForId (c.destination.nodeID);
                break;
            }

        // The wiring never forms a loop; the guard only keeps a hand-made one from spinning.
        if (next == nullptr || chain.contains (next))
            break;

        chain.add (next);
        current = next;
    }

    const auto step = 0.9 / chain.size();
    auto y = 0.1;
    for (auto* node : chain)
    {
        node->properties.set (hv::ids::x, 0.5);
        node->properties.set (hv::ids::y, y);
        y += step;
    }
}
