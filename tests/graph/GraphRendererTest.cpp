/*
 * Builds small JUCE graphs, plans them with a GraphRenderer and checks the samples that come back
 * in the same buffer that went in. Scaler nodes multiply by known factors, so an output value
 * tells which path the signal took. Fixture holds the graph and the renderer: a test adds nodes,
 * connects them, calls plan and then processes a block. The plan is made from the wiring as it
 * stands at that moment, so the tests connect first.
 */
#include "GraphRenderer.h"

#include "support/AllocationCounter.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

using Quillfern::GraphRenderer;
using Graph = juce::AudioProcessorGraph;
using IOProcessor = Graph::AudioGraphIOProcessor;

namespace
{
    /** Multiplies its inputs by a factor; with more outputs than inputs, output k repeats input
        k % inputs. Records how it was prepared and the order it ran in. */
    class Scaler : public testing_support::BareProcessor
    {
    public:
        Scaler (float factorToUse, int ins, int outs, std::vector<int>* orderLog = nullptr)
            : BareProcessor (BusesProperties()
                                 .withInput ("In", juce::AudioChannelSet::canonicalChannelSet (ins), true)
                                 .withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (outs), true))
            , factor (factorToUse)
            , order (orderLog)
        {
        }

        void prepareToPlay (double rate, int block) override
        {
            // Records the arguments only. The rate that getSampleRate reports is kept by the JUCE
            // base class and not set here, which is why the preparation test checks both.
            preparedRate = rate;
            preparedBlock = block;
        }

        using BareProcessor::processBlock;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            const auto ins = getTotalNumInputChannels();
            const auto outs = getTotalNumOutputChannels();
            // Inputs and outputs share the buffer, so a frame is copied before any output is
            // written. With factor 3, one input of 10 and two outputs, reading the buffer again
            // for output 1 would give 90 instead of 30. The array bounds a Scaler to 8 inputs.
            std::array<float, 8> in {};

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                for (int ch = 0; ch < ins; ++ch)
                    in[(size_t)ch] = buffer.getSample (ch, i);
                // The test for zero inputs also guards the modulo from dividing by zero; such a
                // node writes silence.
                for (int ch = 0; ch < outs; ++ch)
                    buffer.setSample (ch, i, ins > 0 ? factor * in[(size_t)(ch % ins)] : 0.0f);
            }

            // Every block adds a note, so a renderer that let a module's MIDI through would leave
            // it in the caller's buffer.
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
            if (order != nullptr)
                order->push_back (id);
        }

        float factor;
        // Not owned, and null turns logging off. The allocation test leaves it null, since
        // push_back may allocate.
        std::vector<int>* order;
        int id = 0;
        double preparedRate = 0.0;
        int preparedBlock = 0;
    };

    struct Fixture
    {
        // Declared before the renderer, so the graph is destroyed after it.
        Graph graph;
        GraphRenderer renderer;
        Graph::Node::Ptr input, output;

        Fixture (int graphIns, int graphOuts)
        {
            // The I/O processors take their channel counts from the graph when they are added, so
            // the counts come first; otherwise connections to them would be refused.
            graph.setPlayConfigDetails (graphIns, graphOuts, 48000.0, 64);
            input = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioInputNode));
            output = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode));
        }

        Graph::Node::Ptr add (float factor, int ins, int outs, std::vector<int>* order = nullptr)
        {
            auto node = graph.addNode (std::make_unique<Scaler> (factor, ins, outs, order));
            // The graph assigns the node id while adding, so it can be copied into the Scaler only
            // afterwards.
            dynamic_cast<Scaler*> (node->getProcessor())->id = (int)node->nodeID.uid;
            return node;
        }

        void connect (const Graph::Node::Ptr& from, int fromChannel, const Graph::Node::Ptr& to, int toChannel)
        {
            // A failed ASSERT leaves only this helper, not the calling test. The graph refuses
            // duplicates and channels a node doesn't have at the time of the call.
            ASSERT_TRUE (graph.addConnection ({ { from->nodeID, fromChannel }, { to->nodeID, toChannel } }));
        }

        // Gives the renderer its block limit, then a plan of the current wiring. The plan must
        // come with no problems, even in the test whose node lost a channel after it was wired.
        void plan (int maximumBlockSize)
        {
            juce::StringArray problems;
            renderer.setMaximumBlockSize (maximumBlockSize);
            renderer.swapPlan (renderer.makePlan (graph, problems));
            EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
        }
    };

    // Fills channel k with the k-th value. Surplus values are ignored, and channels without a
    // value stay silent.
    juce::AudioBuffer<float> constantBlock (int channels, int samples, std::initializer_list<float> values)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        int ch = 0;
        for (auto v : values)
            if (ch < channels)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch++), v, samples);
        return buffer;
    }
} // namespace

