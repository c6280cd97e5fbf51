#include "GraphWindow.h"

namespace Quillfern
{
    GraphWindow::GraphWindow (ProcessorGraph& graph)
        : DocumentWindow ("Graph", juce::Colour (0xFFD3D3D3), DocumentWindow::allButtons, true)
        , documentComponent (graph)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&documentComponent, true);
        centreWithSize (800, 600);
    }

    GraphWindow::~GraphWindow()
    {
        clearContentComponent();
    }

    void GraphWindow::closeButtonPressed()
    {
        // A copy: the callback may delete this window, and with it the member.
        if (auto callback = onCloseButton)
            callback();
    }
} // namespace Quillfern
