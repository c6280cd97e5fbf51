/*
 * Drives the graph panel through synthetic mouse events, menu actions and direct calls, then
 * compares its boxes, pins, cables and windows with the graph underneath. PanelFixture joins a map
 * of stub module types, a graph and a panel, and replaces module windows with plain components it
 * counts. Tests add nodes to the graph and call syncWithGraph before they touch a box or pin,
 * since those come into being in the sync. Edits made through the mouse go the other way, from the
 * panel into the graph, and broadcast then brings the cables up to date. Positions are fractions
 * of the panel in the graph and pixels on the screen.
 */
#include "GraphEditorPanel.h"

#include "support/BareProcessor.h"
#include "support/CraftedAudio.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

using Quillfern::GraphEditorPanel;
using Quillfern::ProcessorGraph;
using Connection = ProcessorGraph::Connection;
using NodeID = ProcessorGraph::NodeID;
using NodeAndChannel = juce::AudioProcessorGraph::NodeAndChannel;

namespace
{
    // JUCE addresses a node's MIDI port by this special channel index, so pins and connections
    // carry it in the same field as an audio channel number.
    constexpr int midiChannel = juce::AudioProcessorGraph::midiChannelIndex;

    // Tests fill this by position, as in { "Nine", 9 } for name and channels, so the order of the
    // first members matters.
    struct StubOptions
    {
        juce::String name = "Stub";
        int channels = 2;
        bool midiIn = false;
        bool midiOut = false;
        bool withBypass = false;
        bool withEditor = true;
    };

    /** A module with stereo-or-wider buses, optional MIDI input, optional bypass parameter, and a
        state it records every call of. */
    class StubModule : public testing_support::BareProcessor
    {
    public:
        explicit StubModule (StubOptions o)
            : BareProcessor (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::discreteChannels (o.channels), true)
                                 .withOutput ("Output", juce::AudioChannelSet::discreteChannels (o.channels), true))
            , options (o)
        {
            // The buses start as discrete channel sets of any width. Two channels are switched to
            // a stereo layout, because the tooltip test expects the channel names L and R, which
            // belong to stereo and not to a discrete set. The layout request made here already
            // reaches this class's isBusesLayoutSupported, as the base part is complete by now.
            if (o.channels == 2)
            {
                BusesLayout layout;
                layout.inputBuses.add (juce::AudioChannelSet::stereo());
                layout.outputBuses.add (juce::AudioChannelSet::stereo());
                setBusesLayout (layout);
            }
            // addParameter hands the parameter to the processor, which deletes it; bypass is only
            // a view of it. Without the option it stays null, and getBypassParameter then reports
            // that there is none.
            if (o.withBypass)
                addParameter (bypass = new juce::AudioParameterBool ({ "bypass", 1 }, "Bypass", false));
        }

