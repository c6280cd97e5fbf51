/*
 * Renders the audio of a processor graph from a plan computed ahead of time. makePlan sorts the
 * nodes so that sources come first, gives each one its own run of channels in one scratch buffer,
 * and records which scratch channels are summed into which input. swapPlan installs the result,
 * and process then walks the steps in order, rendering modules in place in scratch before mixing
 * the graph outputs into the caller's buffer. The maximum block size has to be set before
 * makePlan, because it fixes the scratch length and thereby the longest block that process
 * renders.
 */
#include "GraphRenderer.h"

#include <algorithm>

namespace Quillfern
{
    namespace
    {
        using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        using NodeID = juce::AudioProcessorGraph::NodeID;

        // Decides how process treats a step and whether makePlan gives it any channels.
        enum class StepKind
        {
            graphInput,
            graphOutput,
            midiEndpoint, // MIDI is not routed: nothing to render
            module
        };

        // Anything that is not one of the graph's own I/O processors counts as a module. MIDI
        // input and MIDI output share one kind, since neither gets channels or work.
        StepKind kindOf (juce::AudioProcessor& processor)
        {
            if (auto* io = dynamic_cast<IOProcessor*> (&processor))
            {
                if (io->getType() == IOProcessor::audioInputNode)
                    return StepKind::graphInput;
                if (io->getType() == IOProcessor::audioOutputNode)
                    return StepKind::graphOutput;
                return StepKind::midiEndpoint;
            }
            return StepKind::module;
        }
    } // namespace

    //==============================================================================
    class GraphRenderer::Plan
    {
    public:
        // One node in render order. Inputs and outputs share the same scratch channels, so
        // numChannels is the larger of the two counts: 1 input and 2 outputs take 2 channels.
        struct Step
        {
            NodeID id;
            // Not owned: the node has to outlive every plan that process may still render.
            juce::AudioProcessor* processor = nullptr;
            StepKind kind = StepKind::module;
            int firstChannel = 0; // in scratch
            int numChannels = 0;
            int numInputs = 0;
            int numOutputs = 0;
            // Index into feeds; the feed of input channel ch is at firstFeed + ch.
            int firstFeed = 0; // one feed per input channel
        };

        /** The scratch channels summed into one input channel. */
        struct Feed
        {
            // Start of this feed's run in sources; the run is numSources entries long, and 0 means
            // an unconnected input.
            int firstSource = 0;
            int numSources = 0;
        };

        std::vector<Step> steps;
        std::vector<Feed> feeds;
        // Scratch channel indices of all feeds, back to back.
        std::vector<int> sources;
        // Indices into steps of the graph output nodes, which process mixes once every step has
        // run.
        std::vector<int> outputSteps;
        juce::AudioBuffer<float> scratch;
        int numGraphInputs = 0;
        int numGraphOutputs = 0;
        // Copied from the renderer when the plan is built, so a later setMaximumBlockSize cannot
        // disagree with the length of this plan's scratch.
        int maximumBlockSize = 0;

        // Gathers a step's inputs from scratch. Sources belong to earlier steps, so they already
        // hold this block's samples. numSamples must not exceed the scratch length.
        void fillInputs (const Step& step, int numSamples) noexcept
        {
            for (int ch = 0; ch < step.numInputs; ++ch)
            {
                const auto& feed = feeds[(size_t)(step.firstFeed + ch)];
                auto* destination = scratch.getWritePointer (step.firstChannel + ch);

                // Scratch still holds the previous block, so an unconnected input has to be
                // silenced explicitly.
                if (feed.numSources == 0)
                {
                    juce::FloatVectorOperations::clear (destination, numSamples);
                    continue;
                }

                // The first source is copied over the old contents and only the others are added,
                // which saves a clear. With sources 0 and 4, channel 0 is copied and channel 4
                // added.
                const auto* source = sources.data() + feed.firstSource;
                juce::FloatVectorOperations::copy (destination, scratch.getReadPointer (source[0]), numSamples);
                for (int s = 1; s < feed.numSources; ++s)
                    juce::FloatVectorOperations::add (destination, scratch.getReadPointer (source[s]), numSamples);
            }

            // Channels beyond the inputs exist only for output. They are cleared so that a module
            // does not find its last block's output there.
            for (int ch = step.numInputs; ch < step.numChannels; ++ch)
                juce::FloatVectorOperations::clear (scratch.getWritePointer (step.firstChannel + ch), numSamples);
        }
    };

    // Defined below Plan because delete needs the complete type.
    void GraphRenderer::PlanDeleter::operator() (Plan* p) const noexcept
    {
        delete p;
    }

    //==============================================================================
    GraphRenderer::GraphRenderer()
    {
        // Modules are handed an empty MIDI buffer; give it room so that one that adds an event
        // does not allocate on the audio thread.
        nodeMidi.ensureSize (2048);
    }

    GraphRenderer::~GraphRenderer() = default;

