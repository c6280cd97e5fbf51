// A developer tool: builds the product processor and shows its module graph in a window, with the
// graph's menus and module windows enabled. Built with -DTONEDIAL_BUILD_GRAPH_VIEWER=ON; never installed.

#include "GraphWindow.h"
#include "ProcessorGraph.h"
#include "processor/ToneDialProcessor.h"

namespace
{
    class GraphViewerApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "Graph Viewer"; }
        const juce::String getApplicationVersion() override { return "1.0"; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise (const juce::String&) override
        {
            processor = std::make_unique<ToneDialProcessor>();
            auto& graph = *processor->graph;
            graph.allowModuleMenu = true;
            graph.allowNodeMenu = true;
            graph.allowModuleWindows = true;

            window = std::make_unique<Quillfern::GraphWindow> (graph);
            window->onCloseButton = [this]
            {
                window = nullptr;
                quit();
            };
            window->setVisible (true);
        }

        void shutdown() override
        {
            window = nullptr;
            processor = nullptr;
        }

        void systemRequestedQuit() override
        {
            window = nullptr;
            quit();
        }

    private:
        std::unique_ptr<ToneDialProcessor> processor;
        std::unique_ptr<Quillfern::GraphWindow> window;
    };

    juce::JUCEApplicationBase* createGraphViewer()
    {
        return new GraphViewerApplication();
    }
} // namespace

// The product library brings the plug-in's own standalone application, so this tool starts its
// application itself instead of through the framework's start-up macro.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createGraphViewer;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