        const juce::String getName() const override { return options.name; }
        bool acceptsMidi() const override { return options.midiIn; }
        bool producesMidi() const override { return options.midiOut; }
        bool hasEditor() const override { return options.withEditor; }
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
        juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }

        void getStateInformation (juce::MemoryBlock& dest) override { dest = state; }
        void setStateInformation (const void* data, int size) override
        {
            // Each call is counted, even one with the same data or none, so a test can tell "not
            // called" from "called with nothing". Only the bytes of the latest call are kept.
            ++setStateCalls;
            received.replaceAll (data, static_cast<size_t> (juce::jmax (0, size)));
        }

        StubOptions options;
        juce::AudioParameterBool* bypass = nullptr;
        // The size is passed because the data holds a zero byte: 2 bytes, 9 letters and signs,
        // then 2 more make 13. Code that treated the state as a C string would lose the end, and
        // the round-trip comparison would fail.
        juce::MemoryBlock state { "\x01\x02spy-state\x00\xff", 13 };
        juce::MemoryBlock received;
        int setStateCalls = 0;
    };

    /** A graph of stub modules (type n builds the n-th options) in a panel of 800 x 600. */
    struct PanelFixture
    {
        // Without an argument there are three types with default options, numbered 0 to 2. The
        // number is the position in the vector and also the key that add() passes to the graph.
        explicit PanelFixture (std::vector<StubOptions> types = { {}, {}, {} })
        {
            // Each factory captures its own copy of the options, since the vector is gone once the
            // constructor ends while modules are made later.
            for (size_t i = 0; i < types.size(); ++i)
                map.emplace (static_cast<int> (i), [o = types[i]] { return std::make_unique<StubModule> (o); });

            panel.setSize (800, 600);
            // Stands in for real module windows, so tests can count how often the panel asks for a
            // new one. The lambda holds this, so the fixture must stay where it was built.
            panel.windowFactory = [this] (ProcessorGraph::Node::Ptr, int)
            {
                ++windowsMade;
                return std::make_unique<juce::Component>();
            };
        }

        // x and y are fractions of the panel, not pixels. The caller gets just the ID, so no node
        // reference is left behind that would keep a removed node alive.
        NodeID add (int type, double x, double y)
        {
            auto node = graph.addModule (type, x, y);
            return node->nodeID;
        }

        // The ID must belong to a node still in the graph; the results of the lookup and the cast
        // are used unchecked.
        StubModule& module (NodeID id)
        {
            return *dynamic_cast<StubModule*> (graph.audioGraph.getNodeForId (id)->getProcessor());
        }

        // Valid only after a sync has made the box, and only until the node's box is removed.
        GraphEditorPanel::PluginComponent& box (NodeID id) { return *panel.boxForNode (id); }

        // A pin's bounds are relative to its box and the box's position is relative to the panel,
        // so the sum is a point in panel coordinates. That is also what the cables' end points
        // use.
        juce::Point<float> pinCentre (NodeID id, int channel, bool isInput)
        {
            auto& b = box (id);
            auto* pin = b.findPin (channel, isInput);
            return (b.getPosition() + pin->getBounds().getCentre()).toFloat();
        }

        // Tests think in panel coordinates while a component expects its own, so the point is
        // converted first. The same point serves as the press position, and dragged alone marks
        // the event as a drag.
        juce::MouseEvent at (juce::Component& c, juce::Point<float> panelPosition, bool dragged = false)
        {
            const auto local = c.getLocalPoint (&panel, panelPosition);
            return testing_support::mouseEvent (c, local, juce::ModifierKeys::leftButtonModifier, local, 1, dragged);
        }

        /** Presses on a pin, moves to a point and releases there. */
        void dragFromPin (NodeID id, int channel, bool isInput, juce::Point<float> to)
        {
            auto* pin = box (id).findPin (channel, isInput);
            pin->mouseDown (at (*pin, pinCentre (id, channel, isInput)));
            pin->mouseDrag (at (*pin, to, true));
            // Read before the release, because the dragged cable no longer exists afterwards. The
            // loose end is the one opposite the pressed pin: the source end when the drag began at
            // an input, the destination end when it began at an output. Without a cable the point
            // is the origin.
            hoverEnd = panel.getDraggingCable() != nullptr ? (isInput ? panel.getDraggingCable()->sourceEndPos
                                                                      : panel.getDraggingCable()->destinationEndPos)
                                                           : juce::Point<float>();
            pin->mouseUp (at (*pin, to, true));
        }

        // Calls the listener directly. JUCE delivers change messages asynchronously, so a test
        // would otherwise have to run the message loop before the panel followed the graph.
        void broadcast() { panel.changeListenerCallback (&graph.audioGraph); }

        // The pointer leads into the menu itself, so the menu must outlive its use. The first item
        // with exactly this text wins, and null means that there is none.
        juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, const juce::String& text)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().text == text)
                    return &it.getItem();
            return nullptr;
        }

        // The order of these three matters: the graph gets the map's address and the panel a
        // reference to the graph. They are destroyed in reverse, so the panel goes first, while
        // its graph is still there.
        ModuleConstructorMap map;
        ProcessorGraph graph { &map, true, true, true };
        GraphEditorPanel panel { graph };
        juce::Point<float> hoverEnd;
        int windowsMade = 0;
    };
} // namespace

//==============================================================================
TEST (GraphEditorPanel, TwoNodesAndAConnectionGiveTwoBoxesAndACable)
{
    PanelFixture f;
    const auto a = f.add (0, 0.25, 0.25);
    const auto b = f.add (1, 0.75, 0.75);
    f.graph.addConnection ({ { a, 1 }, { b, 0 } });
    f.panel.syncWithGraph();

    ASSERT_EQ (f.panel.getBoxes().size(), 2);
    ASSERT_EQ (f.panel.getCables().size(), 1);
    // The graph's fractions become box centres: 0.25 of 800 by 600 is (200, 150), and 0.75 is
    // (600, 450).
    EXPECT_EQ (f.box (a).getBounds().getCentre(), juce::Point<int> (200, 150));
    EXPECT_EQ (f.box (b).getBounds().getCentre(), juce::Point<int> (600, 450));

    auto* cable = f.panel.getCables()[0];
    const auto [start, end] = cable->getEndPoints();
    EXPECT_EQ (start, f.pinCentre (a, 1, false));
    EXPECT_EQ (end, f.pinCentre (b, 0, true));
    EXPECT_EQ (cable->getCableColour(), juce::Colour (0xff008000));
    EXPECT_TRUE (cable->getBounds().contains (start.toInt()) && cable->getBounds().contains (end.toInt()));

    // a click at the cable's end reaches the pin, one on its middle the cable
    EXPECT_FALSE (
        cable->hitTest (juce::roundToInt (start.x) - cable->getX(), juce::roundToInt (start.y) - cable->getY()));
    // End points are in panel coordinates, whereas hitTest takes the cable's own, so the cable's
    // position is subtracted.
    const auto middle = (start + end) * 0.5f - cable->getPosition().toFloat();
    EXPECT_TRUE (cable->hitTest (juce::roundToInt (middle.x), juce::roundToInt (middle.y)));

    // Syncing must compare with what is already shown, since it runs again after each change to
    // the graph.
    f.panel.syncWithGraph();
    EXPECT_EQ (f.panel.getBoxes().size(), 2) << "a second sync adds nothing";
    EXPECT_EQ (f.panel.getCables().size(), 1);

    // Painting into an image exercises the drawing code without a screen. The picture is kept for
    // viewing and isn't compared with anything.
    juce::Image image (juce::Image::ARGB, 800, 600, true);
    juce::Graphics g (image);
    f.panel.paintEntireComponent (g, true);
    testing_support::saveArtefact (image, "graph_editor_panel_two_nodes.png");
}

