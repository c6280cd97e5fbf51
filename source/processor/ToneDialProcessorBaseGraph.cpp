// ToneDialProcessorBase: the module table, the graph's first five nodes and their wiring.

#include "GraphLayout.h"
#include "ToneDialProcessorBase.h"
#include "identifiers/Identifiers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "modules/zelta/Zelta1Processor.h"

#include <iostream>

namespace
{
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;
    using Connection = juce::AudioProcessorGraph::Connection;
    using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    // The graph's own rendering is not used (GraphRenderer renders it), so edits never ask it to
    // rebuild at once.
    constexpr auto noRebuild = juce::AudioProcessorGraph::UpdateKind::async;
} // namespace

ModuleConstructorMap ToneDialProcessorBase::getModuleConstructors()
{
    return makeBaseModuleConstructors();
}

// Each entry is a factory rather than a module: nothing is built while the table is filled, and
// every call of an entry makes a new processor owned by the caller.
ModuleConstructorMap ToneDialProcessorBase::makeBaseModuleConstructors()
{
    ModuleConstructorMap map;
    map.emplace (moduleTypeAmp, [] { return std::make_unique<AmpProcessor>(); });
    map.emplace (moduleTypeZelta1, [] { return std::make_unique<Zelta1Processor>(); });
    map.emplace (moduleTypeEq, [] { return std::make_unique<hv::SimpleEQProcessor>(); });
    map.emplace (moduleTypeInput, [] { return std::make_unique<IOProcessor> (IOProcessor::audioInputNode); });
    map.emplace (moduleTypeOutput, [] { return std::make_unique<IOProcessor> (IOProcessor::audioOutputNode); });
    return map;
}

// A missing property counts as mono input. With two published inputs the result is therefore 1
// until the mode is explicitly switched off, and 2 after that.
int ToneDialProcessorBase::getChainInputChannels() const
{
    const bool monoInput = guiState.getProperty (hv::ids::monoInputMode, true);
    return monoInput ? 1 : getPublishedInputChannels();
}

// Both conditions are needed: with mono mode off but a single published input the chain still runs
// on one channel. The property default must match the one in getChainInputChannels, or the two
// would disagree.
bool ToneDialProcessorBase::isStereoChain() const
{
    const bool monoInput = guiState.getProperty (hv::ids::monoInputMode, true);
    return !monoInput && getPublishedInputChannels() > 1;
}

void ToneDialProcessorBase::rewireGraph()
{
    if (graph == nullptr)
        return;

    // One re-wiring at a time, and none while a host call works on the graph. Layout changes resize buffers that the
    // modules use while processing, so the wiring and the plan that renders it change together
    // between two blocks; nothing is written to the log while blocks wait.
    const juce::ScopedLock serialise (hostCallLock);
    // Declared outside the locked block so that the old plan outlives it: this function lets go of
    // it only after the callback lock is released, and audio blocks do not wait for that.
    Quillfern::GraphRenderer::PlanPtr replaced;
    juce::StringArray problems;

    {
        const juce::ScopedLock lock (getCallbackLock());
        // From here until the flag is cleared, logWiringLine queues its lines instead of writing
        // them.
        deferWiringLines = true;
        updateNodeChannelsAndConnections();
        // The plan is made from the graph's current connections, so this must follow the wiring.
        // Problems are only collected here and logged once the lock is gone.
        replaced = graphRenderer.swapPlan (graphRenderer.makePlan (graph->audioGraph, problems));
        wiredConfig.store (getChannelConfig());
        deferWiringLines = false;
    }

    replaced.reset();
    // The flag must be off by now, otherwise logWiringLine would put each line straight back into
    // the queue.
    writeDeferredWiringLines();

    for (auto& line : problems)
        juce::Logger::writeToLog (line);
}

