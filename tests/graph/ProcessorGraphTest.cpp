/*
 * Exercises ProcessorGraph through its public calls on small graphs of stub modules. Helpers turn
 * connections, bus sets, events and log lines into strings, so a whole sequence and its order is
 * compared in one expectation and reads clearly when it fails. Tests on the fixture share one
 * setup: a constructor map, an event log listening to the graph, and the graph itself; they clear
 * the log after setup when setup events don't matter. The restore tests feed in hand-written XML,
 * while the round trip saves one graph and loads it into a second. TestModule::liveCount is shared
 * by the whole process, so a test must not leave a module alive.
 */
#include "ProcessorGraph.h"

#include "support/BareProcessor.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

using Quillfern::ProcessorGraph;
using Connection = ProcessorGraph::Connection;
using NodeID = ProcessorGraph::NodeID;

namespace
{
    /** A module with a settable state blob, buses that may be added and removed, and at most two
        channels per bus. */
    class TestModule : public testing_support::BareProcessor
    {
    public:
        // The Aux choice has to reach the base class as a bus layout, because the buses are fixed
        // by the BareProcessor constructor before any member of this class exists.
        TestModule (juce::String moduleName, bool withAux)
            : BareProcessor (makeBuses (withAux))
            , name (std::move (moduleName))
        {
            ++liveCount;
        }

        ~TestModule() override { --liveCount; }

        // Number of instances alive now, raised in the constructor and lowered in the destructor.
        // It is back at 0 when the graphs and temporaries that owned modules have let them go,
        // which is how the tests detect a leaked module.
        static inline int liveCount = 0;

        // What the module reports when the graph is saved, and what a restore writes back. It
        // starts empty, which the saved form shows as "0.".
        juce::MemoryBlock state;
        // Counts deliveries, so a refused state (0 calls) can be told from an applied one (1 call)
        // without looking at the bytes.
        int setStateCalls = 0;

        const juce::String getName() const override { return name; }

        void getStateInformation (juce::MemoryBlock& dest) override
        {
            dest.replaceAll (state.getData(), state.getSize());
        }
        // Copies the bytes, so the caller's buffer may go away after the call.
        void setStateInformation (const void* data, int size) override
        {
            state.replaceAll (data, (size_t)size);
            ++setStateCalls;
        }

        // Both answers must be true for a restore to change the number of buses: the layout tests
        // go from one output to two and from one to none.
        bool canAddBus (bool) const override { return true; }
        bool canRemoveBus (bool) const override { return true; }

        // Accepts every set of 0, 1 or 2 channels. Disabled sets have size 0 and so pass, which
        // lets a saved "disabled" bus be applied.
        bool isBusesLayoutSupported (const BusesLayout& layout) const override
        {
            for (auto* sets : { &layout.inputBuses, &layout.outputBuses })
                for (auto& set : *sets)
                    if (set.size() > 2)
                        return false;
            return true;
        }

    private:
        // Static because it runs while the base class is being constructed, when no member may be
        // used yet.
        static BusesProperties makeBuses (bool withAux)
        {
            const auto stereo = juce::AudioChannelSet::stereo();
            auto buses = BusesProperties().withInput ("In", stereo).withOutput ("Out", stereo);
            // The trailing false makes Aux start disabled. A test that sees "L R|C" on a Beta
            // therefore knows that something enabled the bus after construction.
            return withAux ? buses.withOutput ("Aux", juce::AudioChannelSet::mono(), false) : buses;
        }

        juce::String name;
    };

    // These numbers are the keys of the constructor map and are also what a saved graph stores as
    // factoryId, so the XML literals in the tests depend on them: value="2" there means an Alpha,
    // value="3" a Beta.
    enum ModuleType
    {
        inputType = 0,
        outputType = 1,
        alphaType = 2, // stereo in, stereo out
        betaType = 3   // stereo in, stereo out plus a mono "Aux" output that starts disabled
    };

    // Holds functions rather than modules, so each lookup can build a fresh instance. The two IO
    // types come from JUCE and are not TestModules, so testModule() returns null for their nodes.
    ModuleConstructorMap makeTestModules()
    {
        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

        return {
            { inputType, [] { return std::make_unique<IO> (IO::audioInputNode); } },
            { outputType, [] { return std::make_unique<IO> (IO::audioOutputNode); } },
            { alphaType, [] { return std::make_unique<TestModule> ("Alpha", false); } },
            { betaType, [] { return std::make_unique<TestModule> ("Beta", true); } },
        };
    }

    // Writes source, then destination, each as node:channel. Channel 0 of node 1 into channel 1 of
    // node 3 becomes "1:0>3:1".
    std::string str (const Connection& c)
    {
        return std::to_string (c.source.nodeID.uid) + ":" + std::to_string (c.source.channelIndex) + ">"
               + std::to_string (c.destination.nodeID.uid) + ":" + std::to_string (c.destination.channelIndex);
    }

    // Builds the connection from plain numbers without checking them, so tests can also make
    // impossible ones such as channel 5 of a stereo module.
    Connection conn (juce::uint32 src, int srcChannel, juce::uint32 dst, int dstChannel)
    {
        return { { NodeID (src), srcChannel }, { NodeID (dst), dstChannel } };
    }

    /** Records every notification as a line of text. */
    struct EventLog : ProcessorGraph::Listener
    {
        // Kept in arrival order across all five notifications, so one comparison also proves how
        // node and connection events are interleaved.
        std::vector<std::string> events;

        void nodeAdded (NodeID id) override { events.push_back ("nodeAdded " + std::to_string (id.uid)); }
        void nodeRemoved (NodeID id) override { events.push_back ("nodeRemoved " + std::to_string (id.uid)); }
        void connectionAdded (const Connection& c) override { events.push_back ("connectionAdded " + str (c)); }
        void connectionRemoved (const Connection& c) override { events.push_back ("connectionRemoved " + str (c)); }
        void graphCleared() override { events.push_back ("graphCleared"); }
    };

    // Keeps the graph's own node order instead of sorting, so the expectations built on it check
    // the order as well as the ids.
    std::vector<juce::uint32> nodeIds (const ProcessorGraph& graph)
    {
        std::vector<juce::uint32> ids;
        for (auto* node : graph.audioGraph.getNodes())
            ids.push_back (node->nodeID.uid);
        return ids;
    }

    // Keeps the order in which the graph lists its connections, which need not be the order in
    // which a test added them.
    std::vector<std::string> connections (const ProcessorGraph& graph)
    {
        std::vector<std::string> result;
        for (auto& c : graph.audioGraph.getConnections())
            result.push_back (str (c));
        return result;
    }

    // Keeps the order of the set, since that is the order in which the properties appear in the
    // saved form.
    std::vector<std::string> propertyNames (const juce::NamedValueSet& properties)
    {
        std::vector<std::string> names;
        for (auto& p : properties)
            names.push_back (p.name.toString().toStdString());
        return names;
    }

