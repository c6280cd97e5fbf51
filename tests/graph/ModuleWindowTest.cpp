/*
 * Opens ModuleWindows on graph nodes and checks their content, their size limits and what they
 * leave in the node's properties, where the open flag and the last position outlive the window.
 * The fixture's array owns the windows and is also handed to each of them, so that the close
 * button can remove a window from it. Further tests drive the program list and the parameter log
 * directly on a StubModule. Where a result arrives through the message loop, a test pumps messages
 * before it looks.
 */
#include "ModuleWindow.h"
#include "GraphDocumentComponent.h"
#include "GraphEditorPanel.h"
#include "ModuleDebugWindow.h"
#include "ProcessorGraph.h"
#include "modules/gainer/GainerProcessor.h"

#include "support/BareProcessor.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using Quillfern::ModuleDebugWindow;
using Quillfern::ModuleWindow;
using Quillfern::ProcessorGraph;

namespace
{
    // These two are keys of the constructor map, and addModule picks the module to build by them.
    constexpr int stubType = 0;
    constexpr int gainerType = 10;
    // The property name functions take the window type as an int.
    constexpr auto generic = static_cast<int> (ModuleWindow::Type::Generic);

    /** A module with two parameters, the second with a name longer than the log shows, and a
        chosen number of programs that records which one was selected. It claims an editor but
        makes none. */
    class StubModule : public testing_support::BareProcessor
    {
    public:
        explicit StubModule (int programs = 1)
            : numPrograms (programs)
        {
            // addParameter hands ownership to the processor, so gain is only a view of it. The
            // order of adding fixes the indices 0 and 1 that the debug log prints.
            addParameter (gain = new juce::AudioParameterFloat ({ "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
            addParameter (new juce::AudioParameterFloat (
                { "long", 1 }, "A parameter with a rather long name indeed", 0.0f, 1.0f, 0.0f));
        }

        const juce::String getName() const override { return "Stub"; }
        bool hasEditor() const override { return true; }
        int getNumPrograms() override { return numPrograms; }
        // Keeps every call rather than the latest index, so an unwanted extra selection shows up
        // in the tests.
        void setCurrentProgram (int index) override { selectedPrograms.push_back (index); }
        const juce::String getProgramName (int index) override { return "Program " + juce::String (index); }

        juce::AudioParameterFloat* gain = nullptr;
        std::vector<int> selectedPrograms;

    private:
        int numPrograms;
    };

    // Each entry is a factory that returns a new processor, so one map can serve several graphs
    // and nodes.
    ModuleConstructorMap makeModules()
    {
        ModuleConstructorMap map;
        map.emplace (stubType, [] { return std::make_unique<StubModule>(); });
        map.emplace (gainerType,
                     [] {
                         return std::make_unique<hv::GainerProcessor> (
                             juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f, 1.0f), 0.0f);
                     });
        return map;
    }

    class ModuleWindowTest : public ::testing::TestWithParam<int>
    {
    protected:
        ModuleWindowTest() { testing_support::ignoreXErrors(); }

        // The windows show editors of processors that the graph holds, so they are deleted while
        // the graph is still alive.
        ~ModuleWindowTest() override { windows.clear(); }

        // The array owns the window, and the returned pointer dangles once the window is closed or
        // the array is cleared.
        ModuleWindow* open (ProcessorGraph::Node::Ptr node, ModuleWindow::Type type)
        {
            return windows.add (new ModuleWindow (std::move (node), type, windows));
        }

        // Declared before the graph, which is constructed with its address.
        ModuleConstructorMap map = makeModules();
        ProcessorGraph graph { &map, false, true, true };
        juce::OwnedArray<ModuleWindow> windows;
    };

    // Looks at the top left corner only; the rest of the window may reach past the display.
    bool isOnSomeDisplay (juce::Rectangle<int> bounds)
    {
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            if (display.totalArea.contains (bounds.getTopLeft()))
                return true;
        return false;
    }
} // namespace

//==============================================================================
TEST_P (ModuleWindowTest, GenericWindowKeepsItsPlaceAfterClosing)
{
    auto node = graph.addModule (GetParam(), 0.5, 0.5);
    ASSERT_NE (node, nullptr);
    // The reference stays good after the window is gone, because the local node pointer keeps the
    // node alive.
    auto& properties = node->properties;

    auto* window = open (node, ModuleWindow::Type::Generic);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), node->getProcessor()->getName());
    EXPECT_TRUE ((bool)properties[ProcessorGraph::getOpenProp (generic)]);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getContentComponent()), nullptr);

    window->setTopLeftPosition (123, 45);
    // A desktop window can learn of its move through the message loop, so messages are pumped
    // before the stored position is read.
    testing_support::pumpMessages (50);
    EXPECT_EQ ((int)properties[ProcessorGraph::getLastXProp (generic)], 123);
    EXPECT_EQ ((int)properties[ProcessorGraph::getLastYProp (generic)], 45);

    // The window pointer is dead after this call, and from here on only the properties are read.
    // Closing resets the open flag but leaves the position for the next window.
    window->closeButtonPressed();
    EXPECT_TRUE (windows.isEmpty()); // the close button deletes the window
    EXPECT_FALSE ((bool)properties[ProcessorGraph::getOpenProp (generic)]);
    EXPECT_EQ ((int)properties[ProcessorGraph::getLastXProp (generic)], 123);
    EXPECT_EQ ((int)properties[ProcessorGraph::getLastYProp (generic)], 45);

    auto* reopened = open (node, ModuleWindow::Type::Generic);
    EXPECT_EQ (reopened->getPosition(), juce::Point<int> (123, 45));
    EXPECT_TRUE ((bool)properties[ProcessorGraph::getOpenProp (generic)]);
}

