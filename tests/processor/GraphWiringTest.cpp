// The product's module graph: ten nodes in a fixed order, wired for each channel configuration.
#include "ProcessorTestHelpers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "modules/doubler/DoublerProcessor.h"
#include "modules/gainer/GainerProcessor.h"
#include "modules/zelta/Zelta1Processor.h"
#include "support/TestHelpers.h"

#include <thread>

using namespace testing_support;

namespace
{
    // Gives the names used in the tables and the failure messages. Input and output nodes are told
    // by their factory id, 0 and 1, and other nodes by their processor's own name.
    juce::String nodeName (const ToneDialProcessor& p, juce::uint32 id)
    {
        auto* node = p.graph->audioGraph.getNodeForId (juce::AudioProcessorGraph::NodeID { id });
        if (node == nullptr)
            return "(none)";
        // The default of -1 keeps a node without the property from passing as the input, whose id
        // is 0.
        const int type = node->properties.getWithDefault (hv::ids::factoryId, -1);
        return type == 0 ? "in" : type == 1 ? "out" : node->getProcessor()->getName();
    }

    // Totals over the buses, as "ins,outs". The output node reads "2,0" in stereo because it takes
    // audio and passes nothing on inside the graph. The id has to belong to an existing node.
    juce::String channelsOf (const ToneDialProcessor& p, juce::uint32 id)
    {
        auto* processor = p.graph->audioGraph.getNodeForId (juce::AudioProcessorGraph::NodeID { id })->getProcessor();
        return juce::String (processor->getTotalNumInputChannels()) + ","
               + juce::String (processor->getTotalNumOutputChannels());
    }
} // namespace

// Node ids start at 1 and the tables at 0, hence id - 1: node 9 is expected[8], "SimpleEQ", with
// factory id types[8], which is 4. The layout table in the next test addresses nodes by the same
// ids, so a changed order breaks that one too.
TEST (GraphWiring, TenNodesInTheirFixedOrder)
{
    ToneDialProcessor processor;
    const char* expected[] = { "in",     "out",     "Cab",         "Zelta1",   "Amp",
                               "Panner", "Doubler", "DravinDelay", "SimpleEQ", "Gainer" };
    const int types[] = { 0, 1, 5, 3, 2, 7, 6, 8, 4, 10 };

    // An assertion, since the loop reads the properties of ten nodes without testing for missing
    // ones.
    ASSERT_EQ (processor.graph->audioGraph.getNumNodes(), 10);
    for (juce::uint32 id = 1; id <= 10; ++id)
    {
        EXPECT_EQ (nodeName (processor, id), expected[id - 1]) << id;
        auto* node = processor.graph->audioGraph.getNodeForId (juce::AudioProcessorGraph::NodeID { id });
        EXPECT_EQ ((int)node->properties[hv::ids::factoryId], types[id - 1]);
        EXPECT_EQ ((int)node->properties[hv::ids::nodeInstanceId], 0);
    }

    // Compares the node objects, so the processor's own pointer is shown to lead into this graph
    // and not merely to a node of the same name.
    EXPECT_EQ (processor.graph->audioGraph.getNodeForId (juce::AudioProcessorGraph::NodeID { 9 }),
               processor.eqNode.get());
    EXPECT_NE (processor.delayOnParameter, nullptr);
    // Factory id 9 is the gap in the table above, between 8 and 10; asking for it gives null.
    EXPECT_EQ (Quillfern::ProcessorGraph::createModule (*processor.moduleConstructors, 9), nullptr);
}