    /** Bus sets of one side as "L R|C|disabled". */
    std::string describeSide (const juce::AudioProcessor& processor, bool isInput)
    {
        juce::StringArray sets;
        for (int i = 0; i < processor.getBusCount (isInput); ++i)
        {
            // A disabled set has no speakers and would give an empty string, so it is spelled out.
            // A stereo bus followed by a disabled one reads "L R|disabled"; a side without buses
            // gives "".
            const auto set = processor.getChannelLayoutOfBus (isInput, i);
            sets.add (set.isDisabled() ? "disabled" : set.getSpeakerArrangementAsString());
        }
        return sets.joinIntoString ("|").toStdString();
    }

    std::vector<std::string> logLines (const testing_support::ScopedLogCapture& log)
    {
        std::vector<std::string> lines;
        for (auto& l : log.lines())
            lines.push_back (l.toStdString());
        return lines;
    }

    // Returns a copy, because the parsed document is owned by a local pointer. The check is an
    // EXPECT since a fatal ASSERT cannot be used in a function that returns a value. After a
    // failure the stand-alone UNPARSABLE element keeps the caller running, and its tag is not
    // FILTERGRAPH.
    juce::XmlElement parse (const std::string& text)
    {
        const auto xml = juce::parseXML (juce::String (text));
        EXPECT_NE (xml, nullptr) << text;
        return xml != nullptr ? *xml : juce::XmlElement ("UNPARSABLE");
    }

    // Null both when the id is unknown and when the node holds another kind of processor, such as
    // an IO node. The pointer belongs to the node and ends with it, so fetch it again after a
    // restore or a clear.
    TestModule* testModule (const ProcessorGraph& graph, juce::uint32 id)
    {
        auto* node = graph.audioGraph.getNodeForId (NodeID (id));
        return node != nullptr ? dynamic_cast<TestModule*> (node->getProcessor()) : nullptr;
    }

    /** A graph over the test modules whose own buses are enabled, so the IO nodes have two
        channels each, with an event log attached. */
    class ProcessorGraphTest : public ::testing::Test
    {
    protected:
        ProcessorGraphTest()
        {
            // Has to come before any IO node is added: those nodes take their channels from the
            // graph when they join it, and the tests connect channels 0 and 1 of both.
            graph.audioGraph.enableAllBuses();
            graph.addListener (&log);
        }

        // The graph keeps a pointer to this map, so it is declared first and destroyed last.
        ModuleConstructorMap map = makeTestModules();
        EventLog log; // declared before the graph: the graph's destructor still notifies it
        ProcessorGraph graph { &map, false, true, true };
    };
} // namespace

//==============================================================================
TEST (ProcessorGraphStatics, CreatesModulesByTypeNumber)
{
    // Key 7 is found by a lookup but holds nothing that could be called, unlike key 9, which is
    // absent. Both must give null rather than a failed call.
    auto map = makeTestModules();
    map[7] = {}; // registered without a function

    EXPECT_EQ (ProcessorGraph::createModule (map, alphaType)->getName(), "Alpha");
    EXPECT_EQ (ProcessorGraph::createModule (map, inputType)->getName(), "Audio Input");
    EXPECT_EQ (ProcessorGraph::createModule (map, 9), nullptr);
    EXPECT_EQ (ProcessorGraph::createModule (map, 7), nullptr);

    auto names = ProcessorGraph::getAvailableModuleNames (map);
    // Sorting makes the comparison independent of the order in which the names were returned.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Alpha", "Audio Input", "Audio Output", "Beta" }));
    // Also covers the Alpha built above for its name: that temporary is gone at the end of its
    // statement.
    EXPECT_EQ (TestModule::liveCount, 0) << "the modules built for their names are deleted again";
}

