#pragma once

#include "ModuleConstructorMap.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Quillfern
{
    /** The processor's module graph: a framework audio-processor graph whose nodes are modules built
        by type number from a constructor table, a few display properties per node, listeners for the
        graph editor, and the saved form "FILTERGRAPH".

        Message thread only; it takes no lock. Every change it makes to the framework graph rebuilds
        the rendering order at once.
    */
    class ProcessorGraph
    {
    public:
        using NodeID = juce::AudioProcessorGraph::NodeID;
        using Node = juce::AudioProcessorGraph::Node;
        using Connection = juce::AudioProcessorGraph::Connection;

        /** Told about the node and connection changes the graph makes itself. */
        class Listener
        {
        public:
            virtual ~Listener() = default;

            virtual void nodeAdded (NodeID) = 0;
            virtual void nodeRemoved (NodeID) = 0;
            virtual void connectionAdded (const Connection&) = 0;
            virtual void connectionRemoved (const Connection&) = 0;
            virtual void graphCleared() = 0;
        };

        /** Opens (or finds) the window of a node for a window type; returns null when there is none.
            The window is owned by whoever installed the callback. */
        using WindowCreator = std::function<juce::Component*(Node::Ptr, int windowType)>;

        /** The map is not owned and must outlive the graph. */
        ProcessorGraph (ModuleConstructorMap* constructorMap,
                        bool allowModuleMenu,
                        bool allowNodeMenu,
                        bool allowModuleWindows);

        /** Tells the listeners graphCleared, then releases every node. */
        ~ProcessorGraph();

        //==============================================================================
        /** A new module of the given type, or null when no constructor is registered for it. */
        static std::unique_ptr<juce::AudioProcessor> createModule (const ModuleConstructorMap& map, int type);

        /** A registered module type and the name its module gives itself. */
        struct ModuleName
        {
            int type = -1;
            juce::String name;
        };

        /** Builds each registered module once to ask its name; in type order. */
        static std::vector<ModuleName> listModules (const ModuleConstructorMap& map);

        /** The names of listModules, in type order. */
        static juce::StringArray getAvailableModuleNames (const ModuleConstructorMap& map);

        /** Node property names of a window type (0 Normal, 1 Generic, 2 Programs, 3 Debug); any
            other number gives the bare prefix. */
        static juce::String getOpenProp (int windowType);
        static juce::String getLastXProp (int windowType);
        static juce::String getLastYProp (int windowType);

        /** Decodes a memory-block text ("<byte count>.<characters>") after checking that the count is
            a plain decimal the text can actually hold. On failure returns false and leaves dest alone. */
        static bool decodeStateText (const juce::String& text, juce::MemoryBlock& dest);

        //==============================================================================
        /** Adds a module of the given type at (x, y), not clamped; null when the type is unknown. */
        Node::Ptr addModule (int type, double x, double y);

        void removeNode (NodeID);
        void removeNode (Node*);

        /** Announces connectionAdded only when the framework graph accepted the connection. */
        void addConnection (const Connection&);

        /** Announces connectionRemoved only when the connection was there. */
        void removeConnection (const Connection&);

        /** Removes every connection of the node and announces each of them. */
        void disconnectNode (NodeID);
        void disconnectNode (Node*);

        /** Stores the node's position, each coordinate clamped to 0..1. */
        void setNodePosition (NodeID, double x, double y);

        /** The node's stored position; (0, 0) for an unknown node. */
        juce::Point<double> getNodePosition (NodeID) const;

        //==============================================================================
        /** The whole graph in its saved form; the caller owns the element. */
        std::unique_ptr<juce::XmlElement> createXml() const;

        /** Replaces the graph with a saved one. Another tag than "FILTERGRAPH" changes nothing.
            Unusable parts of the saved form are skipped with a diagnostic line. */
        void restoreFromXml (const juce::XmlElement& xml);

        /** Tells the listeners graphCleared, then removes every node. */
        void clear();

        void addListener (Listener*);
        void removeListener (Listener*);

        //==============================================================================
        /** The modules of the constructor map with their names, in type order. Built once per map
            and served from a cache afterwards, so asking again builds no module. */
        const std::vector<ModuleName>& getAvailableModules();

        /** The names of getAvailableModules, in type order. */
        juce::StringArray getAvailableModuleNames();

        /** One item per available module, ids 1, 2, 3 ... in type order, each showing its name. */
        void addModuleMenuItems (juce::PopupMenu& menu);

        /** The type of the module the menu item with this id shows; -1 for no such item. */
        int moduleTypeForMenuItem (int itemId);

        //==============================================================================
        WindowCreator createWindow;
        juce::AudioProcessorGraph audioGraph;
        ModuleConstructorMap* constructorMap;
        bool allowModuleMenu;
        bool allowNodeMenu;
        bool allowModuleWindows;
        juce::XmlElement restoredState { "RestoredState" };

    private:
        Node::Ptr createNodeFromXml (const juce::XmlElement& filter);
        static void readBusLayoutFromXml (juce::AudioProcessor::BusesLayout& layout,
                                          juce::AudioProcessor& processor,
                                          const juce::XmlElement& layoutElement,
                                          bool isInput);
        static std::unique_ptr<juce::XmlElement> createBusLayoutXml (const juce::AudioProcessor::BusesLayout& layout,
                                                                     bool isInput);

        std::unique_ptr<juce::AudioProcessor> makeModule (int type) const;

        juce::ListenerList<Listener> listeners;

        std::vector<ModuleName> moduleCache;
        const ModuleConstructorMap* moduleCacheMap = nullptr;
        bool moduleCacheValid = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorGraph)
    };
} // namespace Quillfern
