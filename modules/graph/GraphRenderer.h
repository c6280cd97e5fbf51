#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace Quillfern
{
    /** Renders the nodes of a juce::AudioProcessorGraph in an order worked out ahead of time, into
        buffers sized ahead of time.

        The framework graph keeps the nodes, the connections and the saved form; this class does the
        rendering instead of the graph's own, which only starts once the message thread has rebuilt
        it, re-prepares nodes on that thread, and resizes a buffer whenever the block length changes.

        makePlan() turns the graph as it is into a plan (an order, a channel table and the feeds of
        every input channel); install it with swapPlan() while blocks are held off (the callback
        lock). process() runs the plan on the audio thread without allocating or locking. Feedback
        loops cannot be rendered: their nodes are left out of the plan and reported.
    */
    class GraphRenderer
    {
    public:
        class Plan;

        /** Plans are opaque outside the renderer; this deletes one. */
        struct PlanDeleter
        {
            void operator() (Plan*) const noexcept;
        };

        using PlanPtr = std::unique_ptr<Plan, PlanDeleter>;

        GraphRenderer();
        ~GraphRenderer();

        //==============================================================================
        /** The longest block that plans made from now on can render. */
        void setMaximumBlockSize (int maximumBlockSize) noexcept;
        int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

        /** Prepares every node of the graph for this rate and block size, on the calling thread.
            The graph's inputs and outputs are passed through by the plan and need no preparation. */
        void prepareNodes (juce::AudioProcessorGraph& graph, double sampleRate, int blockSize);

        /** Releases every node; blocks render silence until the next plan is installed. */
        void releaseNodes (juce::AudioProcessorGraph& graph);

        //==============================================================================
        /** A plan for the graph's nodes and connections as they are now, with the graph's own
            channel counts as its inputs and outputs. Allocates; never on the audio thread.
            Lines that describe what could not be planned are appended to problems. */
        PlanPtr makePlan (const juce::AudioProcessorGraph& graph, juce::StringArray& problems) const;

        /** Installs a plan and hands back the one it replaces, to be destroyed once blocks may run
            again. Call only while process() cannot run. A null plan renders silence. */
        PlanPtr swapPlan (PlanPtr newPlan) noexcept;

        bool hasPlan() const noexcept { return plan != nullptr; }

        /** The node ids in rendering order; empty without a plan. */
        std::vector<juce::AudioProcessorGraph::NodeID> getRenderOrder() const;

        //==============================================================================
        /** Audio thread: renders one block in place. The buffer's first channels are the graph's
            inputs; afterwards every channel holds the graph's output (silence past its outputs).
            MIDI is not routed: the buffer comes back empty. A block longer than the plan's
            maximum, or no plan, gives silence. */
        void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    private:
        PlanPtr plan;
        juce::MidiBuffer nodeMidi;
        int maximumBlockSize = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphRenderer)
    };
} // namespace Quillfern