TEST (ProcessorGraphStatics, WindowPropertyNames)
{
    struct Case
    {
        int type;
        const char* open;
        const char* lastX;
        const char* lastY;
    };

    // Types 0 to 3 have a suffix of their own. The last two rows sit just outside that range on
    // either side and get the bare prefix, not an error.
    const Case cases[] = {
        { 0, "uiopen_Normal", "uiLastX_Normal", "uiLastY_Normal" },
        { 1, "uiopen_Generic", "uiLastX_Generic", "uiLastY_Generic" },
        { 2, "uiopen_Programs", "uiLastX_Programs", "uiLastY_Programs" },
        { 3, "uiopen_Debug", "uiLastX_Debug", "uiLastY_Debug" },
        { 4, "uiopen_", "uiLastX_", "uiLastY_" },
        { -1, "uiopen_", "uiLastX_", "uiLastY_" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EXPECT_EQ (ProcessorGraph::getOpenProp (c.type), c.open);
        EXPECT_EQ (ProcessorGraph::getLastXProp (c.type), c.lastX);
        EXPECT_EQ (ProcessorGraph::getLastYProp (c.type), c.lastY);
    }
}

TEST (ProcessorGraphStatics, DecodeStateTextChecksTheSizePrefix)
{
    struct Case
    {
        const char* text;
        bool accepted;
        size_t size;
    };

    // Four characters carry three bytes; a few characters of slack are allowed on top.
    const Case cases[] = {
        { "0.", true, 0 },
        { "3.abcd", true, 3 },
        { " \n3.abcd\n ", true, 3 },
        { "6.abcd", true, 6 },
        { "7.abcd", false, 0 },
        { "999999999.abc", false, 0 },
        { "99999999999999999999999999999999.abc", false, 0 },
        { "-1.abc", false, 0 },
        { "+3.abcd", false, 0 },
        { "3x.abcd", false, 0 },
        { ".abcd", false, 0 },
        { "abcd", false, 0 },
        { "", false, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Starts with known content, so a refused text that cleared or resized the block before
        // failing would be noticed.
        juce::MemoryBlock dest ("keep", 4);
        EXPECT_EQ (ProcessorGraph::decodeStateText (c.text, dest), c.accepted);

        if (c.accepted)
            EXPECT_EQ (dest.getSize(), c.size);
        else
            EXPECT_EQ (dest, juce::MemoryBlock ("keep", 4)) << "a refused text leaves the block alone";
    }

    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    juce::Random random (42);
    // 1001 bytes are 8008 bits, which is not a multiple of 6: 1334 characters carry 8004 bits and
    // one more carries the last 4. The size therefore exercises a partly filled final character.
    juce::MemoryBlock original (1001);
    random.fillBitsRandomly (original.getData(), original.getSize());

    juce::MemoryBlock decoded;
    // Ties the decoder to JUCE's own encoder. It is an ASSERT because comparing the blocks means
    // nothing if decoding was refused.
    ASSERT_TRUE (ProcessorGraph::decodeStateText (original.toBase64Encoding(), decoded));
    EXPECT_EQ (decoded, original);
}

//==============================================================================
TEST_F (ProcessorGraphTest, AddModuleSetsPropertiesAndAnnounces)
{
    // Type 9 is not in the map, so the call must return null and leave neither a node nor an event
    // behind.
    EXPECT_EQ (graph.addModule (9, 0.5, 0.5), nullptr);
    EXPECT_EQ (graph.audioGraph.getNumNodes(), 0);
    EXPECT_TRUE (log.events.empty()) << "no nodeAdded for an unknown type";

    auto alpha = graph.addModule (alphaType, -0.5, 2.0);
    auto beta = graph.addModule (betaType, 0.25, 0.75);
    ASSERT_NE (alpha, nullptr);
    ASSERT_NE (beta, nullptr);

    // Ids start at 1, and the failed call above used none up.
    EXPECT_EQ (alpha->nodeID.uid, 1u);
    EXPECT_EQ (beta->nodeID.uid, 2u);
    // The list has no uid: the id lives in the node and is written separately when the graph is
    // saved.
    EXPECT_EQ (propertyNames (alpha->properties), (std::vector<std::string> { "x", "y", "factoryId" }));
    EXPECT_EQ (graph.getNodePosition (alpha->nodeID), juce::Point<double> (-0.5, 2.0)) << "not clamped";
    EXPECT_TRUE (alpha->properties["factoryId"].isInt());
    EXPECT_EQ ((int)beta->properties["factoryId"], betaType);
    // Aux is built disabled, so the "C" (its mono set) shows that addModule enabled it.
    EXPECT_EQ (describeSide (*beta->getProcessor(), false), "L R|C") << "all buses enabled";
    EXPECT_EQ (log.events, (std::vector<std::string> { "nodeAdded 1", "nodeAdded 2" }));
}

TEST_F (ProcessorGraphTest, SetNodePositionClamps)
{
    struct Case
    {
        double x, y;
        double expectedX, expectedY;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Both coordinates are held to 0..1: -0.5 becomes 0 and 2.0 becomes 1. Infinity ends at the
    // upper bound, and NaN, which compares false with everything, must end at 0 rather than pass
    // through.
    const Case cases[] = {
        { -0.5, 2.0, 0.0, 1.0 },
        { 0.25, 0.75, 0.25, 0.75 },
        { nan, std::numeric_limits<double>::infinity(), 0.0, 1.0 },
    };

    auto node = graph.addModule (alphaType, 0.5, 0.5);

    // All rows move the same node, so each one also overwrites the position left by the row
    // before.
    for (auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.x) + ", " + std::to_string (c.y));
        graph.setNodePosition (node->nodeID, c.x, c.y);
        EXPECT_EQ (graph.getNodePosition (node->nodeID), juce::Point<double> (c.expectedX, c.expectedY));
    }

    // An unknown id is ignored when setting and reads back as the origin. Neither call may create
    // a node, hence the count of 1.
    graph.setNodePosition (NodeID (42), 0.5, 0.5);
    EXPECT_EQ (graph.getNodePosition (NodeID (42)), juce::Point<double>());
    EXPECT_EQ (graph.audioGraph.getNumNodes(), 1);
}

TEST_F (ProcessorGraphTest, AnnouncesOnlyAcceptedConnections)
{
    struct Case
    {
        Connection connection;
        bool accepted;
    };

    // Two stereo Alphas with ids 1 and 2, so channels 0 and 1 are the valid ones on either side.
    graph.addModule (alphaType, 0.5, 0.5);
    graph.addModule (alphaType, 0.5, 0.5);
    log.events.clear();

    // The order of the rows matters: the second is refused because the first has already made the
    // same connection.
    const Case cases[] = {
        { conn (1, 0, 2, 0), true },  { conn (1, 0, 2, 0), false }, // already there
        { conn (1, 0, 9, 0), false },                               // no such node
        { conn (1, 5, 2, 0), false },                               // no such channel
        { conn (1, 1, 1, 1), false },                               // onto itself
        { conn (1, 1, 2, 1), true },
    };

    // Built from the accepted rows alone, so an event for a refused connection makes the lists
    // differ, as does a missing one.
    std::vector<std::string> expected;
    for (auto& c : cases)
    {
        SCOPED_TRACE (str (c.connection));
        graph.addConnection (c.connection);
        if (c.accepted)
            expected.push_back ("connectionAdded " + str (c.connection));
    }
    EXPECT_EQ (log.events, expected);
    EXPECT_EQ (connections (graph), (std::vector<std::string> { "1:0>2:0", "1:1>2:1" }));

    log.events.clear();
    graph.removeConnection (conn (1, 0, 2, 0));
    // The connection is gone by now, so the second removal changes nothing and must add no event.
    graph.removeConnection (conn (1, 0, 2, 0));
    EXPECT_EQ (log.events, (std::vector<std::string> { "connectionRemoved 1:0>2:0" }));
}

TEST_F (ProcessorGraphTest, DisconnectNodeAnnouncesItsConnectionsInGraphOrder)
{
    for (int i = 0; i < 3; ++i)
        graph.addModule (alphaType, 0.5, 0.5);

    // Added out of order on purpose. The expected removals run by source node and channel instead,
    // 1:0, 1:1, 2:0. The connection 1:0>3:1 does not touch node 2 and has to survive.
    for (auto& c : { conn (2, 0, 3, 0), conn (1, 1, 2, 1), conn (1, 0, 3, 1), conn (1, 0, 2, 0) })
        graph.addConnection (c);
    log.events.clear();

    graph.disconnectNode (NodeID (2));
    EXPECT_EQ (log.events,
               (std::vector<std::string> {
                   "connectionRemoved 1:0>2:0", "connectionRemoved 1:1>2:1", "connectionRemoved 2:0>3:0" }));
    EXPECT_EQ (connections (graph), (std::vector<std::string> { "1:0>3:1" }));

    log.events.clear();
    // An unknown id is a no-op, and so is the foreign node below; the empty log is checked once
    // for both.
    graph.disconnectNode (NodeID (42));

    // A second graph numbers its nodes from 1 again. If the pointer overload went by id alone, the
    // foreign node would stand for our node 1 and 1:0>3:1 would be lost.
    ProcessorGraph other (&map, false, false, false);
    auto foreign = other.addModule (alphaType, 0.5, 0.5); // same id 1, but not our node
    graph.disconnectNode (foreign.get());
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (connections (graph), (std::vector<std::string> { "1:0>3:1" }));

    // The same overload with a node of this graph, to show that the refusal above came from
    // ownership and not from the kind of argument.
    graph.disconnectNode (graph.audioGraph.getNodeForId (NodeID (1)));
    EXPECT_EQ (log.events, (std::vector<std::string> { "connectionRemoved 1:0>3:1" }));
}

TEST_F (ProcessorGraphTest, RemoveNodeByIdOrPointer)
{
    graph.addModule (alphaType, 0.5, 0.5);
    graph.addModule (alphaType, 0.5, 0.5);
    log.events.clear();

    ProcessorGraph other (&map, false, false, false);
    // Shares id 1 with our first node, so removing it by id alone would take the wrong node out.
    // The check below expects both of ours to remain.
    auto foreign = other.addModule (alphaType, 0.5, 0.5);

    // Three arguments that match nothing here: an unknown id, a node of another graph and null.
    // None may change the graph or notify.
    graph.removeNode (NodeID (42));
    graph.removeNode (foreign.get());
    graph.removeNode (static_cast<ProcessorGraph::Node*> (nullptr));
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (nodeIds (graph), (std::vector<juce::uint32> { 1, 2 }));

    graph.removeNode (NodeID (1));
    // The pointer comes from this graph, so it works like the id. The nodes have no connections,
    // which is why nodeRemoved is the complete event list.
    graph.removeNode (graph.audioGraph.getNodeForId (NodeID (2)));
    EXPECT_EQ (log.events, (std::vector<std::string> { "nodeRemoved 1", "nodeRemoved 2" }));
    EXPECT_EQ (graph.audioGraph.getNumNodes(), 0);
}

TEST_F (ProcessorGraphTest, ListenerRegistrationClearAndDestruction)
{
    // Null must be dropped at registration, since a stored null listener would be called on the
    // next event.
    graph.addListener (nullptr);
    // If the same listener were stored twice, the log would hold "nodeAdded 1" twice.
    graph.addListener (&log); // already registered
    // The returned pointer is not kept. Nodes are reference counted, so holding it would keep the
    // module alive after clear() and liveCount at 1.
    graph.addModule (alphaType, 0.5, 0.5);
    EXPECT_EQ (log.events, (std::vector<std::string> { "nodeAdded 1" }));

    graph.clear();
    EXPECT_EQ (log.events.back(), "graphCleared");
    EXPECT_EQ (graph.audioGraph.getNumNodes(), 0);
    EXPECT_EQ (TestModule::liveCount, 0);

    // From here on the graph must stay silent towards the log, which the next added module
    // confirms.
    graph.removeListener (&log);
    log.events.clear();
    graph.addModule (alphaType, 0.5, 0.5);
    EXPECT_TRUE (log.events.empty());

    // Declared outside the block because the graph notifies it from its destructor, at the closing
    // brace.
    EventLog ownLog;
    {
        ProcessorGraph local (&map, false, false, false);
        local.addListener (&ownLog);
        local.addModule (alphaType, 0.5, 0.5);
    }
    // Destruction is announced as one graphCleared, with no nodeRemoved for the node still inside.
    EXPECT_EQ (ownLog.events, (std::vector<std::string> { "nodeAdded 1", "graphCleared" }));
}

//==============================================================================
TEST_F (ProcessorGraphTest, SavedFormOfASmallGraph)
{
    auto in = graph.addModule (inputType, 0.1, 0.5);
    auto out = graph.addModule (outputType, 0.9, 0.5);
    auto alpha = graph.addModule (alphaType, 0.5, 0.25);
    // The list copies the pointers, not the nodes, so the property lands on the real nodes. Being
    // set last, it is saved after x, y and factoryId.
    for (auto& node : { in, out, alpha })
        node->properties.set ("nodeInstanceId", 0);

    // Two bytes are 16 bits and need three characters of 6 bits each, so the STATE text is the
    // size, a dot and three characters. The IO nodes hold no state and give "0.".
    testModule (graph, 3)->state = juce::MemoryBlock ("hi", 2);

    for (auto& c : { conn (1, 0, 3, 0), conn (1, 1, 3, 1), conn (3, 0, 2, 0), conn (3, 1, 2, 1) })
        graph.addConnection (c);

    auto format = juce::XmlElement::TextFormat().withoutHeader();
    // The expected text below uses plain line feeds, while JUCE's default text format ends lines
    // with a carriage return as well.
    format.newLineChars = "\n";
    const auto text = graph.createXml()->toString (format).toStdString();

    // The saved format, pinned character by character, so a change here means that graphs saved
    // earlier may read differently. The uid comes from the node id and precedes the stored
    // properties, doubles have the type name "float", nodes come before connections, and the
    // connections follow the graph's order.
    const char* expected = R"(<FILTERGRAPH>
  <FILTER>
    <PROPERTY name="uid" type="int" value="1"/>
    <PROPERTY name="x" type="float" value="0.1"/>
    <PROPERTY name="y" type="float" value="0.5"/>
    <PROPERTY name="factoryId" type="int" value="0"/>
    <PROPERTY name="nodeInstanceId" type="int" value="0"/>
    <STATE>0.</STATE>
    <LAYOUT>
      <INPUTS>
        <BUS index="0" LAYOUT="L R"/>
      </INPUTS>
      <OUTPUTS>
        <BUS index="0" LAYOUT="L R"/>
      </OUTPUTS>
    </LAYOUT>
  </FILTER>
  <FILTER>
    <PROPERTY name="uid" type="int" value="2"/>
    <PROPERTY name="x" type="float" value="0.9"/>
    <PROPERTY name="y" type="float" value="0.5"/>
    <PROPERTY name="factoryId" type="int" value="1"/>
    <PROPERTY name="nodeInstanceId" type="int" value="0"/>
    <STATE>0.</STATE>
    <LAYOUT>
      <INPUTS>
        <BUS index="0" LAYOUT="L R"/>
      </INPUTS>
      <OUTPUTS>
        <BUS index="0" LAYOUT="L R"/>
      </OUTPUTS>
    </LAYOUT>
  </FILTER>
  <FILTER>
    <PROPERTY name="uid" type="int" value="3"/>
    <PROPERTY name="x" type="float" value="0.5"/>
    <PROPERTY name="y" type="float" value="0.25"/>
    <PROPERTY name="factoryId" type="int" value="2"/>
    <PROPERTY name="nodeInstanceId" type="int" value="0"/>
    <STATE>2.nkF</STATE>
    <LAYOUT>
      <INPUTS>
        <BUS index="0" LAYOUT="L R"/>
      </INPUTS>
      <OUTPUTS>
        <BUS index="0" LAYOUT="L R"/>
      </OUTPUTS>
    </LAYOUT>
  </FILTER>
  <CONNECTION srcFilter="1" srcChannel="0" dstFilter="3" dstChannel="0"/>
  <CONNECTION srcFilter="1" srcChannel="1" dstFilter="3" dstChannel="1"/>
  <CONNECTION srcFilter="3" srcChannel="0" dstFilter="2" dstChannel="0"/>
  <CONNECTION srcFilter="3" srcChannel="1" dstFilter="2" dstChannel="1"/>
</FILTERGRAPH>
)";
    EXPECT_EQ (text, expected);
}