TEST_P (ModuleWindowTest, WindowDeletedByItsOwnerStaysMarkedOpen)
{
    auto node = graph.addModule (GetParam(), 0.5, 0.5);
    open (node, ModuleWindow::Type::Generic);
    // Deletes the window without going through closeButtonPressed, so the flag stays set. Closing
    // by the user and tearing down the owner can thus be told apart in a saved graph.
    windows.clear();
    EXPECT_TRUE ((bool)node->properties[ProcessorGraph::getOpenProp (generic)]);
}

TEST_P (ModuleWindowTest, SavedOpenWindowReopensAtItsPlaceInARestoredGraph)
{
    std::unique_ptr<juce::XmlElement> saved;
    {
        // The first document and its panel end with this scope; only the XML is carried over to
        // the second graph.
        Quillfern::GraphDocumentComponent document (graph);
        auto node = graph.addModule (GetParam(), 0.5, 0.5);
        auto* window = document.getPanel().openModuleWindow (node, generic);
        ASSERT_NE (window, nullptr);
        window->setTopLeftPosition (123, 45);
        testing_support::pumpMessages (50);
        // Saved while the window is still open and after its move has been handled, so the XML is
        // taken with the new position in the node.
        saved = graph.createXml();
    }

    ProcessorGraph restored { &map, false, true, true };
    Quillfern::GraphDocumentComponent document (restored);
    restored.restoreFromXml (*saved);

    ASSERT_EQ (restored.audioGraph.getNumNodes(), 1);
    auto node = restored.audioGraph.getNodes().getFirst();
    // The returned window is checked whether it was already there or is made by this call.
    auto* window = dynamic_cast<ModuleWindow*> (document.getPanel().openModuleWindow (node, generic));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (123, 45));
    EXPECT_EQ (window->getType(), ModuleWindow::Type::Generic);
}

// Runs each TEST_P above once per module type. The TEST_F cases below share the fixture but have
// no parameter, so they must name their module type and not call GetParam.
INSTANTIATE_TEST_SUITE_P (StubAndGainer, ModuleWindowTest, ::testing::Values (stubType, gainerType));

TEST_F (ModuleWindowTest, StoredPositionOffEveryDisplayOpensOnScreen)
{
    auto node = graph.addModule (stubType, 0.5, 0.5);
    // Set before the window is opened, since the position is looked up when it opens.
    node->properties.set (ProcessorGraph::getLastXProp (generic), -5000);
    node->properties.set (ProcessorGraph::getLastYProp (generic), -5000);

    auto* window = open (node, ModuleWindow::Type::Generic);
    testing_support::pumpMessages (50);
    EXPECT_TRUE (isOnSomeDisplay (window->getBounds())) << window->getBounds().toString();
}