TEST (GraphEditorPanel, RemovingANodeRemovesItsBoxCablesAndWindows)
{
    PanelFixture f;
    const auto a = f.add (0, 0.25, 0.25);
    const auto b = f.add (1, 0.75, 0.75);
    f.graph.addConnection ({ { a, 0 }, { b, 0 } });
    f.panel.syncWithGraph();

    auto node = f.graph.audioGraph.getNodeForId (b);
    auto* window = f.panel.openModuleWindow (node, GraphEditorPanel::genericWindow);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (f.panel.openModuleWindow (node, GraphEditorPanel::genericWindow), window) << "one window per type";
    // A window is identified by node and type together, so a second type for the same node gives a
    // second window and the count reaches 2.
    EXPECT_NE (f.panel.openModuleWindow (node, GraphEditorPanel::debugWindow), window);
    EXPECT_EQ (f.windowsMade, 2);
    // Drops the test's own counted reference, so that it doesn't keep the node alive beyond its
    // removal.
    node = nullptr;

    f.graph.removeNode (b);
    // Removal from the graph alone doesn't tidy the panel here; the change callback lets it drop
    // the box, the cable and both windows of the missing node.
    f.broadcast();

    EXPECT_EQ (f.panel.boxForNode (b), nullptr);
    EXPECT_NE (f.panel.boxForNode (a), nullptr);
    EXPECT_TRUE (f.panel.getCables().isEmpty());
    EXPECT_TRUE (f.panel.getModuleWindows().isEmpty());
}

TEST (GraphEditorPanel, WindowsOpenOnlyForModulesWithAnEditor)
{
    StubOptions noEditor;
    noEditor.withEditor = false;
    PanelFixture f ({ {}, noEditor });
    const auto a = f.add (0, 0.5, 0.5);
    const auto b = f.add (1, 0.5, 0.5);

    // The refusal must hold for each window type from 0 to 3, not just for the type that shows the
    // module's own editor.
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ (f.panel.openModuleWindow (f.graph.audioGraph.getNodeForId (b), type), nullptr);
    EXPECT_EQ (f.panel.openModuleWindow (nullptr, 0), nullptr);

    // The panel installs this hook, through which the graph can ask for a window without knowing
    // the panel.
    ASSERT_TRUE (f.graph.createWindow);
    EXPECT_NE (f.graph.createWindow (f.graph.audioGraph.getNodeForId (a), 1), nullptr);
    // The next call asks for type 2 and not 1 again: type 1 is already open, so a repeated request
    // could be answered by the existing window.
    f.graph.allowModuleWindows = false;
    EXPECT_EQ (f.graph.createWindow (f.graph.audioGraph.getNodeForId (a), 2), nullptr);
}

TEST (GraphEditorPanel, ResizingKeepsEveryBoxCentreAtItsFraction)
{
    PanelFixture f;
    const auto a = f.add (0, 0.25, 0.75);
    const auto b = f.add (1, 0.5, 0.1);
    f.graph.addConnection ({ { a, 0 }, { b, 1 } });
    f.panel.syncWithGraph();

    // The panel shrinks first and then grows from that size, without a sync in between. At 400 x
    // 300 the centres are (100, 225) and (200, 30), at 1200 x 1000 they are (300, 750) and (600,
    // 100), so the fractions give whole pixels.
    for (auto size : { juce::Point<int> (400, 300), juce::Point<int> (1200, 1000) })
    {
        f.panel.setSize (size.x, size.y);
        EXPECT_EQ (f.box (a).getBounds().getCentre(), juce::Point<int> (size.x / 4, size.y * 3 / 4));
        EXPECT_EQ (f.box (b).getBounds().getCentre(), juce::Point<int> (size.x / 2, size.y / 10));
        EXPECT_EQ (f.panel.getCables()[0]->getEndPoints().second, f.pinCentre (b, 1, true)) << "the cable follows";
    }
}