TEST_F (ProcessorGraphTest, WindowPropertiesBecomeFilterAttributes)
{
    auto plain = graph.addModule (alphaType, 0.5, 0.5);
    auto openedByWindow = graph.addModule (alphaType, 0.5, 0.5);
    auto positioned = graph.addModule (alphaType, 0.5, 0.5);

    // Sets the flag without a position, so the two position attributes must still appear, as empty
    // strings.
    openedByWindow->properties.set (ProcessorGraph::getOpenProp (1), true);
    positioned->properties.set (ProcessorGraph::getLastXProp (0), 120);
    positioned->properties.set (ProcessorGraph::getLastYProp (0), 40);
    // A flag of 0 still counts as present: it is the existence of the flag, not its value, that
    // brings the attributes out.
    positioned->properties.set (ProcessorGraph::getOpenProp (0), 0);
    positioned->properties.set (ProcessorGraph::getLastXProp (3), 7); // no open flag: no attributes

    struct Expected
    {
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    // One entry per node in the order added. Attributes are compared in order too: x, y, then the
    // open flag.
    const Expected expected[] = {
        { {} },
        { { { "uiLastX_Generic", "" }, { "uiLastY_Generic", "" }, { "uiopen_Generic", "1" } } },
        { { { "uiLastX_Normal", "120" }, { "uiLastY_Normal", "40" }, { "uiopen_Normal", "0" } } },
    };

    const auto xml = graph.createXml();
    int i = 0;
    for (auto* filter : xml->getChildWithTagNameIterator ("FILTER"))
    {
        SCOPED_TRACE (i);
        std::vector<std::pair<std::string, std::string>> attributes;
        for (int a = 0; a < filter->getNumAttributes(); ++a)
            attributes.emplace_back (filter->getAttributeName (a).toStdString(),
                                     filter->getAttributeValue (a).toStdString());
        EXPECT_EQ (attributes, expected[i++].attributes);
    }
    // Three filters must have been visited; with none, the loop above would have checked nothing.
    ASSERT_EQ (i, 3);

    // The open flag is a node property like the others.
    auto* openProperty = xml->getChildElement (1)->getChildElement (4);
    // Child 1 of the document is the second filter. Its children 0 to 3 are uid, x, y and
    // factoryId, so the flag set afterwards is child 4.
    ASSERT_NE (openProperty, nullptr);
    EXPECT_EQ (openProperty->getStringAttribute ("name"), "uiopen_Generic");
    EXPECT_EQ (openProperty->getStringAttribute ("type"), "bool");
    EXPECT_EQ (openProperty->getStringAttribute ("value"), "1");
}

TEST_F (ProcessorGraphTest, RoundTripIntoANewGraph)
{
    graph.addModule (inputType, 0.1, 0.5);
    graph.addModule (outputType, 0.9, 0.5);
    // Takes id 3 and is removed again below, which leaves 1, 2, 4 and 5. A restore that numbered
    // its nodes afresh would give 3 and 4 to the last two and break the saved connections.
    auto gone = graph.addModule (alphaType, 0.3, 0.3);
    auto alpha = graph.addModule (alphaType, 0.4, 0.6);
    auto beta = graph.addModule (betaType, 0.6, 0.4);
    graph.removeNode (gone->nodeID); // ids are kept as they are, gaps included

    juce::MemoryBlock alphaState (300);
    // Seeded, so the 300 bytes are the same in each run.
    juce::Random (7).fillBitsRandomly (alphaState.getData(), alphaState.getSize());
    testModule (graph, 4)->state = alphaState;
    testModule (graph, 5)->state = juce::MemoryBlock ("beta settings", 13);

    // Makes Beta differ from a freshly added one, which would read "L R" in and "L R|C" out. The
    // restored layout can then come from nothing but the saved LAYOUT.
    auto betaLayout = beta->getProcessor()->getBusesLayout();
    betaLayout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    betaLayout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (beta->getProcessor()->setBusesLayout (betaLayout));

    // One property per kind of value, so each conversion to a saved type name and back is covered:
    // int, string, double, bool and a 64-bit integer.
    alpha->properties.set ("nodeInstanceId", 0);
    alpha->properties.set ("label", "lead");
    alpha->properties.set ("mix", 0.75);
    alpha->properties.set ("armed", true);
    alpha->properties.set ("big", (juce::int64)1 << 40); // no saved type: comes back empty
    // Set as a bool here but expected back as an int, because the window attributes are read after
    // the properties and replace their values.
    alpha->properties.set (ProcessorGraph::getOpenProp (0), true);
    alpha->properties.set (ProcessorGraph::getLastXProp (0), 10);
    alpha->properties.set (ProcessorGraph::getLastYProp (0), 20);

    // Beta's input is mono by now, so Alpha feeds its channel 0 alone. Output 0 of Beta goes to
    // both channels of the output node, which covers one source with two destinations.
    const Connection saved[] = {
        conn (1, 0, 4, 0), conn (1, 1, 4, 1), conn (4, 0, 5, 0), conn (5, 0, 2, 0), conn (5, 0, 2, 1)
    };
    for (auto& c : saved)
        graph.addConnection (c);

    const auto xml = graph.createXml();

    EventLog restoredLog; // outlives the graph, which tells its listeners when it is destroyed
    ProcessorGraph restored (&map, false, true, true);
    // The second graph needs the same buses as the first before the restore, or its IO nodes would
    // lack the channels that the saved connections use.
    restored.audioGraph.enableAllBuses();
    restored.addListener (&restoredLog);

    juce::Component parent, window, other;
    // The window is added first and so starts at index 0, behind the other component. That gives
    // bringing it to the front a visible effect.
    parent.addAndMakeVisible (window);
    parent.addAndMakeVisible (other);
    std::vector<std::pair<juce::uint32, int>> windowCalls;
    // Stands for the code that opens windows: it records which node and window type were asked for
    // and hands back a component that the test still owns.
    restored.createWindow = [&] (ProcessorGraph::Node::Ptr node, int type) -> juce::Component*
    {
        windowCalls.emplace_back (node->nodeID.uid, type);
        return &window;
    };

    // Captures from here on, so the log check covers the restore and not the setup.
    testing_support::ScopedLogCapture capture;
    restored.restoreFromXml (*xml);

    EXPECT_TRUE (capture.lines().isEmpty()) << capture.lines().joinIntoString ("\n");
    // The graph keeps a copy of what it was restored from. The false asks for the same attribute
    // order too.
    EXPECT_TRUE (restored.restoredState.isEquivalentTo (xml.get(), false));
    EXPECT_EQ (nodeIds (restored), (std::vector<juce::uint32> { 1, 2, 4, 5 }));
    EXPECT_EQ (connections (restored), connections (graph));
    // The old content is cleared first, then all nodes are added, then the connections, since a
    // connection needs both of its ends to exist.
    EXPECT_EQ (restoredLog.events,
               (std::vector<std::string> { "graphCleared",
                                           "nodeAdded 1",
                                           "nodeAdded 2",
                                           "nodeAdded 4",
                                           "nodeAdded 5",
                                           "connectionAdded 1:0>4:0",
                                           "connectionAdded 1:1>4:1",
                                           "connectionAdded 4:0>5:0",
                                           "connectionAdded 5:0>2:0",
                                           "connectionAdded 5:0>2:1" }));

    for (auto* node : graph.audioGraph.getNodes())
    {
        SCOPED_TRACE (node->nodeID.uid);
        auto* copy = restored.audioGraph.getNodeForId (node->nodeID);
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getProcessor()->getName(), node->getProcessor()->getName());
        // A restored node holds its id a second time as a property, because every saved PROPERTY
        // is stored on the node, the uid included.
        EXPECT_EQ ((int)copy->properties["uid"], (int)node->nodeID.uid);
        EXPECT_EQ (graph.getNodePosition (node->nodeID), restored.getNodePosition (node->nodeID));

        // The framework sets the IO nodes' buses itself when they join a graph.
        if (auto* module = dynamic_cast<TestModule*> (node->getProcessor()))
        {
            EXPECT_EQ (dynamic_cast<TestModule*> (copy->getProcessor())->state, module->state);
            EXPECT_EQ (describeSide (*copy->getProcessor(), true), describeSide (*module, true));
            EXPECT_EQ (describeSide (*copy->getProcessor(), false), describeSide (*module, false));
        }
    }

    // Checked against fixed text as well, since the comparison above would also pass if both
    // graphs had the same wrong layout.
    EXPECT_EQ (describeSide (*testModule (restored, 5), true), "C");
    EXPECT_EQ (describeSide (*testModule (restored, 5), false), "L R|disabled");

    // The names come back in saved order, with uid in front. "big" keeps its place although its
    // value is lost.
    auto& props = restored.audioGraph.getNodeForId (NodeID (4))->properties;
    EXPECT_EQ (propertyNames (props),
               (std::vector<std::string> { "uid",
                                           "x",
                                           "y",
                                           "factoryId",
                                           "nodeInstanceId",
                                           "label",
                                           "mix",
                                           "armed",
                                           "big",
                                           "uiopen_Normal",
                                           "uiLastX_Normal",
                                           "uiLastY_Normal" }));
    EXPECT_TRUE (props["nodeInstanceId"].isInt());
    EXPECT_EQ (props["label"], juce::var ("lead"));
    EXPECT_TRUE (props["mix"].isDouble());
    EXPECT_EQ ((double)props["mix"], 0.75);
    EXPECT_TRUE (props["armed"].isBool());
    EXPECT_TRUE ((bool)props["armed"]);
    EXPECT_TRUE (props["big"].isVoid());
    EXPECT_TRUE (props["uiopen_Normal"].isInt()) << "window attributes come back as ints";
    EXPECT_EQ ((int)props["uiopen_Normal"], 1);
    EXPECT_EQ ((int)props["uiLastX_Normal"], 10);
    EXPECT_EQ ((int)props["uiLastY_Normal"], 20);

    // One call in all: node 4 was the one saved with an open flag, and 0 is the window type of
    // that flag.
    EXPECT_EQ (windowCalls, (std::vector<std::pair<juce::uint32, int>> { { 4, 0 } }));
    EXPECT_EQ (parent.getIndexOfChildComponent (&window), 1) << "the reopened window is brought to the front";

    // Saved again, a restored node carries its id twice: the node id, then the kept property.
    const auto again = restored.createXml();
    auto* firstFilter = again->getChildByName ("FILTER");
    EXPECT_EQ (firstFilter->getChildElement (0)->getStringAttribute ("name"), "uid");
    EXPECT_EQ (firstFilter->getChildElement (1)->getStringAttribute ("name"), "uid");
}