TEST_F (ModuleWindowTest, EachTypeShowsItsEditor)
{
    auto node = graph.addModule (stubType, 0.5, 0.5);
    // Each call adds another window on the same node and leaves it open, so the content pointers
    // stay valid for the checks.
    const auto contentOf = [&] (ModuleWindow::Type type) { return open (node, type)->getContentComponent(); };

    // The stub makes no editor of its own: a Normal window shows the generic one.
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (contentOf (ModuleWindow::Type::Normal)), nullptr);
    EXPECT_NE (dynamic_cast<ModuleWindow::ProgramAudioProcessorEditor*> (contentOf (ModuleWindow::Type::Programs)),
               nullptr);
    EXPECT_NE (dynamic_cast<ModuleDebugWindow*> (contentOf (ModuleWindow::Type::Debug)), nullptr);
    // For a type value it doesn't know, the window is still made but has no content, and the
    // type's name is empty.
    EXPECT_EQ (contentOf (static_cast<ModuleWindow::Type> (7)), nullptr);

    EXPECT_EQ (ModuleWindow::getTypeName (ModuleWindow::Type::Debug), "Debug");
    EXPECT_EQ (ModuleWindow::getTypeName (static_cast<ModuleWindow::Type> (7)), "");
}

TEST_F (ModuleWindowTest, NormalWindowShowsTheModulesOwnPanel)
{
    auto node = graph.addModule (gainerType, 0.5, 0.5);
    auto* window = open (node, ModuleWindow::Type::Normal);
    auto* content = dynamic_cast<juce::AudioProcessorEditor*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    // JUCE registers an editor as active when it is made through the processor. A generic editor
    // constructed directly would not be found here.
    EXPECT_EQ (node->getProcessor()->getActiveEditor(), content); // made by the module itself

    windows.clear(); // the module is told its editor goes
    // The content pointer is dangling by now, so the check compares with null only.
    EXPECT_EQ (node->getProcessor()->getActiveEditor(), nullptr);
}

TEST_F (ModuleWindowTest, WindowSizeFollowsTheEditorsLimits)
{
    auto node = graph.addModule (stubType, 0.5, 0.5);
    auto* window = open (node, ModuleWindow::Type::Generic);
    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case
    {
        // Bounds meant for the content; the loop adds the window border before handing them to the
        // constrainer.
        juce::Rectangle<int> requested;
        juce::Point<int> expectedContentSize;
    };
    // The generic editor keeps 200 to 1000 wide and 300 to 10000 high; the title bar comes on top.
    for (const auto& c : { Case { { 100, 100, 50, 50 }, { 200, 300 } },
                           Case { { 100, 100, 2000, 500 }, { 1000, 500 } },
                           Case { { 100, 100, 600, 700 }, { 600, 700 } } })
    {
        const auto border = window->getContentComponentBorder();
        // The last four flags say which edges are being dragged: bottom and right, so the top left
        // corner stays put. A content request of 50 x 50 grows to 200 x 300, and 2000 x 500
        // shrinks to 1000 x 500.
        constrainer->setBoundsForComponent (window, border.addedTo (c.requested), false, false, true, true);
        const auto* content = window->getContentComponent();
        EXPECT_EQ (juce::Point<int> (content->getWidth(), content->getHeight()), c.expectedContentSize)
            << c.requested.toString();
    }
}

//==============================================================================
TEST (ProgramAudioProcessorEditor, HeightFollowsTheProgramsWithinOneRowAndFourHundred)
{
    struct Case
    {
        int programs;
        int expectedHeight;
    };
    // A row is 22 high: 3 programs give 66, 30 would need 660 and stop at 400, and none still
    // leaves room for one row.
    for (const auto& c : { Case { 3, 66 }, Case { 30, 400 }, Case { 0, 22 } })
    {
        StubModule module (c.programs);
        // Declared after the module, so it is destroyed first; a JUCE editor tells its processor
        // when it goes.
        ModuleWindow::ProgramAudioProcessorEditor editor (module);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 400, c.expectedHeight)) << c.programs;
    }
}