TEST (GraphEditorPanel, DraggingFromAPinConnectsOnlyWhatTheGraphAccepts)
{
    struct Case
    {
        const char* what;
        bool fromInput;
        bool toOtherNode;
        bool toInput;
        bool connects;
    };

    // A connection needs two different nodes and one pin of each direction. It may be drawn from
    // either end, which is why an input dragged to another node's output also connects.
    const Case cases[] = {
        { "output to another node's input", false, true, true, true },
        { "output to the same node's input", false, false, true, false },
        { "input to another node's input", true, true, true, false },
        { "input to another node's output", true, true, false, true },
        { "output to another node's output", false, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PanelFixture f;
        const auto a = f.add (0, 0.25, 0.25);
        const auto b = f.add (1, 0.75, 0.75);
        f.panel.syncWithGraph();

        const auto target = c.toOtherNode ? b : a;
        // Dropping 2 pixels right and 1 below the centre still hits the 16-pixel pin, yet lets the
        // test tell a snapped end, at the exact centre, from one that merely follows the mouse.
        const auto drop = f.pinCentre (target, 1, c.toInput) + juce::Point<float> (2.0f, 1.0f);
        f.dragFromPin (a, 0, c.fromInput, drop);

        EXPECT_EQ (f.hoverEnd, c.connects ? f.pinCentre (target, 1, c.toInput) : drop)
            << "the loose end snaps only to a pin that can take it";
        EXPECT_EQ (f.panel.getDraggingCable(), nullptr);
        EXPECT_EQ (f.graph.audioGraph.getConnections().size(), c.connects ? 1u : 0u);

        if (c.connects)
        {
            // A connection is stored from output to input whatever the direction of the drag.
            // Starting at input 0 of a and ending at output 1 of b therefore gives b as the
            // source.
            const Connection expected =
                c.fromInput ? Connection { { target, 1 }, { a, 0 } } : Connection { { a, 0 }, { target, 1 } };
            EXPECT_TRUE (f.graph.audioGraph.isConnected (expected));
        }
    }
}

TEST (GraphEditorPanel, ACablePulledOffMovesOrRemovesItsConnection)
{
    for (bool dropOnPin : { true, false })
    {
        SCOPED_TRACE (dropOnPin ? "dropped on another input" : "dropped on nothing");
        PanelFixture f;
        const auto a = f.add (0, 0.5, 0.2);
        const auto b = f.add (1, 0.5, 0.8);
        const Connection original { { a, 0 }, { b, 0 } };
        f.graph.addConnection (original);
        f.panel.syncWithGraph();

        auto* cable = f.panel.getCables()[0];
        const auto [start, end] = cable->getEndPoints();
        // The point lies 85 percent of the way to the destination, so that end is the nearer one
        // and comes loose. It stays short of the pin, where the cable lets clicks through.
        const auto nearEnd = start + (end - start) * 0.85f;

        cable->mouseDown (f.at (*cable, nearEnd));
        cable->mouseDrag (f.at (*cable, nearEnd + juce::Point<float> (0.0f, 3.0f), true));
        ASSERT_EQ (f.panel.getDraggingCable(), cable) << "the very cable is dragged";
        // Once the drag starts, the panel holds the cable apart from its list and the connection
        // has already left the graph. A drop on nothing then has nothing more to remove.
        EXPECT_TRUE (f.panel.getCables().isEmpty());
        EXPECT_FALSE (f.graph.audioGraph.isConnected (original));
        EXPECT_EQ (cable->connection.source, original.source) << "the end near the mouse came loose";

        // The boxes are centred at (400, 120) and (400, 480), so (20, 300) is well clear of both.
        const auto drop = dropOnPin ? f.pinCentre (b, 1, true) : juce::Point<float> (20.0f, 300.0f);
        cable->mouseUp (f.at (*cable, drop, true)); // deletes the cable

        EXPECT_EQ (f.panel.getDraggingCable(), nullptr);
        EXPECT_FALSE (f.graph.audioGraph.isConnected (original));
        EXPECT_EQ (f.graph.audioGraph.isConnected ({ { a, 0 }, { b, 1 } }), dropOnPin);

        // The release changed only the graph. The callback creates a fresh cable for the new
        // connection, or none when there isn't one.
        f.broadcast();
        EXPECT_EQ (f.panel.getCables().size(), dropOnPin ? 1 : 0);
    }
}

TEST (GraphEditorPanel, BoxSizeFollowsChannelsAndName)
{
    struct Case
    {
        const char* what;
        StubOptions options;
        int minWidth;
        int minHeight;
        bool exact;
    };

    // Only the short name has an exact width. Rendered text width depends on the fonts, so the
    // other rows give a lower bound for it, but the height is exact in each row: the long name
    // makes the box 100 high instead of 60.
    const Case cases[] = {
        { "2 in, 2 out, short name", { "Gain" }, 100, 60, true },
        { "a name wider than 300 pixels", { juce::String::repeatedString ("Wide Module Name ", 4) }, 316, 100, false },
        { "9 channels", { "Nine", 9 }, 200, 60, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PanelFixture f ({ c.options });
        const auto id = f.add (0, 0.5, 0.5);
        f.panel.syncWithGraph();
        auto& box = f.box (id);

        if (c.exact)
        {
            EXPECT_EQ (box.getWidth(), c.minWidth);
            EXPECT_EQ (box.getHeight(), c.minHeight);
        }
        else
        {
            EXPECT_GE (box.getWidth(), c.minWidth);
            EXPECT_EQ (box.getHeight(), c.minHeight);
        }
        EXPECT_EQ (box.getName(), c.options.name);
        // One input and one output pin per channel, so 9 channels give 18. None of these modules
        // uses MIDI, which would add a pin.
        EXPECT_EQ (box.getPins().size(), 2 * c.options.channels);
    }

    PanelFixture f ({ StubOptions { "Gain" } });
    const auto id = f.add (0, 0.5, 0.5);
    f.panel.syncWithGraph();
    auto& box = f.box (id);
    const auto w = box.getWidth();
    const auto h = box.getHeight();

    for (bool isInput : { true, false })
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* pin = box.findPin (channel, isInput);
            ASSERT_NE (pin, nullptr);
            // Two pins divide the width into three equal parts. In the box 100 wide they are
            // centred near 33.3 and 66.7, and the tolerance of 1 covers rounding to whole pixels.
            EXPECT_NEAR (pin->getBounds().getCentreX(), w * (channel + 1) / 3.0, 1.0);
            // Inputs sit at the top edge. Outputs end at the bottom edge, so with a height of 60
            // and 16-pixel pins they start at 44.
            EXPECT_EQ (pin->getY(), isInput ? 0 : h - 16);
            EXPECT_EQ (pin->getWidth(), 16);
        }

    EXPECT_FALSE (box.hitTest (1, 30)) << "the edge lets clicks through to the panel";
    // The first pin starts at about x 25, so x 5 is in the strip beside it.
    EXPECT_FALSE (box.hitTest (5, 4)) << "so does the pin strip outside the pins";
    EXPECT_TRUE (box.hitTest (50, 30));
}

TEST (GraphEditorPanel, AMidiInputPinComesLastInRed)
{
    StubOptions midi { "Synth" };
    midi.midiIn = true;
    PanelFixture f ({ midi, {} });
    const auto id = f.add (0, 0.5, 0.5);
    f.panel.syncWithGraph();
    auto& box = f.box (id);

    auto* pin = box.findPin (midiChannel, true);
    ASSERT_NE (pin, nullptr);
    EXPECT_EQ (pin->getTooltip(), "MIDI Input");
    EXPECT_EQ (pin->getPinColour(), juce::Colour (0xffff0000));
    // The MIDI pin must be to the right of both audio pins, which shows that its large channel
    // index isn't used as a position.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT (pin->getX(), box.findPin (channel, true)->getX());
    EXPECT_EQ (box.findPin (0, true)->getPinColour(), juce::Colour (0xff008000));
}

TEST (GraphEditorPanel, PinTooltipsNameTheBusAndChannel)
{
    PanelFixture f;
    const auto id = f.add (0, 0.5, 0.5);
    f.panel.syncWithGraph();

    struct Case
    {
        int channel;
        bool isInput;
        const char* tooltip;
    };
    // The first three rows lie on the stereo bus and use its names. Channels 2 and 4 are beyond it
    // and fall back to a plain number counted from 1, so index 4 reads 5.
    const Case cases[] = {
        { 0, true, "Input: L" },      { 1, true, "Input: R" },        { 1, false, "Output: R" },
        { 2, true, "Main Input: 3" }, { 4, false, "Main Output: 5" },
    };

    for (const auto& c : cases)
    {
        // The pin is built directly, because a box has no pins for channels its module lacks.
        GraphEditorPanel::PinComponent pin (f.panel, { id, c.channel }, c.isInput);
        EXPECT_EQ (pin.getTooltip(), juce::String (c.tooltip));
    }

    GraphEditorPanel::PinComponent orphan (f.panel, { NodeID { 999 }, 0 }, true);
    EXPECT_TRUE (orphan.getTooltip().isEmpty()) << "a missing node gives no tooltip";
}

TEST (GraphEditorPanel, NodeMenuItems)
{
    StubOptions noEditor;
    noEditor.withEditor = false;
    PanelFixture f ({ {}, noEditor });
    const auto withEditor = f.add (0, 0.3, 0.3);
    const auto without = f.add (1, 0.7, 0.7);
    f.panel.syncWithGraph();

    // The comparison below covers the order as well as the texts, so a new or moved menu item has
    // to be entered here too.
    const juce::StringArray all { "Delete this filter", "Disconnect all pins", "Toggle Bypass",  "Show GUI",
                                  "Show all programs",  "Show all parameters", "Show debug log", "Test state save/load",
                                  "Save plugin state",  "Load plugin state" };

    for (auto id : { withEditor, without })
    {
        juce::StringArray texts;
        auto menu = f.box (id).buildNodeMenu();
        // Separators are skipped, as they carry no text to compare.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator)
                texts.add (it.getItem().text);

        auto expected = all;
        if (id == without)
            expected.removeString ("Show GUI");
        EXPECT_EQ (texts, expected);
    }

    // This menu is kept while its node is removed. Its actions therefore have to look the node up
    // when they run and can't rely on the box or node they were built from.
    auto menu = f.box (withEditor).buildNodeMenu();
    f.findItem (menu, "Show all parameters")->action();
    EXPECT_EQ (f.panel.getModuleWindows().size(), 1);

    f.graph.removeNode (withEditor);
    f.findItem (menu, "Show debug log")->action();
    f.findItem (menu, "Toggle Bypass")->action();
    // The change callback hasn't run since the removal, so the window opened earlier still counts;
    // the debug log must not add a second one.
    EXPECT_EQ (f.panel.getModuleWindows().size(), 1) << "a vanished node makes the actions do nothing";
}

TEST (GraphEditorPanel, ToggleBypassFlipsParameterAndNodeTogether)
{
    StubOptions bypassable;
    bypassable.withBypass = true;
    PanelFixture f ({ bypassable });
    const auto id = f.add (0, 0.5, 0.5);
    f.panel.syncWithGraph();
    auto node = f.graph.audioGraph.getNodeForId (id);
    auto menu = f.box (id).buildNodeMenu();

    // The bypass state is visible in three places, the module's parameter, the graph node and the
    // box, and one action must move them all. The second run uses the same menu, so the action has
    // to read the current state and not the one from when the menu was built.
    f.findItem (menu, "Toggle Bypass")->action();
    EXPECT_TRUE (f.module (id).bypass->get());
    EXPECT_TRUE (node->isBypassed());
    EXPECT_TRUE (f.box (id).isBypassed());

    f.findItem (menu, "Toggle Bypass")->action();
    EXPECT_FALSE (f.module (id).bypass->get());
    EXPECT_FALSE (node->isBypassed());
    EXPECT_FALSE (f.box (id).isBypassed());
}

TEST (GraphEditorPanel, StateTestSaveAndLoad)
{
    PanelFixture f;
    const auto id = f.add (0, 0.5, 0.5);
    f.panel.syncWithGraph();
    auto& module = f.module (id);
    auto menu = f.box (id).buildNodeMenu();

    f.findItem (menu, "Test state save/load")->action();
    EXPECT_EQ (module.setStateCalls, 1);
    // Compares all 13 bytes, including the zero byte near the end.
    EXPECT_EQ (module.received, module.state) << "the module gets back exactly what it gave";

    const auto file = testing_support::scratchFile ("panel_state.bin");
    juce::File chosen = file;
    // Replaces the file dialog and answers at once. chosen is captured by reference, so assigning
    // to it later changes the file the next action gets.
    f.panel.chooseStateFile = [&chosen] (const juce::String&, bool, std::function<void (const juce::File&)> done)
    { done (chosen); };

    f.findItem (menu, "Save plugin state")->action();
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    EXPECT_EQ (saved, module.state);

    // The panel hands file contents to the module without judging them, so even this text must
    // arrive and raise the call count to 2.
    file.replaceWithText ("garbage \x01\x02 not a state at all");
    f.findItem (menu, "Load plugin state")->action();
    EXPECT_EQ (module.setStateCalls, 2);
    EXPECT_EQ (module.received.toString(), file.loadFileAsString()) << "the module decides what garbage means";

    // An empty File is what a dialog closed without a choice would give; the second path names a
    // file that doesn't exist. From here on the count has to stay at 2.
    for (auto missing : { juce::File(), file.getSiblingFile ("no_such_state.bin") })
    {
        chosen = missing;
        f.findItem (menu, "Load plugin state")->action();
        EXPECT_EQ (module.setStateCalls, 2) << "no file or an unreadable one leaves the state alone";
    }

    // Neither read: a file beyond the bound, nor a FIFO, whose opening would wait for a writer.
    const auto huge = file.getSiblingFile ("huge_state.bin");
    // One byte over the limit, so this also pins the bound itself. The file is sparse and takes up
    // little disk space despite its size.
    ASSERT_TRUE (testing_support::writeSparseFile (
        huge, (juce::int64)Quillfern::GraphEditorPanel::maxModuleStateFileBytes + 1, "<Amp/>"));
    const auto pipe = file.getSiblingFile ("state_pipe.bin");
    // mkfifo fails when the path exists, so a pipe left by an earlier run has to go first.
    pipe.deleteFile();
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& refused : { huge, pipe })
    {
        chosen = refused;
        // The counter covers the whole process, so the check below allows up to 1 MiB of unrelated
        // reading. Reading the huge file before refusing it would go far past that.
        const auto readBefore = testing_support::bytesReadByThisProcess();
        {
            // The inner scope ends the time limit right after the action, so that it measures the
            // load alone. Opening the pipe for reading would block, as nobody writes to it.
            const testing_support::FinishesWithin guard ("loading the module state " + refused.getFileName());
            f.findItem (menu, "Load plugin state")->action();
        }
        EXPECT_LT (testing_support::bytesReadByThisProcess() - readBefore, 1 << 20) << refused.getFileName();
        EXPECT_EQ (module.setStateCalls, 2) << refused.getFileName();
    }
    huge.deleteFile();
    pipe.deleteFile();
}

