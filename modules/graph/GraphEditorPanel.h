#pragma once

#include "ProcessorGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Quillfern
{
    /** The canvas of the module graph editor: one box per node of a ProcessorGraph, one cable per
        connection, rebuilt from the graph whenever its framework graph broadcasts a change. Pins are
        dragged into connections, cables pulled off to move or remove them, and a window per node and
        window type is opened through windowFactory and owned here.

        Message thread only.
    */
    class GraphEditorPanel : public juce::Component, public juce::ChangeListener, public ProcessorGraph::Listener
    {
    public:
        using NodeID = juce::AudioProcessorGraph::NodeID;
        using NodeAndChannel = juce::AudioProcessorGraph::NodeAndChannel;
        using Connection = juce::AudioProcessorGraph::Connection;

        class PluginComponent;
        class PinComponent;
        class ConnectorComponent;

        /** Window types, as the graph's window properties number them. */
        enum WindowType
        {
            normalWindow = 0,
            genericWindow = 1,
            programsWindow = 2,
            debugWindow = 3
        };

        /** Builds the window of a node for a window type; null when there is none. */
        using WindowFactory = std::function<std::unique_ptr<juce::Component> (ProcessorGraph::Node::Ptr, int)>;

        /** Asks for a file for saving (save true) or loading a module state; calls back with the
            chosen file, or with no file when the choice was abandoned. */
        using StateFileChooser =
            std::function<void (const juce::String& title, bool save, std::function<void (const juce::File&)> done)>;

        /** The graph is not owned and must outlive the panel. */
        explicit GraphEditorPanel (ProcessorGraph& graph);
        ~GraphEditorPanel() override;

        //==============================================================================
        /** Brings boxes and cables in line with the graph. */
        void syncWithGraph();

        /** The open window of the node and type, or a new one from windowFactory; null for a null
            node, a node without an editor, or no factory. */
        juce::Component* openModuleWindow (ProcessorGraph::Node::Ptr node, int windowType);

        /** Deletes an open module window; a window the panel does not own is left alone. */
        void closeModuleWindow (juce::Component* window);

        const juce::OwnedArray<juce::Component>& getModuleWindows() const noexcept { return moduleWindows; }

        /** Builds the module menu and, inside a graph editor, shows it; the choice adds a module at
            the click position. */
        void showPopupMenu (juce::Point<int> position);

        /** Adds the module a module-menu item shows, at a position in panel coordinates. */
        void addModuleFromMenu (int itemId, juce::Point<int> position);

        /** One item per available module, ids from 1, in type order. */
        void addModuleItems (juce::PopupMenu& menu);

        /** The module menu last built, or null. */
        juce::PopupMenu* getModuleMenu() const noexcept { return moduleMenu.get(); }

        void startCableDrag (NodeAndChannel source, NodeAndChannel destination, const juce::MouseEvent& e);
        void moveCableEnd (const juce::MouseEvent& e);
        void finishCableDrag (const juce::MouseEvent& e);

        PinComponent* pinAt (juce::Point<float> position) const;
        PluginComponent* boxForNode (NodeID nodeId) const;
        ConnectorComponent* cableForConnection (const Connection& connection) const;

        const juce::OwnedArray<PluginComponent>& getBoxes() const noexcept { return boxes; }
        const juce::OwnedArray<ConnectorComponent>& getCables() const noexcept { return cables; }
        ConnectorComponent* getDraggingCable() const noexcept { return draggingCable.get(); }

        ProcessorGraph& getGraph() const noexcept { return graph; }

        //==============================================================================
        /** Set by the graph editor that hosts the panel: the module menu shows only there. */
        bool inGraphEditor = false;

        /** Builds module windows; empty until the owner sets it. */
        WindowFactory windowFactory;

        /** Picks the files of the node menu's state save and load; empty means a native chooser. */
        StateFileChooser chooseStateFile;

        /** The largest module state file the node menu loads, its size checked before it is read. A
            module's state is a few properties, under a kB; a whole project's is at most a few MB. */
        static constexpr size_t maxModuleStateFileBytes = 8 * 1024 * 1024;

        //==============================================================================
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        void nodeAdded (NodeID) override {}
        void nodeRemoved (NodeID) override {}
        void connectionAdded (const Connection&) override {}
        void connectionRemoved (const Connection&) override {}
        void graphCleared() override;

    private:
        struct OpenWindow
        {
            NodeID nodeId;
            int type;
            juce::Component* window;
        };

        ProcessorGraph& graph;
        juce::OwnedArray<PluginComponent> boxes;
        juce::OwnedArray<ConnectorComponent> cables;
        std::unique_ptr<ConnectorComponent> draggingCable;
        std::unique_ptr<juce::PopupMenu> moduleMenu;
        juce::OwnedArray<juce::Component> moduleWindows;
        std::vector<OpenWindow> windowKeys;
        std::unique_ptr<juce::FileChooser> nativeChooser;

        friend class PluginComponent;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditorPanel)
    };

    //==============================================================================
    /** The box of one graph node, with its pins and the node menu. */
    class GraphEditorPanel::PluginComponent : public juce::Component,
                                              public juce::AudioProcessorParameter::Listener,
                                              public juce::AsyncUpdater
    {
    public:
        PluginComponent (GraphEditorPanel& panel, NodeID nodeId);
        ~PluginComponent() override;

        /** Size, title, position and, when the channel counts changed, the pins. */
        void refresh();

        /** The node menu; every action looks the node up again when chosen. */
        juce::PopupMenu buildNodeMenu();
        void showPopupMenu();

        /** The node menu last shown, or null. */
        juce::PopupMenu* getNodeMenu() const noexcept { return nodeMenu.get(); }

        /** Flips the bypass parameter and the node's bypass together. */
        void toggleBypass();
        bool isBypassed() const;

        void savePluginState();
        void loadPluginState();

        /** The pin of a channel, or null. */
        PinComponent* findPin (int channel, bool isInput) const;

        NodeID getNodeId() const noexcept { return nodeId; }
        const juce::OwnedArray<PinComponent>& getPins() const noexcept { return pins; }

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}
        void handleAsyncUpdate() override;

        static constexpr int pinSize = 16;

    private:
        juce::AudioProcessorGraph::Node::Ptr getNode() const;
        void chooseFile (const juce::String& title, bool save, std::function<void (const juce::File&)> done);

        GraphEditorPanel& panel;
        ProcessorGraph& graph;
        const NodeID nodeId;
        juce::OwnedArray<PinComponent> pins;
        int shownInputs = 0, shownOutputs = 0;
        juce::Point<int> dragOrigin;
        juce::Font titleFont { 13.0f, juce::Font::bold };
        int inputCount = 0, outputCount = 0;
        juce::DropShadowEffect dropShadow;
        std::unique_ptr<juce::PopupMenu> nodeMenu;
        std::unique_ptr<juce::FileChooser> fileChooser;
        juce::AudioProcessorParameter* bypassListenedTo = nullptr;
        bool moved = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginComponent)
    };

    //==============================================================================
    /** One audio channel or MIDI port of a node; connections are dragged from it. */
    class GraphEditorPanel::PinComponent : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        PinComponent (GraphEditorPanel& panel, NodeAndChannel pin, bool isInput);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** Green for audio (hue turned per bus), red for MIDI. */
        juce::Colour getPinColour() const;

        const NodeAndChannel pin;
        const bool isInput;
        int busIndex = 0;

    private:
        GraphEditorPanel& panel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PinComponent)
    };

    //==============================================================================
    /** One connection drawn as a curve with an arrow; pulled off a pin it moves or removes it. */
    class GraphEditorPanel::ConnectorComponent : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit ConnectorComponent (GraphEditorPanel& panel);

        void setSourcePin (NodeAndChannel);
        void setDestinationPin (NodeAndChannel);
        void refresh();
        std::pair<juce::Point<float>, juce::Point<float>> getEndPoints() const;
        void fitToEndPoints();

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Colour getCableColour() const;

        Connection connection { { {}, 0 }, { {}, 0 } };
        juce::Point<float> sourceEndPos, destinationEndPos;

    private:
        GraphEditorPanel& panel;
        juce::Path cablePath, clickPath;
        bool isBeingDragged = false;

        friend class GraphEditorPanel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorComponent)
    };
} // namespace Quillfern