    // Takes effect with the next makePlan; an installed plan keeps its own size. Negative sizes
    // become 0, and a plan built with 0 renders every block as silence.
    void GraphRenderer::setMaximumBlockSize (int newMaximumBlockSize) noexcept
    {
        maximumBlockSize = juce::jmax (0, newMaximumBlockSize);
    }

    void GraphRenderer::prepareNodes (juce::AudioProcessorGraph& graph, double sampleRate, int blockSize)
    {
        for (auto* node : graph.getNodes())
        {
            auto* processor = node->getProcessor();
            if (processor == nullptr || kindOf (*processor) != StepKind::module)
                continue;

            // Scratch holds floats, so modules must run in single precision. Precision, rate and
            // block size are set before prepareToPlay so that a module can already query them
            // there.
            processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
        }
    }

    void GraphRenderer::releaseNodes (juce::AudioProcessorGraph& graph)
    {
        for (auto* node : graph.getNodes())
            if (auto* processor = node->getProcessor())
                processor->releaseResources();
    }

    //==============================================================================
    GraphRenderer::PlanPtr GraphRenderer::makePlan (const juce::AudioProcessorGraph& graph,
                                                    juce::StringArray& problems) const
    {
        PlanPtr newPlan (new Plan());
        newPlan->numGraphInputs = graph.getTotalNumInputChannels();
        newPlan->numGraphOutputs = graph.getTotalNumOutputChannels();
        newPlan->maximumBlockSize = maximumBlockSize;

        const auto nodes = graph.getNodes();
        const auto connections = graph.getConnections();

        // Order: a node comes after every node that feeds it; otherwise in node-id order.
        std::vector<juce::AudioProcessorGraph::Node*> pending (nodes.begin(), nodes.end());
        std::vector<NodeID> placed;
        const auto isPlaced = [&placed] (NodeID id)
        { return std::find (placed.begin(), placed.end(), id) != placed.end(); };

        // Repeats passes over the unplaced nodes until one places nothing. If node 3 feeds node 1
        // and the list is 1, 2, 3, the first pass places 2 and 3 and the second places 1. Nodes in
        // a loop, and those fed by one, never become ready and stay in pending.
        for (bool progress = true; progress && !pending.empty();)
        {
            progress = false;
            for (auto it = pending.begin(); it != pending.end();)
            {
                const auto id = (*it)->nodeID;
                const auto ready = std::all_of (connections.begin(),
                                                connections.end(),
                                                [&] (const juce::AudioProcessorGraph::Connection& c) {
                                                    // MIDI links carry no audio and do not affect the
                                                    // order. A node's link to itself is ignored too,
                                                    // otherwise the node could never be placed.
                                                    return c.destination.nodeID != id || c.source.isMIDI()
                                                           || c.source.nodeID == id || isPlaced (c.source.nodeID);
                                                });
                if (!ready)
                {
                    ++it;
                    continue;
                }

                placed.push_back (id);
                auto* processor = (*it)->getProcessor();
                Plan::Step step;
                step.id = id;
                step.processor = processor;
                step.kind = kindOf (*processor);
                // MIDI endpoints keep zero counts and so take up no scratch channels or feeds.
                if (step.kind != StepKind::midiEndpoint)
                {
                    step.numInputs = processor->getTotalNumInputChannels();
                    step.numOutputs = processor->getTotalNumOutputChannels();
                }
                step.numChannels = juce::jmax (step.numInputs, step.numOutputs);
                newPlan->steps.push_back (step);

                it = pending.erase (it);
                progress = true;
            }
        }

        for (auto* node : pending)
            problems.add ("GraphRenderer: node " + juce::String (node->nodeID.uid) + " ("
                          + node->getProcessor()->getName() + ") is in a feedback loop and is not rendered");

        // Channels: the nodes' own, side by side.
        int totalChannels = 0;
        // Channel ranges never overlap. For a stereo input, a stereo module and a stereo output
        // placed in that order, the steps start at channels 0, 2 and 4, and the module's two feeds
        // read channels 0 and 1.
        for (auto& step : newPlan->steps)
        {
            step.firstChannel = totalChannels;
            totalChannels += step.numChannels;
        }

        const auto stepIndexOf = [&newPlan] (NodeID id)
        {
            for (size_t i = 0; i < newPlan->steps.size(); ++i)
                if (newPlan->steps[i].id == id)
                    return (int)i;
            return -1;
        };

        // Feeds: every input channel sums the output channels connected to it, from nodes placed
        // before it. Connections to channels a node no longer has are skipped.
        for (size_t i = 0; i < newPlan->steps.size(); ++i)
        {
            auto& step = newPlan->steps[i];
            step.firstFeed = (int)newPlan->feeds.size();

            for (int ch = 0; ch < step.numInputs; ++ch)
            {
                Plan::Feed feed;
                feed.firstSource = (int)newPlan->sources.size();

                for (auto& c : connections)
                {
                    if (c.destination.nodeID != step.id || c.destination.channelIndex != ch || c.source.isMIDI())
                        continue;

                    const auto source = stepIndexOf (c.source.nodeID);
                    // Drops sources that were not placed (-1) and a step's link to itself, whose
                    // samples would not yet be rendered when the inputs are gathered.
                    if (source < 0 || source >= (int)i)
                        continue;

                    const auto& from = newPlan->steps[(size_t)source];
                    if (!juce::isPositiveAndBelow (c.source.channelIndex, from.numOutputs))
                        continue;

                    newPlan->sources.push_back (from.firstChannel + c.source.channelIndex);
                    ++feed.numSources;
                }

                newPlan->feeds.push_back (feed);
            }

            if (step.kind == StepKind::graphOutput)
                newPlan->outputSteps.push_back ((int)i);

            // Only reported: the module is still rendered, and its output arrives late against
            // parallel paths.
            if (step.kind == StepKind::module && step.processor->getLatencySamples() != 0)
                problems.add ("GraphRenderer: " + step.processor->getName()
                              + " reports latency that the graph does not compensate");
        }

        // At least one channel and one sample, even for an empty graph. All allocation for scratch
        // happens here, so process can use it without resizing.
        newPlan->scratch.setSize (juce::jmax (1, totalChannels), juce::jmax (1, maximumBlockSize));
        newPlan->scratch.clear();
        return newPlan;
    }