TEST (GraphEditorPanel, ModuleMenuOnlyInsideAGraphEditor)
{
    testing_support::ignoreXErrors();
    PanelFixture f;
    const auto rightClick = [&f] (juce::Point<float> p)
    { f.panel.mouseDown (testing_support::mouseEvent (f.panel, p, juce::ModifierKeys::rightButtonModifier, p)); };

    // Each step changes one condition. With menus off no menu object is made at all, whereas
    // outside a graph editor one is made but stays empty, so the two refusals look different to a
    // caller.
    f.graph.allowModuleMenu = false;
    f.panel.inGraphEditor = true;
    rightClick ({ 100.0f, 100.0f });
    EXPECT_EQ (f.panel.getModuleMenu(), nullptr) << "menus off";

    f.graph.allowModuleMenu = true;
    f.panel.inGraphEditor = false;
    rightClick ({ 100.0f, 100.0f });
    ASSERT_NE (f.panel.getModuleMenu(), nullptr);
    EXPECT_EQ (f.panel.getModuleMenu()->getNumItems(), 0) << "not inside a graph editor";

    f.panel.inGraphEditor = true;
    f.panel.mouseDown (testing_support::mouseEvent (
        f.panel, { 100.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier, { 100.0f, 100.0f }));
    // The menu seen here is still the empty one from the step before; a left click that opened the
    // menu would have filled it with three items.
    EXPECT_EQ (f.panel.getModuleMenu()->getNumItems(), 0) << "a plain click shows nothing";

    rightClick ({ 100.0f, 100.0f });
    // One item for each of the fixture's three default module types.
    EXPECT_EQ (f.panel.getModuleMenu()->getNumItems(), 3);
    juce::PopupMenu::dismissAllActiveMenus();
    testing_support::pumpMessages (50);

    // Menu items count from 1, because JUCE's popup menus return 0 when dismissed, so item 2 is
    // type 1. The pixel position is turned into fractions: 200 / 800 is 0.25 and 450 / 600 is
    // 0.75.
    f.panel.addModuleFromMenu (2, { 200, 450 });
    ASSERT_EQ (f.graph.audioGraph.getNumNodes(), 1);
    auto node = f.graph.audioGraph.getNodes()[0];
    EXPECT_EQ (node->properties["factoryId"], juce::var (1)) << "item 2 adds the second type";
    EXPECT_EQ (f.graph.getNodePosition (node->nodeID), juce::Point<double> (0.25, 0.75));

    f.panel.addModuleFromMenu (0, { 10, 10 });
    EXPECT_EQ (f.graph.audioGraph.getNumNodes(), 1) << "a dismissed menu adds nothing";
}

TEST (GraphEditorPanel, AMidiConnectionIsDrawnRed)
{
    // Only the first module produces MIDI and only the second accepts it, so each has a single
    // MIDI pin and the drag runs between those two.
    StubOptions source { "Keys" };
    source.midiOut = true;
    StubOptions destination { "Synth" };
    destination.midiIn = true;
    PanelFixture f ({ source, destination });
    const auto a = f.add (0, 0.3, 0.3);
    const auto b = f.add (1, 0.6, 0.6);
    f.panel.syncWithGraph();

    f.dragFromPin (a, midiChannel, false, f.pinCentre (b, midiChannel, true));
    ASSERT_TRUE (f.graph.audioGraph.isConnected ({ { a, midiChannel }, { b, midiChannel } }));

    // The drag has put the connection into the graph; the cable whose colour is checked is created
    // by this callback.
    f.broadcast();
    ASSERT_EQ (f.panel.getCables().size(), 1);
    EXPECT_EQ (f.panel.getCables()[0]->getCableColour(), juce::Colour (0xffff0000));
    EXPECT_EQ (f.box (a).findPin (midiChannel, false)->getTooltip(), "MIDI Output");
}

TEST (GraphEditorPanel, DraggingABoxMovesOnlyItsNode)
{
    PanelFixture f;
    const auto a = f.add (0, 0.5, 0.5);
    const auto b = f.add (1, 0.2, 0.8);
    f.panel.syncWithGraph();
    auto& box = f.box (a);

    // Both events use the box's own coordinates as they were at the press, so the drag distance is
    // (100, 60).
    const juce::Point<float> press { 50.0f, 30.0f };
    const auto mods = juce::ModifierKeys::leftButtonModifier;
    box.mouseDown (testing_support::mouseEvent (box, press, mods, press));
    box.mouseDrag (testing_support::mouseEvent (box, press + juce::Point<float> (100.0f, 60.0f), mods, press, 1, true));

    // The centre moves from (400, 300) to (500, 360), and the graph stores it as 500 / 800 = 0.625
    // and 360 / 600 = 0.6.
    EXPECT_EQ (f.graph.getNodePosition (a), juce::Point<double> (0.625, 0.6));
    EXPECT_EQ (f.graph.getNodePosition (b), juce::Point<double> (0.2, 0.8));
    EXPECT_EQ (box.getBounds().getCentre(), juce::Point<int> (500, 360));
    EXPECT_EQ (f.windowsMade, 0);
}

TEST (GraphEditorPanel, ADoubleClickOpensTheModulesOwnWindow)
{
    StubOptions noEditor;
    noEditor.withEditor = false;
    PanelFixture f ({ {}, noEditor });
    const auto a = f.add (0, 0.3, 0.3);
    const auto b = f.add (1, 0.7, 0.7);
    f.panel.syncWithGraph();

    const juce::Point<float> p { 50.0f, 30.0f };
    const auto doubleClick = [&] (NodeID id)
    {
        auto& box = f.box (id);
        // The last argument is the click count, which makes this a double click. Press and release
        // are both sent, as a real double click would deliver them.
        box.mouseDown (testing_support::mouseEvent (box, p, juce::ModifierKeys::leftButtonModifier, p, 2));
        box.mouseUp (testing_support::mouseEvent (box, p, {}, p, 2));
    };

    doubleClick (b);
    EXPECT_EQ (f.windowsMade, 0) << "no editor, no window";

    doubleClick (a);
    doubleClick (a);
    EXPECT_EQ (f.windowsMade, 1) << "the second double click finds the open window";

    // Switching windows off stops new ones from opening, but must not keep open ones from closing
    // when their nodes go.
    f.graph.allowModuleWindows = false;
    f.graph.clear();
    EXPECT_TRUE (f.panel.getModuleWindows().isEmpty()) << "clearing the graph closes every window";
}

TEST (GraphEditorPanel, TheNodeMenuNeedsAPopupClickAndNodeMenus)
{
    testing_support::ignoreXErrors();
    PanelFixture f;
    const auto a = f.add (0, 0.5, 0.5);
    f.panel.syncWithGraph();
    auto& box = f.box (a);
    const juce::Point<float> p { 50.0f, 30.0f };

    struct Case
    {
        bool allowNodeMenu;
        juce::ModifierKeys mods;
        bool shows;
    };
    // The first two rows each lack one of the two conditions. The row that shows a menu comes
    // last, so that the others check a box that has not had one yet.
    const Case cases[] = {
        { true, juce::ModifierKeys::leftButtonModifier, false },
        { false, juce::ModifierKeys::rightButtonModifier, false },
        { true, juce::ModifierKeys::rightButtonModifier, true },
    };

    for (const auto& c : cases)
    {
        f.graph.allowNodeMenu = c.allowNodeMenu;
        box.mouseDown (testing_support::mouseEvent (box, p, c.mods, p));
        EXPECT_EQ (box.getNodeMenu() != nullptr, c.shows);
    }

    juce::PopupMenu::dismissAllActiveMenus();
    testing_support::pumpMessages (50);
}

TEST (GraphEditorPanel, ARestoredGraphReopensItsOpenWindows)
{
    PanelFixture saved;
    const auto id = saved.add (0, 0.4, 0.6);
    auto node = saved.graph.audioGraph.getNodeForId (id);
    // Window state travels as node properties with one set of names per window type. Type 1 is
    // marked open and has a position; type 3 has the property with the value 0, which shows that
    // the value counts and not its mere presence.
    for (auto& [name, value] : { std::pair { ProcessorGraph::getOpenProp (1), 1 },
                                 std::pair { ProcessorGraph::getLastXProp (1), 123 },
                                 std::pair { ProcessorGraph::getLastYProp (1), 45 },
                                 std::pair { ProcessorGraph::getOpenProp (3), 0 } })
        node->properties.set (name, value);
    const auto xml = saved.graph.createXml();

    PanelFixture restored;
    std::vector<int> typesOpened;
    // Has to be in place before the restore, as the windows are opened during it. Recording the
    // types, and not just a count, shows which window came back.
    restored.panel.windowFactory = [&typesOpened] (ProcessorGraph::Node::Ptr, int type)
    {
        typesOpened.push_back (type);
        return std::make_unique<juce::Component>();
    };
    // Both fixtures use the same default types, so the type number saved in the XML finds its
    // factory here too.
    restored.graph.restoreFromXml (*xml);

    EXPECT_EQ (typesOpened, std::vector<int> { 1 }) << "only the window saved open reopens";
    EXPECT_EQ (restored.panel.getModuleWindows().size(), 1);
}

TEST (GraphEditorPanel, ABypassedBoxIsDrawnBrighter)
{
    StubOptions bypassable;
    bypassable.withBypass = true;
    PanelFixture f ({ bypassable });
    const auto id = f.add (0, 0.5, 0.5);
    f.panel.syncWithGraph();
    auto& box = f.box (id);

    const auto fillAt = [&box]
    {
        // A new snapshot is drawn on each call, so the second one shows the state after the
        // toggle. The pixel at x 6 and half height is inside the box, left of the first pin and
        // clear of the pin strips at top and bottom.
        const auto image = box.createComponentSnapshot (box.getLocalBounds());
        return image.getPixelAt (6, box.getHeight() / 2);
    };

    const auto plain = fillAt();
    box.toggleBypass();
    const auto bypassed = fillAt();

    // JUCE's brightness runs from 0 to 1. The margin of 0.1 demands a difference one can see and
    // not one from rounding.
    EXPECT_GT (bypassed.getBrightness(), plain.getBrightness() + 0.1f);
}