TEST_F (ProcessorGraphTest, RestoreIgnoresAnotherRootTag)
{
    // Gives the graph something to lose: a restore that cleared before checking the root tag would
    // drop this node and log graphCleared.
    graph.addModule (alphaType, 0.5, 0.5);
    log.events.clear();

    testing_support::ScopedLogCapture capture;
    graph.restoreFromXml (parse (R"(<GRAPH><FILTER><PROPERTY name="uid" type="int" value="7"/>
                                       <PROPERTY name="factoryId" type="int" value="2"/></FILTER></GRAPH>)"));

    EXPECT_EQ (nodeIds (graph), (std::vector<juce::uint32> { 1 }));
    EXPECT_TRUE (log.events.empty());
    EXPECT_TRUE (capture.lines().isEmpty());
    // The kept copy still has its initial tag, so the refused document was not stored either.
    EXPECT_TRUE (graph.restoredState.hasTagName ("RestoredState"));
}

TEST_F (ProcessorGraphTest, RestoreFromAnElementInsideTheKeptCopy)
{
    // The filter sits one level too deep. A restore looks at direct children of the root, so
    // nothing is added, yet the entire document is kept in restoredState.
    graph.restoreFromXml (parse (R"(<FILTERGRAPH><FILTERGRAPH><FILTER>
        <PROPERTY name="uid" type="int" value="3"/><PROPERTY name="factoryId" type="int" value="2"/>
      </FILTER></FILTERGRAPH></FILTERGRAPH>)"));
    EXPECT_EQ (graph.audioGraph.getNumNodes(), 0);

    // The argument lives inside the copy that the restore replaces.
    graph.restoreFromXml (*graph.restoredState.getChildByName ("FILTERGRAPH"));
    // Node 3 can appear only if the inner element was still readable, so the restore must not
    // overwrite the kept copy before it has finished with the argument.
    EXPECT_EQ (nodeIds (graph), (std::vector<juce::uint32> { 3 }));
    EXPECT_EQ (graph.restoredState.getNumChildElements(), 1);
}

TEST_F (ProcessorGraphTest, RestoreSkipsUnusableFilters)
{
    struct Case
    {
        const char* name;
        const char* filter; // restored after a good FILTER with uid 1
        std::vector<juce::uint32> nodes;
        std::vector<std::string> logLines;
    };

    // The uid is judged after all properties of a filter have been read, so 0 followed by 6 is
    // accepted as 6. Text that is no number reads as 0 and is refused like it. Negative ids are
    // refused because node ids are unsigned: -1 would turn into 4294967295. With a duplicate uid
    // the first filter keeps the id. A nameless property costs the property but not its filter.
    const Case cases[] = {
        { "no factoryId",
          R"(<FILTER><PROPERTY name="uid" type="int" value="5"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: skipped FILTER with uid 5: no factoryId" } },
        { "no uid",
          R"(<FILTER><PROPERTY name="factoryId" type="int" value="2"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: skipped FILTER without uid" } },
        { "uid -1",
          R"(<FILTER><PROPERTY name="uid" type="int" value="-1"/><PROPERTY name="factoryId" type="int" value="2"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: refused FILTER with uid -1" } },
        { "uid 0",
          R"(<FILTER><PROPERTY name="uid" type="int" value="0"/><PROPERTY name="factoryId" type="int" value="2"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: refused FILTER with uid 0" } },
        { "uid negative",
          R"(<FILTER><PROPERTY name="uid" type="int" value="-42"/><PROPERTY name="factoryId" type="int" value="2"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: refused FILTER with uid -42" } },
        { "uid not a number",
          R"(<FILTER><PROPERTY name="uid" type="int" value="one"/><PROPERTY name="factoryId" type="int" value="2"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: refused FILTER with uid 0" } },
        { "uid in use",
          R"(<FILTER><PROPERTY name="uid" type="int" value="1"/><PROPERTY name="factoryId" type="int" value="3"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: skipped FILTER with uid 1: uid already in use" } },
        { "unregistered type",
          R"(<FILTER><PROPERTY name="uid" type="int" value="5"/><PROPERTY name="factoryId" type="int" value="9"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: skipped FILTER with uid 5: unregistered factoryId 9" } },
        { "factoryId -1",
          R"(<FILTER><PROPERTY name="uid" type="int" value="5"/><PROPERTY name="factoryId" type="int" value="-1"/></FILTER>)",
          { 1 },
          { "ProcessorGraph: skipped FILTER with uid 5: unregistered factoryId -1" } },
        { "later uid overrides an earlier one",
          R"(<FILTER><PROPERTY name="uid" type="int" value="0"/><PROPERTY name="factoryId" type="int" value="2"/>
             <PROPERTY name="uid" type="int" value="6"/></FILTER>)",
          { 1, 6 },
          {} },
        { "property without name",
          R"(<FILTER><PROPERTY name="uid" type="int" value="5"/><PROPERTY name="factoryId" type="int" value="2"/>
             <PROPERTY type="int" value="3"/></FILTER>)",
          { 1, 5 },
          { "ProcessorGraph: skipped PROPERTY without name in FILTER with uid 5" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The graph is reused for all rows, so each restore after the first also has to clear what
        // the previous row left behind.
        log.events.clear();

        const auto xml = parse (std::string ("<FILTERGRAPH><FILTER><PROPERTY name=\"uid\" type=\"int\" value=\"1\"/>"
                                             "<PROPERTY name=\"factoryId\" type=\"int\" value=\"2\"/></FILTER>")
                                + c.filter + "</FILTERGRAPH>");
        testing_support::ScopedLogCapture capture;
        graph.restoreFromXml (xml);

        EXPECT_EQ (nodeIds (graph), c.nodes);
        EXPECT_EQ (logLines (capture), c.logLines);

        // A skipped filter must show up in the log lines alone. The events hold graphCleared and
        // one nodeAdded per surviving node.
        std::vector<std::string> expectedEvents { "graphCleared" };
        for (auto id : c.nodes)
            expectedEvents.push_back ("nodeAdded " + std::to_string (id));
        EXPECT_EQ (log.events, expectedEvents);
    }
}