void ToneDialProcessorBase::logWiringLine (const juce::String& line, bool toStandardOutput)
{
    if (deferWiringLines)
    {
        // The chosen destination is stored with the text, so the later replay sends the line where
        // it would have gone at once.
        deferredWiringLines.emplace_back (line, toStandardOutput);
        return;
    }

    if (toStandardOutput)
        std::cout << line << std::endl;
    else
        juce::Logger::writeToLog (line);
}

void ToneDialProcessorBase::writeDeferredWiringLines()
{
    // The list is taken out first because logWiringLine may append to the member, which would
    // disturb a loop over it. The clear gives the moved-from list a definite empty state.
    auto lines = std::move (deferredWiringLines);
    deferredWiringLines.clear();

    for (auto& [line, toStandardOutput] : lines)
        logWiringLine (line, toStandardOutput);
}

void ToneDialProcessorBase::initializeGraph()
{
    juce::Logger::writeToLog ("entering initialize graph");

    graph = std::make_unique<Quillfern::ProcessorGraph> (moduleConstructors.get(), false, true, true);
    // These values are provisional: once all five nodes exist, rewireGraph sets them again from
    // the chain's channel counts and processSpec.
    graph->audioGraph.setPlayConfigDetails (
        getTotalNumInputChannels(), getTotalNumOutputChannels(), getSampleRate(), getBlockSize());
    graph->audioGraph.setLatencySamples (getLatencySamples());

    // A saved module state finds its node by uid and is skipped when the type differs. A change
    // that gives these nodes other ids would keep existing projects from restoring their modules.
    inputNode = addModuleNode (moduleTypeInput, 0);
    outputNode = addModuleNode (moduleTypeOutput, 0);
    cabNode = addModuleNode (moduleTypeCab, 0);
    zelta1Node = addModuleNode (moduleTypeZelta1, 0);
    ampNode = addModuleNode (moduleTypeAmp, 0);

    // These pointers do not own the modules; the graph's nodes do. Each is null when the node is
    // missing or holds another class, so later code tests them before use.
    ampProcessor = ampNode != nullptr ? dynamic_cast<AmpProcessor*> (ampNode->getProcessor()) : nullptr;
    cabProcessor = cabNode != nullptr ? dynamic_cast<CabProcessor*> (cabNode->getProcessor()) : nullptr;
    zelta1Processor = zelta1Node != nullptr ? dynamic_cast<Zelta1Processor*> (zelta1Node->getProcessor()) : nullptr;

    rewireGraph();
}

// The instance number tells nodes of one type apart in findNode. A module that could not be added
// comes back as null, which the wiring functions accept.
NodePtr ToneDialProcessorBase::addModuleNode (int moduleType, int instance)
{
    auto node = graph->addModule (moduleType, 0.5, 0.5);
    if (node != nullptr)
        node->properties.set (hv::ids::nodeInstanceId, instance);
    return node;
}

void ToneDialProcessorBase::setNodeChannels (NodePtr node, int numInputs, int numOutputs)
{
    if (node == nullptr)
        return;

    // The graph's own input and output nodes take their channels from the graph, the form the
    // framework gives them, so that the saved layout never depends on what came before.
    if (auto* io = dynamic_cast<IOProcessor*> (node->getProcessor()))
    {
        // Setting the same parent again makes the node reread its channel counts from the graph.
        // The requested counts are ignored here, so the graph's own configuration must be set
        // before any wiring.
        io->setParentGraph (io->getParentGraph());
        return;
    }

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numInputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numOutputs));
    node->getProcessor()->setBusesLayout (layout); // a refused layout is ignored
}

void ToneDialProcessorBase::setNodeChannelsFromInputMode (NodePtr node)
{
    const auto d = getChainInputChannels();
    setNodeChannels (node, d, d);
}