TEST (GraphRenderer, RoutesSumsAndSilencesAsWired)
{
    // Input (1, 2) -> a (x2, 2 in 2 out) -> out ch 0; input 1 -> b (x3, 1 in 2 out) -> out ch 0 and 1;
    // a:1 is left unconnected. Graph output 2 exists in the buffer but not in the graph.
    Fixture f (2, 2);
    auto a = f.add (2.0f, 2, 2);
    auto b = f.add (3.0f, 1, 2);
    f.connect (f.input, 0, a, 0);
    f.connect (f.input, 1, a, 1);
    f.connect (f.input, 1, b, 0);
    f.connect (a, 0, f.output, 0);
    f.connect (b, 0, f.output, 0);
    f.connect (b, 1, f.output, 1);
    f.plan (32);

    // Channel 0 should be 2 + 30 = 32 and channel 1 should be 30. The unconnected a:1 carries 20,
    // so a leak into channel 1 would read 50. The 99 makes a channel that was left untouched
    // visible.
    auto buffer = constantBlock (3, 16, { 1.0f, 10.0f, 99.0f });
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 3);
    f.renderer.process (buffer, midi);

    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 2.0f * 1.0f + 3.0f * 10.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 5), 3.0f * 10.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (2, 5), 0.0f) << "a channel past the graph's outputs";
    EXPECT_TRUE (midi.isEmpty()) << "MIDI is not routed, and what modules add stays with them";
}

TEST (GraphRenderer, NodesRunAfterWhatFeedsThemWhateverTheirIds)
{
    // Added in reverse of the signal's order: ids grow against the flow.
    Fixture f (1, 1);
    std::vector<int> order;
    auto last = f.add (5.0f, 1, 1, &order);
    auto middle = f.add (3.0f, 1, 1, &order);
    auto first = f.add (2.0f, 1, 1, &order);
    f.connect (f.input, 0, first, 0);
    f.connect (first, 0, middle, 0);
    f.connect (middle, 0, last, 0);
    f.connect (last, 0, f.output, 0);
    f.plan (8);

    auto buffer = constantBlock (1, 8, { 1.0f });
    juce::MidiBuffer midi;
    f.renderer.process (buffer, midi);

    // Comparing the whole log also shows that each node ran exactly once in the block.
    EXPECT_EQ (order, (std::vector<int> { (int)first->nodeID.uid, (int)middle->nodeID.uid, (int)last->nodeID.uid }));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 7), 30.0f);
}

TEST (GraphRenderer, PreparesModulesOnTheCallingThreadAndRendersTheFirstBlock)
{
    Fixture f (1, 1);
    auto a = f.add (0.5f, 1, 1);
    f.connect (f.input, 0, a, 0);
    f.connect (a, 0, f.output, 0);
    f.plan (256);
    // 44100 differs from the 48000 the fixture gave the graph, so the rate found below must come
    // from this call.
    f.renderer.prepareNodes (f.graph, 44100.0, 256);

    auto* scaler = dynamic_cast<Scaler*> (a->getProcessor());
    EXPECT_DOUBLE_EQ (scaler->preparedRate, 44100.0);
    EXPECT_EQ (scaler->preparedBlock, 256);
    EXPECT_DOUBLE_EQ (scaler->getSampleRate(), 44100.0);

    // No message loop has run since the graph was built: the block sounds all the same.
    auto buffer = constantBlock (1, 256, { 1.0f });
    juce::MidiBuffer midi;
    f.renderer.process (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f);
}

