// ToneDialProcessorBase: the module table, the graph's first five nodes and their wiring.

#include "GraphLayout.h"
#include "ToneDialProcessorBase.h"
#include "identifiers/Identifiers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "modules/zelta/Zelta1Processor.h"

namespace
{
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;
    using Connection = juce::AudioProcessorGraph::Connection;
    using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    constexpr auto syncUpdate = juce::AudioProcessorGraph::UpdateKind::sync;
} // namespace

ModuleConstructorMap ToneDialProcessorBase::getModuleConstructors()
{
    return makeBaseModuleConstructors();
}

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

int ToneDialProcessorBase::getChainInputChannels() const
{
    const bool monoInput = guiState.getProperty (hv::ids::monoInputMode, true);
    return monoInput ? 1 : getTotalNumInputChannels();
}

bool ToneDialProcessorBase::isStereoChain() const
{
    const bool monoInput = guiState.getProperty (hv::ids::monoInputMode, true);
    return !monoInput && getTotalNumInputChannels() > 1;
}

void ToneDialProcessorBase::rewireGraph()
{
    if (graph == nullptr)
        return;

    // Layout changes reallocate buffers that the audio thread reads, so the wiring waits for the
    // block in progress. Offline renders may hold the lock for long: try, and let the timer retry.
    if (isNonRealtime())
    {
        const juce::ScopedTryLock lock (getCallbackLock());
        if (!lock.isLocked())
        {
            rewirePending.store (true);
            return;
        }

        rewirePending.store (false);
        updateNodeChannelsAndConnections();
        return;
    }

    const juce::ScopedLock lock (getCallbackLock());
    rewirePending.store (false);
    updateNodeChannelsAndConnections();
}

void ToneDialProcessorBase::initializeGraph()
{
    juce::Logger::writeToLog ("entering initialize graph");

    graph = std::make_unique<Quillfern::ProcessorGraph> (moduleConstructors.get(), false, true, true);
    graph->audioGraph.setPlayConfigDetails (
        getTotalNumInputChannels(), getTotalNumOutputChannels(), getSampleRate(), getBlockSize());
    graph->audioGraph.setLatencySamples (getLatencySamples());

    inputNode = addModuleNode (moduleTypeInput, 0);
    outputNode = addModuleNode (moduleTypeOutput, 0);
    cabNode = addModuleNode (moduleTypeCab, 0);
    zelta1Node = addModuleNode (moduleTypeZelta1, 0);
    ampNode = addModuleNode (moduleTypeAmp, 0);

    ampProcessor = ampNode != nullptr ? dynamic_cast<AmpProcessor*> (ampNode->getProcessor()) : nullptr;
    cabProcessor = cabNode != nullptr ? dynamic_cast<CabProcessor*> (cabNode->getProcessor()) : nullptr;
    zelta1Processor = zelta1Node != nullptr ? dynamic_cast<Zelta1Processor*> (zelta1Node->getProcessor()) : nullptr;

    rewireGraph();
}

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

    // The graph's own input and output nodes take their channels from the graph, as the framework
    // sets them again at each rebuild of a prepared graph; set any other way, a saved state would
    // show whether a rebuild had come since.
    if (auto* io = dynamic_cast<IOProcessor*> (node->getProcessor()))
    {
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
    juce::Logger::writeToLog ("entering connectNodes (base tonedial)");

    if (source == nullptr || destination == nullptr)
        return;

    const auto c = stereoChain ? getTotalNumOutputChannels() : 1;
    const bool toOutput = outputNode != nullptr && destination->nodeID == outputNode->nodeID;

    setNodeChannels (source, getChainInputChannels(), c);
    setNodeChannels (destination, c, toOutput ? 0 : c);

    auto& g = graph->audioGraph;
    g.addConnection ({ { source->nodeID, 0 }, { destination->nodeID, 0 } }, syncUpdate);
    if (stereoChain)
        g.addConnection ({ { source->nodeID, 1 }, { destination->nodeID, 1 } }, syncUpdate);
}