TEST_F (ProcessorGraphTest, RestoreReadsBusLayouts)
{
    struct Case
    {
        const char* name;
        const char* layout; // content of the LAYOUT element of an Alpha module (stereo in, stereo out)
        const char* inputs;
        const char* outputs;
        std::vector<std::string> logLines;
    };

    // Each row starts from a new Alpha, "L R" on both sides. A side that is absent stays as it is,
    // whereas an empty OUTPUTS element means no buses and removes the one there. With indices 0
    // and 1 a second bus is added. An index out of range is logged and skipped, and the other
    // buses of that side are still applied: with 0 and 8 the result is "C".
    const Case cases[] = {
        { "sets from text",
          R"(<INPUTS><BUS index="0" LAYOUT="C"/></INPUTS><OUTPUTS><BUS index="0" LAYOUT="disabled"/></OUTPUTS>)",
          "C",
          "disabled",
          {} },
        { "empty LAYOUT keeps the current set",
          R"(<INPUTS><BUS index="0" LAYOUT=""/></INPUTS><OUTPUTS><BUS index="0" LAYOUT="C"/></OUTPUTS>)",
          "L R",
          "C",
          {} },
        { "a missing side is left alone", R"(<INPUTS><BUS index="0" LAYOUT="C"/></INPUTS>)", "C", "L R", {} },
        { "a bus is added for a higher index",
          R"(<OUTPUTS><BUS index="0" LAYOUT="L R"/><BUS index="1" LAYOUT="C"/></OUTPUTS>)",
          "L R",
          "L R|C",
          {} },
        { "buses beyond the saved ones are removed", R"(<OUTPUTS/>)", "L R", "", {} },
        { "index 8 is skipped",
          R"(<OUTPUTS><BUS index="0" LAYOUT="C"/><BUS index="8" LAYOUT="L R"/></OUTPUTS>)",
          "L R",
          "C",
          { "ProcessorGraph: skipped OUTPUTS BUS with index 8" } },
        { "index -1 is skipped",
          R"(<INPUTS><BUS index="-1" LAYOUT="C"/><BUS index="0" LAYOUT="L R"/></INPUTS>)",
          "L R",
          "L R",
          { "ProcessorGraph: skipped INPUTS BUS with index -1" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto xml = parse (std::string ("<FILTERGRAPH><FILTER><PROPERTY name=\"uid\" type=\"int\" value=\"1\"/>"
                                             "<PROPERTY name=\"factoryId\" type=\"int\" value=\"2\"/><LAYOUT>")
                                + c.layout + "</LAYOUT></FILTER></FILTERGRAPH>");
        testing_support::ScopedLogCapture capture;
        graph.restoreFromXml (xml);

        // Fetched again for each row, because the restore has replaced the module of the row
        // before.
        auto* module = testModule (graph, 1);
        ASSERT_NE (module, nullptr);
        EXPECT_EQ (describeSide (*module, true), c.inputs);
        EXPECT_EQ (describeSide (*module, false), c.outputs);
        EXPECT_EQ (logLines (capture), c.logLines);
    }
}

TEST_F (ProcessorGraphTest, RestoreRefusesBadStateText)
{
    struct Case
    {
        const char* text;
        bool applied;
    };

    // The refused rows cover a size far beyond what three characters can carry, a signed size, a
    // missing dot and an empty element. The accepted one needs three characters for its two bytes.
    const Case cases[] = {
        { "2.Wc2", true }, // a valid two-byte state
        { "999999999.abc", false }, { "-4.abcd", false }, { "garbage without a dot", false }, { "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto xml = parse (std::string ("<FILTERGRAPH><FILTER><PROPERTY name=\"uid\" type=\"int\" value=\"3\"/>"
                                             "<PROPERTY name=\"factoryId\" type=\"int\" value=\"2\"/><STATE>")
                                + c.text + "</STATE></FILTER></FILTERGRAPH>");
        testing_support::ScopedLogCapture capture;
        graph.restoreFromXml (xml);

        auto* module = testModule (graph, 3);
        ASSERT_NE (module, nullptr) << "the module is restored without its state";
        // The restore builds a new module for each row, so the count does not add up across rows.
        EXPECT_EQ (module->setStateCalls, c.applied ? 1 : 0);
        EXPECT_EQ (module->state.getSize(), c.applied ? 2u : 0u);
        // An empty STATE element is reported as refused, while the filters in the other restore
        // tests have no STATE at all and log nothing.
        EXPECT_EQ (logLines (capture),
                   c.applied ? std::vector<std::string> {}
                             : std::vector<std::string> { "ProcessorGraph: refused STATE of FILTER with uid 3" });
    }
}

TEST_F (ProcessorGraphTest, RestoreAnnouncesOnlyConnectionsTheGraphTook)
{
    // The bad connections stand before and after the good one, so the restore has to carry on
    // after a refusal. Node 7 does not exist and channel -3 is not valid.
    const auto xml = parse (R"(<FILTERGRAPH>
        <FILTER><PROPERTY name="uid" type="int" value="1"/><PROPERTY name="factoryId" type="int" value="2"/></FILTER>
        <FILTER><PROPERTY name="uid" type="int" value="2"/><PROPERTY name="factoryId" type="int" value="2"/></FILTER>
        <CONNECTION srcFilter="1" srcChannel="0" dstFilter="7" dstChannel="0"/>
        <CONNECTION srcFilter="1" srcChannel="0" dstFilter="2" dstChannel="0"/>
        <CONNECTION srcFilter="1" srcChannel="-3" dstFilter="2" dstChannel="1"/>
      </FILTERGRAPH>)");

    testing_support::ScopedLogCapture capture;
    graph.restoreFromXml (xml);

    EXPECT_EQ (connections (graph), (std::vector<std::string> { "1:0>2:0" }));
    EXPECT_EQ (log.events,
               (std::vector<std::string> { "graphCleared", "nodeAdded 1", "nodeAdded 2", "connectionAdded 1:0>2:0" }));
    // Unlike an unusable filter, a connection that the graph refuses is dropped without a log
    // line.
    EXPECT_TRUE (capture.lines().isEmpty());
}

//==============================================================================
namespace
{
    /** A module named after its type number that counts how often its type was built. */
    class CountedModule : public testing_support::BareProcessor
    {
    public:
        explicit CountedModule (int moduleType)
            : BareProcessor (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
            , type (moduleType)
        {
        }

        // Contains the type number, so the menu text reveals which type an item really builds.
        const juce::String getName() const override { return "Module " + juce::String (type); }

        int type;
    };

    /** Types 0 to 8 and 10, registered in a shuffled order, each constructor counting its calls. */
    struct ShuffledModuleMap
    {
        // The lambdas capture this, so the object has to stay where it was constructed: a copy's
        // map would still count into the original.
        ShuffledModuleMap()
        {
            // Type 9 is left out, so a type cannot be derived from a position: the tenth type in
            // ascending order is 10. The shuffled registration keeps insertion order from passing
            // for type order.
            for (int type : { 6, 10, 2, 8, 0, 5, 3, 7, 1, 4 })
                map.emplace (type,
                             [this, type]
                             {
                                 // A type not seen before starts at 0, so an entry exists just for
                                 // the types that were built.
                                 ++constructed[type];
                                 return std::make_unique<CountedModule> (type);
                             });
        }

        ModuleConstructorMap map;
        std::map<int, int> constructed;
    };
} // namespace

TEST (ProcessorGraphModuleMenu, EveryItemAddsTheModuleItShows)
{
    ShuffledModuleMap modules;
    ProcessorGraph graph { &modules.map, true, true, true };

    juce::PopupMenu menu;
    graph.addModuleMenuItems (menu);

    std::vector<std::pair<int, juce::String>> items;
    // Reads the items back from the finished menu, so the test sees the ids and texts a user would
    // get.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().text);

    // Ascending by number. Ordered by text, "Module 10" would come right after "Module 1".
    const std::vector<int> expectedTypes { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10 };
    ASSERT_EQ (items.size(), expectedTypes.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& [itemId, text] = items[i];
        SCOPED_TRACE (text.toStdString());
        // Item ids count from 1, because a JUCE popup menu returns 0 when nothing was chosen.
        EXPECT_EQ (itemId, static_cast<int> (i) + 1);
        EXPECT_EQ (text, "Module " + juce::String (expectedTypes[i])) << "items come in type order";

        // Goes the way a menu click does, from item id to type to module. Comparing the new
        // module's name with the item text catches a mapping that uses another order than the
        // menu.
        const auto type = graph.moduleTypeForMenuItem (itemId);
        auto node = graph.addModule (type, 0.5, 0.5);
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getProcessor()->getName(), text) << "the item adds the module whose name it shows";
    }

    // Item 10 is type 10, although item 9 is type 8. The ids on either side of the range, 0 and
    // 11, give -1.
    EXPECT_EQ (graph.moduleTypeForMenuItem (static_cast<int> (items.size())), 10);
    EXPECT_EQ (graph.moduleTypeForMenuItem (0), -1);
    EXPECT_EQ (graph.moduleTypeForMenuItem (static_cast<int> (items.size()) + 1), -1);
}

TEST (ProcessorGraphModuleMenu, NamesAreBuiltOnceAndServedFromTheCache)
{
    ShuffledModuleMap modules;
    ProcessorGraph graph { &modules.map, true, true, true };

    // The static version builds every module to ask its name. Clearing the counts afterwards
    // leaves only what the graph's cached version builds.
    const auto uncached = ProcessorGraph::getAvailableModuleNames (modules.map);
    modules.constructed.clear();

    const auto first = graph.getAvailableModuleNames();
    // Alternates menu and name list, since both need the names and should draw on the same cache.
    for (int i = 0; i < 20; ++i)
    {
        juce::PopupMenu menu;
        graph.addModuleMenuItems (menu);
        EXPECT_EQ (graph.getAvailableModuleNames(), first);
    }

    EXPECT_EQ (first, uncached) << "the cache gives what building every module gives";
    for (auto& [type, calls] : modules.constructed)
        EXPECT_LE (calls, 1) << "type " << type;
    // Together with the limit of one call per type, ten entries mean that each of the ten types
    // was built exactly once.
    EXPECT_EQ (modules.constructed.size(), 10u) << "every type was asked for its name once";
}

TEST (ProcessorGraphModuleMenu, ANewConstructorMapRefreshesTheNames)
{
    ShuffledModuleMap modules;
    ProcessorGraph graph { &modules.map, true, true, true };
    // Fills the cache from the first map, so that stale names would show after the switch.
    EXPECT_EQ (graph.getAvailableModuleNames().size(), 10);

    ModuleConstructorMap other;
    other.emplace (3, [] { return std::make_unique<CountedModule> (3); });
    // The pointer is assigned directly, with no call to tell the graph, so the graph has to notice
    // by itself that its cached names belong to another map.
    graph.constructorMap = &other;
    EXPECT_EQ (graph.getAvailableModuleNames(), juce::StringArray ({ "Module 3" }));

    // Without a map the list is empty, not the last one cached. It also leaves the graph with no
    // pointer to the second map, which is destroyed before the graph.
    graph.constructorMap = nullptr;
    EXPECT_TRUE (graph.getAvailableModuleNames().isEmpty());
}