// Checks the complete set of connections, so a stray extra one fails as surely as a missing one.
TEST (GraphWiring, ConnectionSetsAndLayoutsPerConfiguration)
{
    struct Case
    {
        int inputs, outputs;
        bool mono;
        // Written as source:channel>target:channel, with channels counted from 0.
        std::vector<const char*> connections;
        std::vector<std::pair<juce::uint32, const char*>> layouts; // node id -> "ins,outs"
    };

    // In each case the signal runs through SimpleEQ, Amp, Cab and Zelta1 and then splits into
    // Doubler, DravinDelay and Gainer, which meet again at the output. The second case sends both
    // Zelta1 channels into the single Doubler input and into DravinDelay's third, where the graph
    // adds them up. The third stays on one channel up to Panner, which makes two for DravinDelay
    // and Gainer. Panner keeps its "1,2" layout in the other cases too, although nothing is
    // connected to it there.
    const std::vector<Case> cases {
        { 1,
          1,
          true,
          { "Amp:0>Cab:0",
            "Cab:0>Zelta1:0",
            "Doubler:0>out:0",
            "DravinDelay:0>out:0",
            "Gainer:0>out:0",
            "SimpleEQ:0>Amp:0",
            "Zelta1:0>Doubler:0",
            "Zelta1:0>DravinDelay:0",
            "Zelta1:0>Gainer:0",
            "in:0>SimpleEQ:0" },
          { { 9, "1,1" },
            { 5, "1,1" },
            { 3, "1,1" },
            { 4, "1,1" },
            { 7, "1,1" },
            { 6, "1,2" },
            { 8, "1,1" },
            { 10, "1,1" },
            { 2, "1,0" } } },
        { 2,
          2,
          false,
          { "Amp:0>Cab:0",
            "Amp:1>Cab:1",
            "Cab:0>Zelta1:0",
            "Cab:1>Zelta1:1",
            "Doubler:0>out:0",
            "Doubler:1>out:1",
            "DravinDelay:0>out:0",
            "DravinDelay:1>out:1",
            "Gainer:0>out:0",
            "Gainer:1>out:1",
            "SimpleEQ:0>Amp:0",
            "SimpleEQ:1>Amp:1",
            "Zelta1:0>Doubler:0",
            "Zelta1:0>DravinDelay:0",
            "Zelta1:0>DravinDelay:2",
            "Zelta1:0>Gainer:0",
            "Zelta1:1>Doubler:0",
            "Zelta1:1>DravinDelay:1",
            "Zelta1:1>DravinDelay:2",
            "Zelta1:1>Gainer:1",
            "in:0>SimpleEQ:0",
            "in:1>SimpleEQ:1" },
          { { 9, "2,2" },
            { 5, "2,2" },
            { 3, "2,2" },
            { 4, "2,2" },
            { 7, "1,2" },
            { 6, "1,2" },
            { 8, "3,2" },
            { 10, "2,2" },
            { 2, "2,0" } } },
        { 2,
          2,
          true,
          { "Amp:0>Cab:0",
            "Cab:0>Zelta1:0",
            "Doubler:0>out:0",
            "Doubler:1>out:1",
            "DravinDelay:0>out:0",
            "DravinDelay:1>out:1",
            "Gainer:0>out:0",
            "Gainer:1>out:1",
            "Panner:0>DravinDelay:0",
            "Panner:0>Gainer:0",
            "Panner:1>DravinDelay:1",
            "Panner:1>Gainer:1",
            "SimpleEQ:0>Amp:0",
            "Zelta1:0>Doubler:0",
            "Zelta1:0>DravinDelay:2",
            "Zelta1:0>Panner:0",
            "in:0>SimpleEQ:0" },
          { { 9, "1,1" },
            { 5, "1,1" },
            { 3, "1,1" },
            { 4, "1,1" },
            { 7, "1,2" },
            { 6, "1,2" },
            { 8, "3,2" },
            { 10, "2,2" },
            { 2, "2,0" } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out, mono input "
                      + juce::String ((int)c.mono));
        // A new processor for each case, so the wiring cannot be left over from the case before.
        ToneDialProcessor processor;
        setLayout (processor, c.inputs, c.outputs);
        setMonoInputMode (processor, c.mono);

        juce::StringArray expected;
        for (auto* text : c.connections)
            expected.add (text);
        // The lists are compared entry by entry, so both need the same order. The sort is
        // case-sensitive, which puts "in:0" behind the capitalised module names.
        expected.sort (false);
        EXPECT_EQ (connectionTexts (processor), expected) << connectionTexts (processor).joinIntoString (", ");

        for (auto& [id, layout] : c.layouts)
            EXPECT_EQ (channelsOf (processor, id), layout) << nodeName (processor, id);

        // Wiring again changes nothing.
        const auto before = connectionTexts (processor);
        // Called twice to show that rewiring leads to the same set from a graph that is already
        // wired, with nothing lost or added.
        processor.rewireGraph();
        processor.rewireGraph();
        EXPECT_EQ (connectionTexts (processor), before);
    }
}

// Only Panner's x and SimpleEQ's y depend on the configuration in these cases; the other positions
// are the same throughout.
TEST (GraphWiring, DisplayPositions)
{
    struct Case
    {
        int inputs, outputs;
        bool mono;
        double pannerX;
        double eqY;
    };
    // Without Panner in the chain SimpleEQ sits at 0.1 + 0.9 / 7, about 0.2286. With it Panner
    // moves to the middle at 0.5 and SimpleEQ up to 0.2125, which is 0.1 + 0.9 / 8.
    const Case cases[] = { { 1, 1, true, 0.1, 0.1 + 0.9 / 7.0 },
                           { 2, 2, false, 0.1, 0.1 + 0.9 / 7.0 },
                           { 2, 2, true, 0.5, 0.2125 } };

    for (auto& c : cases)
    {
        ToneDialProcessor processor;
        setLayout (processor, c.inputs, c.outputs);
        setMonoInputMode (processor, c.mono);
        auto& g = *processor.graph;

        EXPECT_NEAR (g.getNodePosition (processor.pannerNode->nodeID).x, c.pannerX, 1.0e-9);
        EXPECT_NEAR (g.getNodePosition (processor.pannerNode->nodeID).y, 0.68, 1.0e-9);
        EXPECT_NEAR (g.getNodePosition (processor.eqNode->nodeID).y, c.eqY, 1.0e-9);
        EXPECT_NEAR (g.getNodePosition (processor.doublerNode->nodeID).x, 0.3, 1.0e-9);
        EXPECT_NEAR (g.getNodePosition (processor.delayNode->nodeID).x, 0.7, 1.0e-9);
        EXPECT_NEAR (g.getNodePosition (processor.gainerNode->nodeID).y, 0.83, 1.0e-9);
        EXPECT_NEAR (g.getNodePosition (processor.outputNode->nodeID).y, 0.95, 1.0e-9);
        EXPECT_NEAR (g.getNodePosition (processor.inputNode->nodeID).y, 0.1, 1.0e-9);
    }
}

TEST (GraphWiring, EveryModuleCarriesItsDefaultDocument)
{
    ToneDialProcessor processor;
    struct Case
    {
        juce::AudioProcessor* module;
        const char* property;
        const char* text;
    };
    const Case cases[] = {
        { processor.ampProcessor, "ampClipperIn", "0.0" },
        { processor.ampProcessor, "ampClipperOut", "4.0" },
        { processor.ampProcessor, "ampDspOut", "0.3" },
        { processor.cabProcessor, "convolutionOut", "5.0" },
        { processor.zelta1Processor, "zeltaDrive", "20.7" },
        { processor.zelta1Processor, "zeltaAmount", "0.4" },
        { processor.zelta1Processor, "zeltaOutBoost", "3.0" },
        { processor.eqProcessor, "lowCutFreq", "40.0" },
        { processor.eqProcessor, "highShelfGain", "0.9000000000000004" },
        { processor.doublerProcessor, "delayRight", "12.4" },
        { processor.doublerProcessor, "window", "3" },
    };

    for (auto& c : cases)
    {
        // The table holds plain AudioProcessor pointers; moduleState belongs to the module base
        // class, so the cast has to succeed first.
        auto* module = dynamic_cast<HalvaneProcessorModuleBase*> (c.module);
        ASSERT_NE (module, nullptr);
        // Compares text, not numbers, so the stored spelling counts as well: "40" would fail where
        // "40.0" is expected.
        EXPECT_EQ (module->moduleState.getProperty (c.property).toString(), c.text)
            << module->getName() << "." << c.property;
    }

    // The delay keeps its developer values in a parameter tree of its own.
    auto& dev = processor.delayProcessor->devParameters;
    // The raw value is in the parameter's own range, not 0 to 1. Floats near 3850 lie about
    // 0.00024 apart, so this tolerance is wider than those of the smaller values below.
    EXPECT_NEAR (dev.getRawParameterValue ("Delay-Cutoff")->load(), 3850.0f, 1.0e-3f);
    EXPECT_NEAR (dev.getRawParameterValue ("Delay-Width")->load(), 0.7f, 1.0e-5f);
    EXPECT_NEAR (dev.getRawParameterValue ("Delay-Ping-Pong-Right-Offset")->load(), -1.8f, 1.0e-4f);
}

TEST (GraphWiring, DryBranchCompensationOfTheExample)
{
    ToneDialProcessor processor;
    // With the default parameters there is nothing to compensate, which gives the later value a
    // known start.
    EXPECT_FLOAT_EQ (processor.gainerProcessor->getGainParameter().get(), 0.0f);

    setParameter (processor, "amount", 75.0f);
    setParameter (processor, "Delay-On", 0.0f);
    // Read directly after the parameter changes, with no block processed in between, so the gain
    // has to follow the parameters themselves.
    EXPECT_NEAR (processor.gainerProcessor->getGainParameter().get(), -0.8f, 1.0e-4f);
}

// Changes the wiring 60 times while another thread renders. A rewire that ignored the callback
// lock could alter the graph in the middle of a block.
TEST (GraphWiring, InputModeTogglesWhileARenderThreadProcesses)
{
    // The host's audio thread holds the callback lock around each block, as the plug-in wrappers do.
    ToneDialProcessor processor;
    // Has to be done before the render thread starts, as it sets the processor up for the blocks
    // of 256 samples used there.
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread render (
        [&]
        {
            juce::AudioBuffer<float> audio (2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                // Refilled for each block, because processBlock writes its output over the input.
                fillSine (audio, 48000.0, 110.0, 0.3f);
                {
                    // Held for the block only. The filling and the checking happen outside, which
                    // leaves the other thread a chance to take the lock.
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (audio, midi);
                }
                if (!isFinite (audio))
                    finite = false;
                ++blocks;
            }
        });

    for (int toggle = 0; toggle < 60; ++toggle)
    {
        setMonoInputMode (processor, toggle % 2 == 0);
        // Waiting for two more blocks guarantees that one ran wholly after the toggle: the first
        // to be counted may already have been under way when the mode changed.
        const auto seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }

    running = false;
    // Joined before the result is read and before the processor and the flags the thread uses go
    // out of scope.
    render.join();
    EXPECT_TRUE (finite.load());
}