    // Returns the previous plan, possibly null, so that the caller chooses where it is freed.
    // There is no locking here: the caller must keep this from overlapping process.
    GraphRenderer::PlanPtr GraphRenderer::swapPlan (PlanPtr newPlan) noexcept
    {
        std::swap (plan, newPlan);
        return newPlan;
    }

    // Lists only nodes that were placed; empty without a plan.
    std::vector<juce::AudioProcessorGraph::NodeID> GraphRenderer::getRenderOrder() const
    {
        std::vector<NodeID> order;
        if (plan != nullptr)
            for (auto& step : plan->steps)
                order.push_back (step.id);
        return order;
    }

    //==============================================================================
    void GraphRenderer::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto bufferChannels = buffer.getNumChannels();
        midi.clear();

        // A block longer than the plan's maximum would run past the end of scratch, so it is
        // answered with silence: a plan for 512 samples does not render a block of 1024.
        if (plan == nullptr || numSamples > plan->maximumBlockSize || numSamples <= 0)
        {
            buffer.clear();
            return;
        }

        auto& scratch = plan->scratch;

        for (auto& step : plan->steps)
        {
            switch (step.kind)
            {
                case StepKind::graphInput:
                    for (int ch = 0; ch < step.numChannels; ++ch)
                    {
                        auto* destination = scratch.getWritePointer (step.firstChannel + ch);
                        // Input channels that the graph or the caller's buffer does not have are
                        // fed silence.
                        if (ch < plan->numGraphInputs && ch < bufferChannels)
                            juce::FloatVectorOperations::copy (destination, buffer.getReadPointer (ch), numSamples);
                        else
                            juce::FloatVectorOperations::clear (destination, numSamples);
                    }
                    break;

                // Only gathers into scratch. The caller's buffer must stay untouched until all
                // steps are done, as a later graph input step may still read from it.
                case StepKind::graphOutput:
                    plan->fillInputs (step, numSamples);
                    break;

                case StepKind::midiEndpoint:
                    break;

                case StepKind::module:
                {
                    plan->fillInputs (step, numSamples);
                    if (step.numChannels == 0)
                        break;

                    // The view refers to the step's scratch channels without copying samples, so
                    // the module replaces its inputs with its outputs right where later feeds read
                    // them.
                    juce::AudioBuffer<float> view (
                        scratch.getArrayOfWritePointers() + step.firstChannel, step.numChannels, numSamples);

                    // A suspended module gives silence; without the clear its gathered inputs
                    // would pass through as output.
                    if (step.processor->isSuspended())
                    {
                        view.clear();
                        break;
                    }

                    // Emptied for every module, so events added by one do not reach the next.
                    nodeMidi.clear();
                    step.processor->processBlock (view, nodeMidi);
                    break;
                }
            }
        }

        for (int ch = 0; ch < bufferChannels; ++ch)
        {
            auto* destination = buffer.getWritePointer (ch);
            bool written = false;

            if (ch < plan->numGraphOutputs)
            {
                for (auto index : plan->outputSteps)
                {
                    const auto& step = plan->steps[(size_t)index];
                    // An output node with fewer channels is skipped here. If the only one is mono,
                    // channel 1 of a stereo buffer stays unwritten and is cleared below.
                    if (ch >= step.numInputs)
                        continue;

                    const auto* source = scratch.getReadPointer (step.firstChannel + ch);
                    // The first output node overwrites the input samples still in the buffer;
                    // further ones are added on top.
                    if (written)
                        juce::FloatVectorOperations::add (destination, source, numSamples);
                    else
                        juce::FloatVectorOperations::copy (destination, source, numSamples);
                    written = true;
                }
            }

            if (!written)
                juce::FloatVectorOperations::clear (destination, numSamples);
        }
    }
} // namespace Quillfern