TEST (ProgramAudioProcessorEditor, SelectingARowSelectsThatProgram)
{
    StubModule module (5);
    ModuleWindow::ProgramAudioProcessorEditor editor (module);
    auto* list = dynamic_cast<juce::ListBox*> (editor.getChildComponent (0));
    ASSERT_NE (list, nullptr);

    list->selectRow (2);
    // Clearing the selection also notifies the list's model, but with no row. That must not reach
    // setCurrentProgram, so the record holds just the 2.
    list->deselectAllRows();
    EXPECT_EQ (module.selectedPrograms, std::vector<int> { 2 });
}

//==============================================================================
TEST (ModuleDebugWindow, LogsChangesAndGesturesInOrder)
{
    StubModule module;
    ModuleDebugWindow log (module);
    EXPECT_EQ (log.getLogLines(), juce::StringArray { "Parameter debug log started" });

    module.gain->beginChangeGesture();
    module.gain->setValueNotifyingHost (0.25f);
    module.gain->endChangeGesture();
    module.getParameters()[1]->setValueNotifyingHost (1.0f);
    // Five lines: the opening one, three for the gain and one for the long name.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return log.getLogLines().size() == 5; }));

    // The quoted value is the parameter's own text, and the brackets hold the number with four
    // decimals. The name is cut after 30 characters.
    const juce::StringArray expected { "Parameter debug log started",
                                       "gesture \"Gain\" [0]: start",
                                       "parameter change \"Gain\" [0]: \"0.25\" (0.2500)",
                                       "gesture \"Gain\" [0]: end",
                                       "parameter change \"A parameter with a rather long\" [1]: \"1.00\" (1.0000)" };
    EXPECT_EQ (log.getLogLines(), expected) << log.getLogLines().joinIntoString ("\n");
}

TEST (ModuleDebugWindow, CutsToTheNewestLinesOnlyAboveTheLimit)
{
    StubModule module;
    ModuleDebugWindow log (module);

    // The first line plus 399 changes: exactly at the limit.
    for (int i = 1; i < ModuleDebugWindow::maxLines; ++i)
        log.parameterValueChanged (0, (float)i / 1000.0f);
    log.handleAsyncUpdate();
    ASSERT_EQ (log.getLogLines().size(), 400);

    log.parameterGestureChanged (0, true);
    log.handleAsyncUpdate();
    ASSERT_EQ (log.getLogLines().size(), 401); // nothing cut at 400
    EXPECT_EQ (log.getLogLines()[0], "Parameter debug log started");

    // Of 401 lines the newest 300 are kept, so indices 0 to 100 go and the line at 101 moves to
    // the front. The gesture start moves from 400 to 299, and the new line follows at 300.
    const auto newestKept = log.getLogLines()[101];
    log.parameterGestureChanged (0, false);
    log.handleAsyncUpdate();
    ASSERT_EQ (log.getLogLines().size(), 301); // cut to 300, then the new line
    EXPECT_EQ (log.getLogLines()[0], newestKept);
    EXPECT_EQ (log.getLogLines()[299], "gesture \"Gain\" [0]: start");
    EXPECT_EQ (log.getLogLines()[300], "gesture \"Gain\" [0]: end");
}

TEST (ModuleDebugWindow, ChangesFromAnotherThreadArriveOnTheMessageThread)
{
    StubModule module;
    ModuleDebugWindow log (module);

    std::thread automation (
        [&module]
        {
            for (int i = 1; i <= 50; ++i)
                module.gain->setValueNotifyingHost ((float)i / 100.0f);
        });
    // Joined before any message is pumped, so all 50 changes are waiting when the log first gets
    // to handle them. None may be merged or lost: 1 + 50 = 51 lines, the last with 50 / 100 =
    // 0.50.
    automation.join();

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return log.getLogLines().size() == 51; }));
    EXPECT_EQ (log.getLogLines()[50], "parameter change \"Gain\" [0]: \"0.50\" (0.5000)");
}
