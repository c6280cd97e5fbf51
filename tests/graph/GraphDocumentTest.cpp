/*
 * Checks how a graph document divides its area between panel and tooltip bar, when the bar shows a
 * tip, and how an editor and a window host the document. The first tests call the static helpers
 * tipFor and splitArea with plain values and need no graph. The rest build a whole product
 * processor and view its graph through documents, editors and windows. These views refer to a
 * graph they don't own, so the fixture's processor has to outlive them.
 */
#include "GraphDocumentComponent.h"
#include "GraphEditor.h"
#include "GraphEditorPanel.h"
#include "GraphWindow.h"
#include "ModuleWindow.h"
#include "ProcessorGraph.h"
#include "processor/ToneDialProcessor.h"

#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using Quillfern::GraphDocumentComponent;
using TooltipBar = GraphDocumentComponent::TooltipBar;

namespace
{
    struct Tipped : juce::Component, juce::SettableTooltipClient
    {
        Tipped() { setTooltip ("Input: L"); }
    };
} // namespace

TEST (GraphDocumentTooltipBar, ShowsTheTooltipOnlyOfAFreeUnpressedClient)
{
    Tipped pin;
    struct Case
    {
        juce::TooltipClient* client;
        bool buttonDown;
        bool blockedByModal;
        const char* expected;
    };
    // The first row is the one that shows a tip. The next two each change a single condition of
    // it, so a failure points at that condition, and the last shows that a null client is allowed.
    const Case cases[] = {
        { &pin, false, false, "Input: L" },
        { &pin, true, false, "" },
        { &pin, false, true, "" },
        { nullptr, false, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TooltipBar::tipFor (c.client, c.buttonDown, c.blockedByModal), c.expected)
            << c.buttonDown << c.blockedByModal;
}

TEST (GraphDocumentLayout, BarTakesTheBottomTwentyPixelsOrAllOfALowerArea)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> panel;
        juce::Rectangle<int> bar;
    };
    // At height 400 the bar takes 20 and leaves 380 for the panel. At 15 there is less than the
    // bar wants, so it takes all 15 and the panel's height is 0, not -5.
    const Case cases[] = {
        { 400, { 0, 0, 600, 380 }, { 0, 380, 600, 20 } },
        { 15, { 0, 0, 600, 0 }, { 0, 0, 600, 15 } },
    };
    for (const auto& c : cases)
    {
        const auto [panel, bar] = GraphDocumentComponent::splitArea ({ 0, 0, 600, c.height });
        EXPECT_EQ (panel, c.panel) << c.height;
        EXPECT_EQ (bar, c.bar) << c.height;
    }
}

//==============================================================================
namespace
{
    class GraphDocumentOnProductTest : public ::testing::Test
    {
    protected:
        GraphDocumentOnProductTest() { testing_support::ignoreXErrors(); }

        ToneDialProcessor processor;
        // Bound through the processor, so it must stay declared after it: members are initialised
        // in order of declaration.
        Quillfern::ProcessorGraph& graph = *processor.graph;
    };
} // namespace

TEST_F (GraphDocumentOnProductTest, DocumentShowsEveryNodeAndSplitsItsHeight)
{
    GraphDocumentComponent document (graph);
    EXPECT_EQ (document.getPanel().getBoxes().size(), graph.audioGraph.getNumNodes());

    struct Case
    {
        int height;
        int panelHeight;
        int barY;
        int barHeight;
    };
    // The same document is resized from one case to the next, so its layout has to follow each new
    // size and not only the first.
    for (const auto& c : { Case { 400, 380, 380, 20 }, Case { 15, 0, 0, 15 } })
    {
        document.setSize (600, c.height);
        EXPECT_EQ (document.getPanel().getBounds(), juce::Rectangle<int> (0, 0, 600, c.panelHeight)) << c.height;
        EXPECT_EQ (document.getTooltipBar().getBounds(), juce::Rectangle<int> (0, c.barY, 600, c.barHeight))
            << c.height;
    }

    document.setSize (1000, 640);
    testing_support::pumpMessages (50);
    EXPECT_TRUE (testing_support::saveArtefact (document.createComponentSnapshot (document.getLocalBounds()),
                                                "graph_document_product.png"));
}

TEST_F (GraphDocumentOnProductTest, HostsSizeTitleAndCloseTheirDocument)
{
    Quillfern::GraphEditor editor (processor, graph);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_TRUE (editor.getDocument().getPanel().inGraphEditor);
    EXPECT_EQ (editor.getDocument().getBounds(), editor.getLocalBounds());

    auto window = std::make_unique<Quillfern::GraphWindow> (graph);
    EXPECT_EQ (window->getName(), "Graph");
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xFFD3D3D3));
    EXPECT_FALSE (window->getDocument().getPanel().inGraphEditor);
    EXPECT_EQ (window->getScreenBounds().getCentre(),
               juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre());

    window->closeButtonPressed(); // no callback: nothing happens
    ASSERT_NE (window, nullptr);
    // The callback destroys the window while its own closeButtonPressed is still on the stack. The
    // window must therefore touch none of its members once the callback has returned.
    window->onCloseButton = [&window] { window = nullptr; };
    window->closeButtonPressed();
    EXPECT_EQ (window, nullptr);
}

TEST_F (GraphDocumentOnProductTest, PanelOpensModuleWindowsThatCloseThemselves)
{
    GraphDocumentComponent document (graph);
    auto& panel = document.getPanel();
    auto node = graph.audioGraph.getNodes().getLast();
    const auto generic = static_cast<int> (Quillfern::ModuleWindow::Type::Generic);

    auto* window = dynamic_cast<Quillfern::ModuleWindow*> (panel.openModuleWindow (node, generic));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (panel.openModuleWindow (node, generic), window); // one window per node and type

    // Closing also clears the node's open flag for this type, which would otherwise still mark the
    // window as open. The old pointer isn't used again; the last check only asks that the panel
    // can open a window once more.
    window->closeButtonPressed();
    EXPECT_FALSE ((bool)node->properties[Quillfern::ProcessorGraph::getOpenProp (generic)]);
    EXPECT_NE (panel.openModuleWindow (node, generic), nullptr);
}

TEST_F (GraphDocumentOnProductTest, ModuleMenuOpensInAGraphEditorOnly)
{
    graph.allowModuleMenu = true;
    Quillfern::GraphEditor editor (processor, graph);
    Quillfern::GraphWindow window (graph);

    struct Case
    {
        const char* host;
        Quillfern::GraphEditorPanel& panel;
        bool offersModules;
    };
    // Both panels show the same graph with module menus allowed, so the host is the one thing that
    // differs. The window's panel still creates a menu object, but an empty one, which is why the
    // loop tests for null and for the item count separately.
    const Case cases[] = {
        { "editor", editor.getDocument().getPanel(), true },
        { "window", window.getDocument().getPanel(), false },
    };
    for (const auto& c : cases)
    {
        const juce::Point<float> emptySpace { 5.0f, 5.0f };
        c.panel.mouseDown (
            testing_support::mouseEvent (c.panel, emptySpace, juce::ModifierKeys::rightButtonModifier, emptySpace));
        ASSERT_NE (c.panel.getModuleMenu(), nullptr) << c.host;
        EXPECT_EQ (c.panel.getModuleMenu()->getNumItems() > 0, c.offersModules) << c.host;
        // The menu is taken down and the message loop run, so that it can't linger into the next
        // case or past the end of the test.
        juce::PopupMenu::dismissAllActiveMenus();
        testing_support::pumpMessages (50);
    }
}