TEST (GraphRenderer, WithoutAPlanOrBeyondItsBlockSizeTheBlockIsSilent)
{
    Fixture f (1, 1);
    auto a = f.add (1.0f, 1, 1);
    f.connect (f.input, 0, a, 0);
    f.connect (a, 0, f.output, 0);

    juce::MidiBuffer midi;
    // The input is 1 and the node's factor is 1, so both an untouched and a rendered block would
    // read 1; only clearing gives 0.
    auto unplanned = constantBlock (1, 16, { 1.0f });
    f.renderer.process (unplanned, midi);
    EXPECT_EQ (unplanned.getMagnitude (0, 0, 16), 0.0f);

    f.plan (16);
    // One sample over the planned 16. The whole block has to be silent, not just the sample past
    // the limit.
    auto tooLong = constantBlock (1, 17, { 1.0f });
    f.renderer.process (tooLong, midi);
    EXPECT_EQ (tooLong.getMagnitude (0, 0, 17), 0.0f);
}

TEST (GraphRenderer, ConnectionsToChannelsANodeNoLongerHasAreSkipped)
{
    Fixture f (2, 2);
    auto a = f.add (1.0f, 2, 2);
    // All four connections are made while the node is still stereo, because the graph would refuse
    // channel 1 once the node is mono.
    f.connect (f.input, 1, a, 1);
    f.connect (a, 1, f.output, 1);
    f.connect (f.input, 0, a, 0);
    f.connect (a, 0, f.output, 0);

    // Narrowed after it was wired: channel 1 is gone, the connections to it stay in the graph.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (a->getProcessor()->setBusesLayout (mono));
    f.plan (8);

    auto buffer = constantBlock (2, 8, { 1.0f, 7.0f });
    juce::MidiBuffer midi;
    f.renderer.process (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f);
    // The 7 sent to channel 1 has no way through any more, so the output there is 0 and neither 7
    // nor a copy of channel 0.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), 0.0f);
}

TEST (GraphRenderer, AnyBlockLengthUpToTheMaximumAllocatesNothing)
{
    Fixture f (2, 2);
    auto a = f.add (2.0f, 2, 2);
    auto b = f.add (3.0f, 1, 2);
    f.connect (f.input, 0, a, 0);
    f.connect (f.input, 1, a, 1);
    f.connect (a, 0, b, 0);
    f.connect (a, 0, f.output, 0);
    f.connect (b, 1, f.output, 1);
    f.plan (512);
    f.renderer.prepareNodes (f.graph, 48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Room for events is reserved before counting starts.
    midi.ensureSize (1024);
    std::mt19937 random (7);
    std::uniform_int_distribution<int> length (1, 512);

    for (int round = 0; round < 500; ++round)
    {
        // The first round takes the maximum itself; the later ones draw lengths from 1 to 512 with
        // a fixed seed.
        const auto n = round == 0 ? 512 : length (random);
        // Borrows the storage of the large buffer. It is refilled each round because process
        // overwrites it.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, n);

        // Counting starts after the block is set up, so the count covers the process call alone.
        testing_support::ScopedAllocationCount allocations;
        f.renderer.process (block, midi);
        ASSERT_EQ (allocations.count(), 0u) << "block of " << n;
        // 1 x 2 through a, then x 3 through b, gives 6. Reading the last sample shows that the
        // full length was rendered.
        ASSERT_FLOAT_EQ (block.getSample (1, n - 1), 6.0f);
    }
}
