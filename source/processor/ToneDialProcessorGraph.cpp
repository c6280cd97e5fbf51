// ToneDialProcessor: after the main chain (input, equaliser, amplifier, cabinet, neural cabinet) the
// signal splits into three branches that meet at the output: the dry branch through the gainer,
// the chorus-doubler and the ping-pong delay. The panner only joins in mono-to-stereo use.

#include "GraphLayout.h"
#include "ToneDialProcessor.h"
#include "identifiers/Identifiers.h"

namespace
{
    using Connection = juce::AudioProcessorGraph::Connection;
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;

    // Shortens the wiring table below: each end of a connection is a node ID with a channel index
    // counted from zero.
    Connection connection (const NodePtr& source, int sourceChannel, const NodePtr& destination, int destinationChannel)
    {
        return { { source->nodeID, sourceChannel }, { destination->nodeID, destinationChannel } };
    }
} // namespace

// A refused connection is logged and then passed over, so one bad wire does not keep the rest from
// being tried. The two nodes are passed along with the connection because it holds only IDs, and
// the log needs names.
void ToneDialProcessor::addConnectionLogged (const Connection& c, NodePtr source, NodePtr destination)
{
    if (graph->audioGraph.addConnection (c, juce::AudioProcessorGraph::UpdateKind::async))
        return;

    logWiringLine ("Adding connection in ToneDialProcessor::updateNodeChannelsAndConnections: failure", true);
    logWiringLine ("Connection source: " + source->getProcessor()->getName()
                       + ", destination: " + destination->getProcessor()->getName()
                       + ", source channel: " + juce::String (c.source.channelIndex)
                       + ", destination channel: " + juce::String (c.destination.channelIndex),
                   true);
}

void ToneDialProcessor::updateNodeChannelsAndConnections()
{
    // The base pass comes first, so the widths and wires set below are laid over its result.
    ToneDialProcessorBase::updateNodeChannelsAndConnections();

    const auto config = getChannelConfig();
    const auto d = getChainInputChannels();
    const auto outputs = getPublishedOutputChannels();

    // On this early return the base pass has already run, but none of the widths, wires or
    // positions below have been touched.
    if (eqNode == nullptr || doublerNode == nullptr || pannerNode == nullptr || delayNode == nullptr
        || gainerNode == nullptr || inputNode == nullptr || outputNode == nullptr || zelta1Node == nullptr)
    {
        logWiringLine ("ToneDialProcessor::updateNodeChannelsAndConnections: One of the nodes is nullptr");
        return;
    }

    // Channel counts are set before any wire is added, since the graph refuses a connection to a
    // channel the processor does not have. The equaliser gives two channels only in stereo;
    // mono-to-stereo is still single-channel here.
    setNodeChannels (eqNode, d, config == stereo ? 2 : 1);
    insertAfter (eqNode, inputNode);
    setNodeChannels (doublerNode, 1, outputs);
    // Outside mono the delay takes three inputs: 0 and 1 are the left and right feeds, and 2 is a
    // single feed that carries either the unpanned signal or both stereo channels together.
    setNodeChannels (delayNode, config == mono ? 1 : 3, outputs);
    setNodeChannels (pannerNode, 1, 2);
    setNodeChannels (gainerNode, outputs, outputs);

    // Old wires leaving this node must go first, or they would sum with the branches added below.
    disconnectOutputsOf (zelta1Node);

    const auto& z = zelta1Node;
    const auto& p = pannerNode;
    const auto& dl = delayNode;
    const auto& b = doublerNode;
    const auto& g = gainerNode;
    const auto& out = outputNode;

    const auto add =
        [this] (const NodePtr& source, int sourceChannel, const NodePtr& destination, int destinationChannel)
    { addConnectionLogged (connection (source, sourceChannel, destination, destinationChannel), source, destination); };

    if (config == monoToStereo)
    {
        // The panner's pair feeds the gainer and the delay's first two inputs, while the delay's
        // third input and the doubler tap the signal ahead of it, so panning does not change what
        // those two receive.
        add (z, 0, p, 0);
        add (p, 0, dl, 0);
        add (p, 1, dl, 1);
        add (z, 0, dl, 2);
        add (z, 0, b, 0);
        add (p, 0, g, 0);
        add (p, 1, g, 1);
        add (g, 0, out, 0);
        add (g, 1, out, 1);
        connectNodes (b, out, true);
        add (dl, 0, out, 0);
        add (dl, 1, out, 1);
    }
    else if (config == stereo)
    {
        add (z, 0, g, 0);
        add (z, 0, dl, 0);
        add (z, 1, g, 1);
        add (z, 1, dl, 1);
        // Two wires into one input are added together by the graph: 0.5 on the left and 0.5 on the
        // right arrive as 1.0. The doubler's single input is fed the same way.
        add (z, 0, dl, 2);
        add (z, 1, dl, 2);
        add (z, 0, b, 0);
        add (z, 1, b, 0);
        add (b, 0, out, 0);
        add (dl, 0, out, 0);
        add (g, 0, out, 0);
        add (g, 1, out, 1);
        add (b, 1, out, 1);
        add (dl, 1, out, 1);
    }
    else
    {
        add (z, 0, g, 0);
        add (z, 0, dl, 0);
        add (z, 0, b, 0);
        add (b, 0, out, 0);
        add (dl, 0, out, 0);
        add (g, 0, out, 0);
    }

    arrangeNodePositions (graph->audioGraph);

    // These come after arrangeNodePositions so that they replace whatever it gave. Doubler, gainer
    // and delay share the height 0.83, which puts the parallel branches in one row above the
    // output at 0.95.
    pannerNode->properties.set (hv::ids::y, 0.68);
    doublerNode->properties.set (hv::ids::x, 0.3);
    doublerNode->properties.set (hv::ids::y, 0.83);
    delayNode->properties.set (hv::ids::x, 0.7);
    delayNode->properties.set (hv::ids::y, 0.83);
    gainerNode->properties.set (hv::ids::y, 0.83);
    outputNode->properties.set (hv::ids::y, 0.95);
    // Outside mono-to-stereo the panner has no wires from this method, so it is moved to the side.
    if (config != monoToStereo)
        pannerNode->properties.set (hv::ids::x, 0.1);
}