void ToneDialProcessorBase::connectMonoToStereo (NodePtr source, NodePtr destination, int sourceOutputs)
{
    if (source == nullptr || destination == nullptr)
        return;

    const bool toOutput = outputNode != nullptr && destination->nodeID == outputNode->nodeID;
    setNodeChannels (source, 1, sourceOutputs);
    setNodeChannels (destination, 2, toOutput ? 0 : 2);

    auto& g = graph->audioGraph;
    g.addConnection ({ { source->nodeID, 0 }, { destination->nodeID, 0 } }, syncUpdate);
    g.addConnection ({ { source->nodeID, sourceOutputs > 1 ? 1 : 0 }, { destination->nodeID, 1 } }, syncUpdate);
}

void ToneDialProcessorBase::disconnectOutputsOf (NodePtr node)
{
    if (node == nullptr)
        return;

    auto& g = graph->audioGraph;
    for (auto& c : g.getConnections())
        if (c.source.nodeID == node->nodeID)
            g.removeConnection (c, syncUpdate);
}

void ToneDialProcessorBase::insertAfter (NodePtr newNode, NodePtr existing)
{
    if (newNode == nullptr || existing == nullptr)
        return;

    auto& g = graph->audioGraph;
    const auto connections = g.getConnections();

    for (auto& c : connections)
        if (c.source.nodeID == existing->nodeID)
        {
            g.removeConnection (c, syncUpdate);
            g.addConnection ({ c.source, { newNode->nodeID, c.destination.channelIndex } }, syncUpdate);
        }

    for (auto& c : connections)
        if (c.source.nodeID == existing->nodeID)
            g.addConnection ({ { newNode->nodeID, c.source.channelIndex }, c.destination }, syncUpdate);

    arrangeNodePositions (g);
}

NodePtr ToneDialProcessorBase::findNode (int moduleType, int instance)
{
    for (auto* node : graph->audioGraph.getNodes())
        if ((int)node->properties.getWithDefault (hv::ids::factoryId, -1) == moduleType
            && (int)node->properties.getWithDefault (hv::ids::nodeInstanceId, -1) == instance)
            return node;

    return nullptr;
}

void ToneDialProcessorBase::updateNodeChannelsAndConnections()
{
    juce::Logger::writeToLog ("entering updateNodeChannelsAndConnections (base tonedial)");

    if (outputNode == nullptr || inputNode == nullptr || cabNode == nullptr || zelta1Node == nullptr
        || ampNode == nullptr)
    {
        juce::Logger::writeToLog ("One or more of the nodes is null, returning");
        return;
    }

    auto& g = graph->audioGraph;
    for (auto& c : g.getConnections())
        g.removeConnection (c, syncUpdate);

    g.setPlayConfigDetails (getChainInputChannels(), getTotalNumOutputChannels(), getSampleRate(), getBlockSize());

    const bool stereoChain = isStereoChain();
    connectNodes (inputNode, ampNode, stereoChain);
    connectNodes (ampNode, cabNode, stereoChain);
    connectNodes (cabNode, zelta1Node, stereoChain);

    if (getChannelConfig() == monoToStereo)
    {
        setNodeChannels (zelta1Node, 1, 1);
        setNodeChannels (outputNode, 2, 0);
        g.addConnection ({ { zelta1Node->nodeID, 0 }, { outputNode->nodeID, 0 } }, syncUpdate);
        g.addConnection ({ { zelta1Node->nodeID, 0 }, { outputNode->nodeID, 1 } }, syncUpdate);
    }
    else
    {
        connectNodes (zelta1Node, outputNode, stereoChain);
    }

    arrangeNodePositions (g);
}

void ToneDialProcessorBase::initializeModules()
{
    juce::Logger::writeToLog ("entering initialize modules (base tonedial)");

    setModuleBypass (ampProcessor, guiState.getProperty (hv::ids::ampDspBypass, false));

    applyCabinetChoice();

    setModuleBypass (zelta1Processor, guiState.getProperty (hv::ids::zeltaBypass, false));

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