void ToneDialProcessorBase::connectNodes (NodePtr source, NodePtr destination, bool stereoChain)
{
    logWiringLine ("entering connectNodes (base tonedial)");

    if (source == nullptr || destination == nullptr)
        return;

    const auto c = stereoChain ? getPublishedOutputChannels() : 1;
    const bool toOutput = outputNode != nullptr && destination->nodeID == outputNode->nodeID;

    // Channel counts come before connections, because the graph refuses a connection to a channel
    // that a node lacks. A node inside the chain is set twice, first as destination and then as
    // source, and the later layout stands.
    setNodeChannels (source, getChainInputChannels(), c);
    setNodeChannels (destination, c, toOutput ? 0 : c);

    auto& g = graph->audioGraph;
    g.addConnection ({ { source->nodeID, 0 }, { destination->nodeID, 0 } }, noRebuild);
    if (stereoChain)
        g.addConnection ({ { source->nodeID, 1 }, { destination->nodeID, 1 } }, noRebuild);
}

void ToneDialProcessorBase::connectMonoToStereo (NodePtr source, NodePtr destination, int sourceOutputs)
{
    if (source == nullptr || destination == nullptr)
        return;

    const bool toOutput = outputNode != nullptr && destination->nodeID == outputNode->nodeID;
    setNodeChannels (source, 1, sourceOutputs);
    setNodeChannels (destination, 2, toOutput ? 0 : 2);

    auto& g = graph->audioGraph;
    g.addConnection ({ { source->nodeID, 0 }, { destination->nodeID, 0 } }, noRebuild);
    // With one source output, channel 0 feeds both sides of the destination; with two, channel 1
    // feeds the right side.
    g.addConnection ({ { source->nodeID, sourceOutputs > 1 ? 1 : 0 }, { destination->nodeID, 1 } }, noRebuild);
}

void ToneDialProcessorBase::disconnectOutputsOf (NodePtr node)
{
    if (node == nullptr)
        return;

    auto& g = graph->audioGraph;
    // getConnections returns a copy, so removing from the graph does not disturb this loop.
    for (auto& c : g.getConnections())
        if (c.source.nodeID == node->nodeID)
            g.removeConnection (c, noRebuild);
}

void ToneDialProcessorBase::insertAfter (NodePtr newNode, NodePtr existing)
{
    if (newNode == nullptr || existing == nullptr)
        return;

    auto& g = graph->audioGraph;
    // The second loop needs the connections as they were before the first one removed them.
    const auto connections = g.getConnections();

    for (auto& c : connections)
        if (c.source.nodeID == existing->nodeID)
        {
            g.removeConnection (c, noRebuild);
            // The new node's input takes the destination's channel, while its output below takes
            // the source's. If channel 0 of the existing node fed inputs 0 and 1, it now feeds
            // inputs 0 and 1 of the new node, whose output 0 feeds both old inputs. Channel counts
            // are not adjusted here, so the new node must already have those channels.
            g.addConnection ({ c.source, { newNode->nodeID, c.destination.channelIndex } }, noRebuild);
        }

    for (auto& c : connections)
        if (c.source.nodeID == existing->nodeID)
            g.addConnection ({ { newNode->nodeID, c.source.channelIndex }, c.destination }, noRebuild);

    arrangeNodePositions (g);
}

NodePtr ToneDialProcessorBase::findNode (int moduleType, int instance)
{
    // A node lacking either property reads as -1 and so cannot match a type or instance of zero or
    // above.
    for (auto* node : graph->audioGraph.getNodes())
        if ((int)node->properties.getWithDefault (hv::ids::factoryId, -1) == moduleType
            && (int)node->properties.getWithDefault (hv::ids::nodeInstanceId, -1) == instance)
            return node;

    return nullptr;
}

void ToneDialProcessorBase::updateNodeChannelsAndConnections()
{
    logWiringLine ("entering updateNodeChannelsAndConnections (base tonedial)");

    // This test comes before anything is removed, so an incomplete set of nodes leaves the
    // existing wiring untouched.
    if (outputNode == nullptr || inputNode == nullptr || cabNode == nullptr || zelta1Node == nullptr
        || ampNode == nullptr)
    {
        logWiringLine ("One or more of the nodes is null, returning");
        return;
    }

    auto& g = graph->audioGraph;
    // The wiring is rebuilt from nothing, which also drops connections made by insertAfter; nodes
    // added that way must be inserted again afterwards.
    for (auto& c : g.getConnections())
        g.removeConnection (c, noRebuild);

    // Must precede the connectNodes calls, since the input and output nodes copy their channel
    // counts from the graph.
    g.setPlayConfigDetails (getChainInputChannels(),
                            getPublishedOutputChannels(),
                            processSpec.sampleRate,
                            (int)processSpec.maximumBlockSize);

    const bool stereoChain = isStereoChain();
    connectNodes (inputNode, ampNode, stereoChain);
    connectNodes (ampNode, cabNode, stereoChain);
    connectNodes (cabNode, zelta1Node, stereoChain);

    if (getChannelConfig() == monoToStereo)
    {
        // The whole chain is mono here, and its single output channel is doubled onto left and
        // right only at the last step.
        setNodeChannels (zelta1Node, 1, 1);
        setNodeChannels (outputNode, 2, 0);
        g.addConnection ({ { zelta1Node->nodeID, 0 }, { outputNode->nodeID, 0 } }, noRebuild);
        g.addConnection ({ { zelta1Node->nodeID, 0 }, { outputNode->nodeID, 1 } }, noRebuild);
    }
    else
    {
        connectNodes (zelta1Node, outputNode, stereoChain);
    }

    arrangeNodePositions (g);
}

// Runs again after each restore, so every step here must bear repeating.
void ToneDialProcessorBase::initializeModules()
{
    juce::Logger::writeToLog ("entering initialize modules (base tonedial)");

    setModuleBypass (ampProcessor, guiState.getProperty (hv::ids::ampDspBypass, false));

    applyCabinetChoice();

    setModuleBypass (zelta1Processor, guiState.getProperty (hv::ids::zeltaBypass, false));

    // The modules keep a pointer to this processor's flag, so the flag must stay alive for as long
    // as they may read it.
    if (cabProcessor != nullptr)
        cabProcessor->silenceFlag = &inputIsSilent;
    if (zelta1Processor != nullptr)
    {
        zelta1Processor->silenceFlag = &inputIsSilent;
        if (cabProcessor != nullptr)
            zelta1Processor->linkedBypassParameter = cabProcessor->bypassParameter;
    }

    updateDspQuality();

    if (ampProcessor != nullptr)
    {
        // The parameter is scaled by a tenth for the knob: a gain of 5 gives 0.5. Without the
        // parameter the knob is set to 0.67.
        const auto knob = ampGainParam != nullptr ? ampGainParam->load() * 0.1f : 0.67f;
        for (int ch = 0; ch < 2; ++ch)
            ampProcessor->getDsp (ch).setKnob (false, knob);
    }

    // Adding an already registered listener has no effect.
    parameters.addParameterListener (hv::ids::ampGain.getParamID(), this);
    parameters.addParameterListener (hv::ids::dspQuality.getParamID(), this);
}

void ToneDialProcessorBase::setHostDependentMonoInputDefault()
{
    const juce::PluginHostType host;
    const bool stereoByDefault =
        host.isProTools() || host.isLogic() || host.isStudioOne() || host.isCubase() || wrapperType == wrapperType_AAX;

    // The property means mono, hence the negation: a host in the list stores false, and other
    // hosts store true. It is set before updateChannelConfig, the same order as in restoreState.
    guiState.setProperty (hv::ids::monoInputMode, !stereoByDefault, nullptr);
    updateChannelConfig();
}

void ToneDialProcessorBase::setDefaultDspQuality()
{
    if (dspQualityParam == nullptr)
        juce::Logger::writeToLog ("Warning: dspQualityParam is nullptr");
    else if (dspQualityParam->getIndex() != 1) // already High is not announced again: the host would take it as an edit
        dspQualityParam->setValueNotifyingHost (1.0f);
}
