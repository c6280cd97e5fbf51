/*
 * Mirrors a processor graph as boxes with pins and cables between them, and turns mouse actions
 * back into graph edits. The graph holds the truth: syncWithGraph drops, refreshes and adds
 * components until they match it, and runs on change messages, resizes and box drags. Boxes build
 * their pins from their processors and cables find their ends through the boxes, so boxes must be
 * current before cables. A cable drag passes through startCableDrag, moveCableEnd and
 * finishCableDrag, in that order, whether it began on a pin or on a cable. The panel also owns the
 * module windows, one per node and window type.
 */
#include "GraphEditorPanel.h"

#include "platform/BoundedFileReader.h"

#include <cmath>
#include <limits>

namespace Quillfern
{
    namespace
    {
        constexpr auto midiChannel = juce::AudioProcessorGraph::midiChannelIndex;

        // Node id 0 marks the loose end of a cable that is being dragged; the channel number plays
        // no part.
        bool isEmptyPin (juce::AudioProcessorGraph::NodeAndChannel pin)
        {
            return pin.nodeID.uid == 0;
        }

        // Drops the fraction towards zero, so 9.9 becomes 9 and -0.5 becomes 0.
        juce::Point<int> truncated (juce::Point<float> p)
        {
            return { static_cast<int> (p.x), static_cast<int> (p.y) };
        }
    } // namespace

    //==============================================================================
    GraphEditorPanel::GraphEditorPanel (ProcessorGraph& g)
        : graph (g)
    {
        graph.addListener (this);
        graph.audioGraph.addChangeListener (this);
        setOpaque (true);

        // Lets the graph ask for a window without knowing the panel. The lambda holds a raw this,
        // so the destructor has to clear it.
        graph.createWindow = [this] (ProcessorGraph::Node::Ptr node, int type) -> juce::Component*
        { return graph.allowModuleWindows ? openModuleWindow (node, type) : nullptr; };
    }

    // Cuts the graph's ways back into the panel first, so no callback meets a half-destroyed one.
    // The boxes go while the graph can still be asked for their nodes, which their destructors do,
    // and the window keys go before the windows they point to.
    GraphEditorPanel::~GraphEditorPanel()
    {
        graph.createWindow = nullptr;
        graph.removeListener (this);
        graph.audioGraph.removeChangeListener (this);
        draggingCable.reset();
        boxes.clear();
        cables.clear();
        windowKeys.clear();
        moduleWindows.clear();
        moduleMenu.reset();
    }

    //==============================================================================
    void GraphEditorPanel::syncWithGraph()
    {
        // Stale boxes and cables go first, walking backwards so that a removal doesn't shift the
        // indices still to be visited.
        for (int i = boxes.size(); --i >= 0;)
            if (graph.audioGraph.getNodeForId (boxes.getUnchecked (i)->getNodeId()) == nullptr)
                boxes.remove (i);

        for (int i = cables.size(); --i >= 0;)
            if (!graph.audioGraph.isConnected (cables.getUnchecked (i)->connection))
                cables.remove (i);

        // Boxes before cables: a refreshed box may move or rebuild its pins, and the cables read
        // their end points from those pins.
        for (auto* box : boxes)
            box->refresh();

        for (auto* cable : cables)
            cable->refresh();

        for (auto* node : graph.audioGraph.getNodes())
        {
            // A new box is refreshed only after it has been added, because its position is a
            // fraction of its parent's size.
            if (boxForNode (node->nodeID) == nullptr)
            {
                auto* box = boxes.add (new PluginComponent (*this, node->nodeID));
                addAndMakeVisible (box);
                box->refresh();
            }
        }

        for (auto& c : graph.audioGraph.getConnections())
        {
            // Existing cables are refreshed a second time because the loop above may have added
            // the box that one of their ends was waiting for.
            if (auto* existing = cableForConnection (c))
            {
                existing->refresh();
                continue;
            }

            auto* cable = cables.add (new ConnectorComponent (*this));
            addAndMakeVisible (cable);
            cable->setSourcePin (c.source);
            cable->setDestinationPin (c.destination);
        }
    }

    // Gives the window already open for this node and type, or makes one. The result is null for a
    // null node, a processor without an editor, a missing factory or a factory that declines. The
    // panel keeps ownership, so the pointer is valid only until the window is closed, its node
    // leaves the graph or the graph is cleared.
    juce::Component* GraphEditorPanel::openModuleWindow (ProcessorGraph::Node::Ptr node, int windowType)
    {
        if (node == nullptr)
            return nullptr;

        for (auto& open : windowKeys)
            if (open.nodeId == node->nodeID && open.type == windowType)
                return open.window;

        auto* processor = node->getProcessor();
        if (processor == nullptr || !processor->hasEditor() || !windowFactory)
            return nullptr;

        auto window = windowFactory (node, windowType);
        if (window == nullptr)
            return nullptr;

        // The array owns the window; the key beside it holds only a raw pointer, so the two lists
        // must be changed together.
        auto* added = moduleWindows.add (window.release());
        windowKeys.push_back ({ node->nodeID, windowType, added });
        return added;
    }

    // Drops the key before deleting the window, so that openModuleWindow can't hand out a dangling
    // pointer. A window that isn't in the list, such as one already closed, is ignored.
    void GraphEditorPanel::closeModuleWindow (juce::Component* window)
    {
        if (!moduleWindows.contains (window))
            return;

        windowKeys.erase (std::remove_if (windowKeys.begin(),
                                          windowKeys.end(),
                                          [window] (const OpenWindow& w) { return w.window == window; }),
                          windowKeys.end());
        moduleWindows.removeObject (window);
    }

    void GraphEditorPanel::showPopupMenu (juce::Point<int> position)
    {
        if (moduleMenu != nullptr)
            juce::PopupMenu::dismissAllActiveMenus();

        moduleMenu = std::make_unique<juce::PopupMenu>();

        if (!inGraphEditor)
            return;

        addModuleItems (*moduleMenu);

        // The menu returns at once and answers later, by which time the panel may have been
        // deleted; the SafePointer is then null and the choice is dropped.
        moduleMenu->showMenuAsync (
            {},
            juce::ModalCallbackFunction::create (
                [safe = juce::Component::SafePointer<GraphEditorPanel> (this), position] (int result)
                {
                    if (safe != nullptr)
                        safe->addModuleFromMenu (result, position);
                }));
    }

    // Takes the menu's result, which is 0 when the menu was dismissed without a choice. An id that
    // the graph maps to no module type is ignored as well.
    void GraphEditorPanel::addModuleFromMenu (int itemId, juce::Point<int> position)
    {
        if (!inGraphEditor || itemId <= 0)
            return;

        const auto type = graph.moduleTypeForMenuItem (itemId);
        if (type < 0)
            return;

        // Positions are stored as fractions of the panel: a click at (150, 100) in a 600 x 400
        // panel gives 0.25 and 0.25. The lower limit of 1 avoids a division by zero while the
        // panel has no size.
        graph.addModule (type,
                         position.x / static_cast<double> (juce::jmax (1, getWidth())),
                         position.y / static_cast<double> (juce::jmax (1, getHeight())));
    }

    void GraphEditorPanel::addModuleItems (juce::PopupMenu& menu)
    {
        graph.addModuleMenuItems (menu);
    }

    //==============================================================================
    void GraphEditorPanel::startCableDrag (NodeAndChannel source, NodeAndChannel destination, const juce::MouseEvent& e)
    {
        auto* pulled = dynamic_cast<ConnectorComponent*> (e.originalComponent);

        // An existing cable was pulled. It is taken out of the array without being deleted,
        // because it is the component receiving this mouse gesture and has to live until the
        // button is released.
        if (pulled != nullptr && cables.contains (pulled))
        {
            cables.removeObject (pulled, false);
            draggingCable.reset (pulled);
        }
        else if (pulled == nullptr || pulled != draggingCable.get())
        {
            // The drag began on a pin, so there is no cable yet and a fresh one is made.
            draggingCable = std::make_unique<ConnectorComponent> (*this);
        }

        // One of the two pins is the empty one, which turns that end loose; the other end stays
        // tied to its pin.
        draggingCable->setSourcePin (source);
        draggingCable->setDestinationPin (destination);
        addAndMakeVisible (draggingCable.get());
        draggingCable->toFront (false);

        // Puts the loose end under the mouse at once, without waiting for the next movement.
        moveCableEnd (e);
    }

    // Moves the loose end to the mouse, or snaps it to the centre of a pin that the graph would
    // accept there.
    void GraphEditorPanel::moveCableEnd (const juce::MouseEvent& e)
    {
        if (draggingCable == nullptr)
            return;

        const auto pos = e.getEventRelativeTo (this).position;
        draggingCable->setTooltip ({});
        auto target = pos;

        if (auto* pin = pinAt (pos))
        {
            // Tried on a copy, so the dragged cable keeps its loose end until the button is
            // released. Over a pin of the wrong direction the copy stays half empty and canConnect
            // refuses it, which leaves the end at the mouse.
            auto trial = draggingCable->connection;

            if (isEmptyPin (trial.source) && !pin->isInput)
                trial.source = pin->pin;
            else if (isEmptyPin (trial.destination) && pin->isInput)
                trial.destination = pin->pin;

            if (graph.audioGraph.canConnect (trial))
            {
                auto* box = pin->getParentComponent();
                // The pin's bounds are relative to its box, so the box's position is added to get
                // panel coordinates.
                target = (box->getPosition() + pin->getBounds().getCentre()).toFloat();
                draggingCable->setTooltip (pin->getTooltip());
            }
        }

        if (isEmptyPin (draggingCable->connection.source))
            draggingCable->sourceEndPos = target;
        else
            draggingCable->destinationEndPos = target;

        draggingCable->fitToEndPoints();
    }

    // Connects the loose end to the pin under the mouse. Released anywhere else, or over a pin of
    // the wrong direction, nothing is added, so a cable pulled off its pin stays disconnected.
    void GraphEditorPanel::finishCableDrag (const juce::MouseEvent& e)
    {
        if (draggingCable == nullptr)
            return;

        draggingCable->setTooltip ({});
        // The position and the connection are read before the reset, because the event may belong
        // to the very cable that the reset deletes.
        const auto pos = e.getEventRelativeTo (this).position;
        auto connection = draggingCable->connection;
        draggingCable.reset();

        auto* pin = pinAt (pos);
        if (pin == nullptr)
            return;

        if (!isEmptyPin (connection.source))
        {
            if (!pin->isInput)
                return;
            connection.destination = pin->pin;
        }
        else
        {
            if (pin->isInput)
                return;
            connection.source = pin->pin;
        }

        // The dragged cable is already gone; if the graph takes the connection, syncWithGraph
        // makes a new cable for it.
        graph.addConnection (connection);
    }

    // Asks each box and not the panel, since the dragged cable lies above the boxes and could be
    // found in place of the pin. A box may also answer with itself, which the cast filters out.
    GraphEditorPanel::PinComponent* GraphEditorPanel::pinAt (juce::Point<float> position) const
    {
        const auto p = truncated (position);

        for (auto* box : boxes)
            if (auto* pin = dynamic_cast<PinComponent*> (box->getComponentAt (p - box->getPosition())))
                return pin;

        return nullptr;
    }

    GraphEditorPanel::PluginComponent* GraphEditorPanel::boxForNode (NodeID nodeId) const
    {
        for (auto* box : boxes)
            if (box->getNodeId() == nodeId)
                return box;
        return nullptr;
    }

    GraphEditorPanel::ConnectorComponent* GraphEditorPanel::cableForConnection (const Connection& connection) const
    {
        for (auto* cable : cables)
            if (cable->connection == connection)
                return cable;
        return nullptr;
    }

    //==============================================================================
    void GraphEditorPanel::mouseDown (const juce::MouseEvent& e)
    {
        if (e.mods.isPopupMenu() && graph.allowModuleMenu)
            showPopupMenu (truncated (e.position));
    }

    void GraphEditorPanel::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    // Node positions are fractions of the panel's size, so a new size moves the boxes and with
    // them the cable ends.
    void GraphEditorPanel::resized()
    {
        syncWithGraph();
    }

    void GraphEditorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        syncWithGraph();

        // Closes the windows of nodes that have left the graph. Closing erases the entry from
        // windowKeys, so the walk goes backwards to keep the remaining indices valid.
        for (int i = static_cast<int> (windowKeys.size()); --i >= 0;)
        {
            const auto key = windowKeys[static_cast<size_t> (i)];
            if (graph.audioGraph.getNodeForId (key.nodeId) == nullptr)
                closeModuleWindow (key.window);
        }
    }

    // Drops all module windows at once, the keys first because they point into the window list.
    void GraphEditorPanel::graphCleared()
    {
        windowKeys.clear();
        moduleWindows.clear();
    }

    //==============================================================================
    GraphEditorPanel::PluginComponent::PluginComponent (GraphEditorPanel& p, NodeID id)
        : panel (p)
        , graph (p.graph)
        , nodeId (id)
    {
        dropShadow.setShadowProperties (juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 3, { 0, 1 }));
        setComponentEffect (&dropShadow);

        if (auto node = getNode())
        {
            // The box listens to the bypass parameter so that its shade follows changes made
            // elsewhere, and remembers the parameter for the destructor.
            if (auto* bypass = node->getProcessor()->getBypassParameter())
            {
                bypass->addListener (this);
                bypassListenedTo = bypass;
            }
        }

        setSize (150, 60);
    }

    // The parameter belongs to the node's processor, which may be gone once the graph has dropped
    // the node, so the stored pointer is used only while the node is still there. The pending
    // repaint is cancelled after the listener is removed, so that a late parameter change can't
    // queue another.
    GraphEditorPanel::PluginComponent::~PluginComponent()
    {
        if (bypassListenedTo != nullptr)
            if (graph.audioGraph.getNodeForId (nodeId) != nullptr)
                bypassListenedTo->removeListener (this);
        cancelPendingUpdate();
    }

    juce::AudioProcessorGraph::Node::Ptr GraphEditorPanel::PluginComponent::getNode() const
    {
        return graph.audioGraph.getNodeForId (nodeId);
    }

    // Brings the size, title, position and pins in line with the processor. If the node has gone,
    // the box is left as it is for syncWithGraph to remove.
    void GraphEditorPanel::PluginComponent::refresh()
    {
        auto node = getNode();
        if (node == nullptr)
            return;

        auto* processor = node->getProcessor();
        // MIDI takes one extra pin on its side: stereo input with MIDI counts as 3.
        inputCount = processor->getTotalNumInputChannels() + (processor->acceptsMidi() ? 1 : 0);
        outputCount = processor->getTotalNumOutputChannels() + (processor->producesMidi() ? 1 : 0);

        // Allows 20 pixels per pin plus one slot, at least 100: 3 pins need 80 and get 100, 8 pins
        // get 180. A title 120 wide raises the width to 136; one over 300 gets a box at least 316
        // wide and 100 high, where it can wrap to the second line that paint allows.
        int w = juce::jmax (100, (juce::jmax (inputCount, outputCount) + 1) * 20);
        int h = 60;
        const auto name = processor->getName();
        const auto titleWidth = titleFont.getStringWidth (name);

        if (titleWidth > 300)
        {
            w = juce::jmax (w, 316);
            h = 100;
        }
        else
        {
            w = juce::jmax (w, titleWidth + 16);
        }

        setSize (w, h);
        setName (name);

        // The stored fraction marks the centre of the box: 0.5 in a parent 600 wide puts the
        // centre at 300.
        const auto pos = graph.getNodePosition (nodeId);
        if (auto* parent = getParentComponent())
            setCentrePosition (juce::Point<double> (pos.x * parent->getWidth(), pos.y * parent->getHeight()).toInt());

        // Pins are rebuilt only when a count changes. A rebuild deletes them, and a pin may be in
        // the middle of a mouse drag while the box is refreshed.
        if (inputCount != shownInputs || outputCount != shownOutputs)
        {
            shownInputs = inputCount;
            shownOutputs = outputCount;
            pins.clear();

            for (int i = 0; i < processor->getTotalNumInputChannels(); ++i)
                addAndMakeVisible (pins.add (new PinComponent (panel, { nodeId, i }, true)));
            if (processor->acceptsMidi())
                addAndMakeVisible (pins.add (new PinComponent (panel, { nodeId, midiChannel }, true)));
            for (int i = 0; i < processor->getTotalNumOutputChannels(); ++i)
                addAndMakeVisible (pins.add (new PinComponent (panel, { nodeId, i }, false)));
            if (processor->producesMidi())
                addAndMakeVisible (pins.add (new PinComponent (panel, { nodeId, midiChannel }, false)));

            // setSize above ran before these pins existed, and calls resized only when the size
            // changes, so the new pins are placed here.
            resized();
        }
    }

    // Spreads the pins along the top edge (inputs) or the bottom edge (outputs), with half a slot
    // of extra space between buses.
    void GraphEditorPanel::PluginComponent::resized()
    {
        auto node = getNode();
        if (node == nullptr)
            return;

        auto* processor = node->getProcessor();

        for (auto* pin : pins)
        {
            const auto isMidi = pin->pin.channelIndex == midiChannel;
            int bus = 0;
            processor->getOffsetInBusBufferForAbsoluteChannelIndex (pin->isInput, pin->pin.channelIndex, bus);
            const auto busCount = processor->getBusCount (pin->isInput);
            // A MIDI pin belongs to no bus. It is treated as lying one bus past the last, and as
            // the last pin of its side.
            const auto b = isMidi ? busCount : bus;
            const auto total = pin->isInput ? inputCount : outputCount;
            const auto index = isMidi ? total - 1 : pin->pin.channelIndex;
            // A stereo bus followed by a mono one gives 3 + 0.5 = 3.5 slots and the positions 0, 1
            // and 2.5. In a box 180 wide the pin centres fall on 180 x 1 / 4.5 = 40, then 80 and
            // 140.
            const auto slots = total + juce::jmax (0, busCount - 1) * 0.5;
            const auto position = index + b * 0.5;

            const auto x = juce::roundToInt (getWidth() * (1.0 + position) / (slots + 1.0)) - pinSize / 2;
            pin->setBounds (x, pin->isInput ? 0 : getHeight() - pinSize, pinSize, pinSize);
        }
    }

    // Takes clicks on the pins and the body only; the strips between the pins let them through to
    // whatever lies behind the box.
    bool GraphEditorPanel::PluginComponent::hitTest (int x, int y)
    {
        for (auto* child : getChildren())
            if (child->getBounds().contains (x, y))
                return true;

        return x >= 3 && x < getWidth() - 6 && y >= pinSize && y < getHeight() - pinSize;
    }

    // The processor's own bypass parameter decides if it has one; the node's flag counts only
    // without it.
    bool GraphEditorPanel::PluginComponent::isBypassed() const
    {
        auto node = getNode();
        if (node == nullptr)
            return false;

        if (auto* bypass = node->getProcessor()->getBypassParameter())
            return !juce::approximatelyEqual (bypass->getValue(), 0.0f);

        return node->isBypassed();
    }

    void GraphEditorPanel::PluginComponent::paint (juce::Graphics& g)
    {
        // Leaves the top and bottom strips to the pins, and the clamp keeps a very small box from
        // giving a negative size.
        auto area = getLocalBounds().reduced (4, pinSize);
        area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

        auto fill = findColour (juce::TextEditor::backgroundColourId);
        if (isBypassed())
            fill = fill.brighter (0.4f);

        g.setColour (fill);
        g.fillRect (area);

        g.setColour (findColour (juce::TextEditor::textColourId));
        g.setFont (titleFont);
        g.drawFittedText (getName(), area, juce::Justification::centred, 2);
    }

    // May be called on the audio thread, where a component must not be repainted, so the repaint
    // is passed to the message thread.
    void GraphEditorPanel::PluginComponent::parameterValueChanged (int, float)
    {
        triggerAsyncUpdate();
    }

    void GraphEditorPanel::PluginComponent::handleAsyncUpdate()
    {
        repaint();
    }

    GraphEditorPanel::PinComponent* GraphEditorPanel::PluginComponent::findPin (int channel, bool isInput) const
    {
        for (auto* pin : pins)
            if (pin->pin.channelIndex == channel && pin->isInput == isInput)
                return pin;
        return nullptr;
    }

    void GraphEditorPanel::PluginComponent::mouseDown (const juce::MouseEvent& e)
    {
        // Kept in screen coordinates because the box moves during the drag, and each step is
        // measured from this fixed point.
        dragOrigin = getScreenPosition();
        moved = false;
        toFront (true);

        if (e.mods.isPopupMenu() && graph.allowNodeMenu)
            showPopupMenu();
    }

    void GraphEditorPanel::PluginComponent::mouseDrag (const juce::MouseEvent& e)
    {
        if (e.mods.isPopupMenu())
            return;

        // The origin plus the total offset gives the new top-left corner, and half the size turns
        // it into the centre. A 100 x 60 box that began at (100, 70) and was dragged 50 to the
        // right gets the centre (200, 100), which is 0.25 and 0.25 in an 800 x 400 panel.
        auto pos = panel.getLocalPoint (nullptr, dragOrigin + e.getOffsetFromDragStart());
        pos += getLocalBounds().getCentre();

        graph.setNodePosition (nodeId,
                               pos.x / static_cast<double> (juce::jmax (1, panel.getWidth())),
                               pos.y / static_cast<double> (juce::jmax (1, panel.getHeight())));
        moved = true;
        // The box isn't moved directly; refresh reads the new position back from the graph, and
        // the cables follow in the same pass.
        panel.syncWithGraph();
    }

    void GraphEditorPanel::PluginComponent::mouseUp (const juce::MouseEvent& e)
    {
        // A drag ends with one change message to the graph's listeners. It is tested before the
        // double click, so a gesture that moved the box doesn't open a window as well.
        if (moved || e.mouseWasDraggedSinceMouseDown())
        {
            graph.audioGraph.sendChangeMessage();
        }
        else if (e.getNumberOfClicks() == 2 && graph.allowModuleWindows)
        {
            if (auto* window = panel.openModuleWindow (getNode(), normalWindow))
            {
                window->toFront (true);
            }
        }
    }

    // Builds the box's menu, whose actions run only when an item is chosen.
    juce::PopupMenu GraphEditorPanel::PluginComponent::buildNodeMenu()
    {
        juce::PopupMenu menu;
        juce::Component::SafePointer<PluginComponent> safe (this);

        // Wraps an action so that the box and its node are looked up at the moment of the choice,
        // since either may have gone while the menu was open. The counted node reference keeps the
        // node alive through the action, even when the action removes it from the graph.
        auto withNode = [safe] (std::function<void (PluginComponent&, juce::AudioProcessorGraph::Node::Ptr)> action)
        {
            return [safe, action]
            {
                if (safe != nullptr)
                    if (auto node = safe->getNode())
                        action (*safe, node);
            };
        };

        auto openWindow = [withNode] (int type)
        {
            return withNode (
                [type] (PluginComponent& box, juce::AudioProcessorGraph::Node::Ptr node)
                {
                    if (auto* window = box.panel.openModuleWindow (node, type))
                        window->toFront (true);
                });
        };

        menu.addItem ("Delete this filter",
                      withNode ([] (PluginComponent& box, auto node) { box.graph.removeNode (node->nodeID); }));
        menu.addItem ("Disconnect all pins",
                      withNode ([] (PluginComponent& box, auto node) { box.graph.disconnectNode (node->nodeID); }));
        menu.addItem ("Toggle Bypass", withNode ([] (PluginComponent& box, auto) { box.toggleBypass(); }));
        menu.addSeparator();

        if (auto node = getNode(); node != nullptr && node->getProcessor()->hasEditor())
            menu.addItem ("Show GUI", openWindow (normalWindow));

        menu.addItem ("Show all programs", openWindow (programsWindow));
        menu.addItem ("Show all parameters", openWindow (genericWindow));
        menu.addItem ("Show debug log", openWindow (debugWindow));
        menu.addSeparator();
        menu.addItem ("Test state save/load",
                      withNode (
                          [] (PluginComponent&, auto node)
                          {
                              // Feeds the module the state it has just produced; a module that
                              // saves and restores fully comes out unchanged.
                              juce::MemoryBlock state;
                              node->getProcessor()->getStateInformation (state);
                              node->getProcessor()->setStateInformation (state.getData(),
                                                                         static_cast<int> (state.getSize()));
                          }));
        menu.addSeparator();
        menu.addItem ("Save plugin state", withNode ([] (PluginComponent& box, auto) { box.savePluginState(); }));
        menu.addItem ("Load plugin state", withNode ([] (PluginComponent& box, auto) { box.loadPluginState(); }));
        return menu;
    }

    void GraphEditorPanel::PluginComponent::showPopupMenu()
    {
        if (nodeMenu != nullptr)
            juce::PopupMenu::dismissAllActiveMenus();

        nodeMenu = std::make_unique<juce::PopupMenu> (buildNodeMenu());
        nodeMenu->showMenuAsync ({});
    }

    // Switches both the bypass parameter, if there is one, and the node's own flag, so that the
    // two agree.
    void GraphEditorPanel::PluginComponent::toggleBypass()
    {
        auto node = getNode();
        if (node == nullptr)
            return;

        // Read once before either is changed: isBypassed looks at the parameter, and asking again
        // after setting it would turn the node's flag the wrong way.
        const auto bypassed = isBypassed();

        if (auto* bypass = node->getProcessor()->getBypassParameter())
            bypass->setValueNotifyingHost (bypassed ? 0.0f : 1.0f);

        node->setBypassed (!bypassed);
        repaint();
    }

    // Asks for a file and passes it to done, which has to expect an empty File when the dialog is
    // cancelled. If the panel has a chooseStateFile hook, that replaces the dialog.
    void GraphEditorPanel::PluginComponent::chooseFile (const juce::String& title,
                                                        bool save,
                                                        std::function<void (const juce::File&)> done)
    {
        if (panel.chooseStateFile)
        {
            panel.chooseStateFile (title, save, std::move (done));
            return;
        }

        // Held in a member because launchAsync returns at once and the chooser has to exist for as
        // long as its dialog is open.
        fileChooser = std::make_unique<juce::FileChooser> (title);
        const auto chooserFlags =
            save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                 : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        fileChooser->launchAsync (chooserFlags,
                                  [done] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
    }

    void GraphEditorPanel::PluginComponent::savePluginState()
    {
        chooseFile ("Save plugin state",
                    true,
                    [safe = juce::Component::SafePointer<PluginComponent> (this)] (const juce::File& file)
                    {
                        if (safe == nullptr || file == juce::File())
                            return;

                        if (auto node = safe->getNode())
                        {
                            // The state is fetched after the file has been chosen, so changes made
                            // while the dialog was open are saved too.
                            juce::MemoryBlock state;
                            node->getProcessor()->getStateInformation (state);
                            if (!file.replaceWithData (state.getData(), state.getSize()))
                                juce::Logger::writeToLog ("Module state not saved: cannot write "
                                                          + file.getFullPathName());
                        }
                    });
    }

    void GraphEditorPanel::PluginComponent::loadPluginState()
    {
        chooseFile ("Load plugin state",
                    false,
                    [safe = juce::Component::SafePointer<PluginComponent> (this)] (const juce::File& file)
                    {
                        if (safe == nullptr || file == juce::File())
                            return;

                        auto node = safe->getNode();
                        if (node == nullptr)
                            return;

                        // Its size known before it is read, and only a regular file: a FIFO would
                        // hang the message thread.
                        const auto read = hv::BoundedFileReader::read (file, maxModuleStateFileBytes);
                        // On failure the reason is logged and the module keeps the state it had.
                        if (read.outcome != hv::BoundedFileReader::Outcome::read)
                        {
                            juce::Logger::writeToLog (
                                "Module state not loaded: cannot read " + file.getFullPathName()
                                + (read.reason.isNotEmpty() ? " (" + read.reason + ")" : juce::String()));
                            return;
                        }

                        // setStateInformation takes its size as an int, so the limit on the file
                        // size has to fit one for the cast below to keep the value.
                        static_assert (maxModuleStateFileBytes <= (size_t)std::numeric_limits<int>::max());
                        node->getProcessor()->setStateInformation (read.bytes.getData(),
                                                                   static_cast<int> (read.bytes.getSize()));
                    });
    }

    //==============================================================================
    GraphEditorPanel::PinComponent::PinComponent (GraphEditorPanel& p, NodeAndChannel pinToUse, bool input)
        : pin (pinToUse)
        , isInput (input)
        , panel (p)
    {
        if (auto node = panel.graph.audioGraph.getNodeForId (pin.nodeID))
        {
            if (pin.channelIndex == midiChannel)
            {
                setTooltip (isInput ? "MIDI Input" : "MIDI Output");
            }
            else
            {
                // Names the pin after its bus and its channel within that bus. If the processor
                // has no such bus, the tip falls back to a number counted from 1, so channel 0
                // reads "Main Input: 1".
                auto* processor = node->getProcessor();
                const auto channelInBus =
                    processor->getOffsetInBusBufferForAbsoluteChannelIndex (isInput, pin.channelIndex, busIndex);

                if (auto* bus = processor->getBus (isInput, busIndex))
                    setTooltip (bus->getName() + ": "
                                + juce::AudioChannelSet::getAbbreviatedChannelTypeName (
                                    bus->getCurrentLayout().getTypeOfChannel (channelInBus)));
                else
                    setTooltip ((isInput ? "Main Input: " : "Main Output: ") + juce::String (pin.channelIndex + 1));

                busIndex = juce::jmax (0, busIndex);
            }
        }

        setSize (16, 16);
    }

    juce::Colour GraphEditorPanel::PinComponent::getPinColour() const
    {
        // Each further bus turns the hue by a fifth of the colour circle, so bus 5 has the colour
        // of bus 0 again.
        return juce::Colour (pin.channelIndex == midiChannel ? 0xffff0000 : 0xff008000)
            .withRotatedHue (static_cast<float> (busIndex) / 5.0f);
    }

    void GraphEditorPanel::PinComponent::paint (juce::Graphics& g)
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());

        juce::Path p;
        // A dot with a stem that points into the box, down for an input on the top edge and up for
        // an output on the bottom edge. At 16 pixels the dot covers 4 to 12, and an input's stem
        // runs from 8 to 16.
        p.addEllipse (w * 0.25f, h * 0.25f, w * 0.5f, h * 0.5f);
        p.addRectangle (w * 0.4f, isInput ? (0.5f * h) : 0.0f, w * 0.2f, h * 0.5f);

        g.setColour (getPinColour());
        g.fillPath (p);
    }

    // The pressed pin becomes the fixed end and the other end starts loose. The pin keeps getting
    // the mouse events until the button is released, so it passes them on to the panel.
    void GraphEditorPanel::PinComponent::mouseDown (const juce::MouseEvent& e)
    {
        const NodeAndChannel empty { {}, 0 };

        if (isInput)
            panel.startCableDrag (empty, pin, e);
        else
            panel.startCableDrag (pin, empty, e);
    }

    void GraphEditorPanel::PinComponent::mouseDrag (const juce::MouseEvent& e)
    {
        panel.moveCableEnd (e);
    }

    void GraphEditorPanel::PinComponent::mouseUp (const juce::MouseEvent& e)
    {
        panel.finishCableDrag (e);
    }

    //==============================================================================
    GraphEditorPanel::ConnectorComponent::ConnectorComponent (GraphEditorPanel& p)
        : panel (p)
    {
        // Cables lie above the boxes, which is why hitTest gives up the area around both ends.
        setAlwaysOnTop (true);
    }

    void GraphEditorPanel::ConnectorComponent::setSourcePin (NodeAndChannel newSource)
    {
        if (connection.source != newSource)
        {
            connection.source = newSource;
            refresh();
        }
    }

    void GraphEditorPanel::ConnectorComponent::setDestinationPin (NodeAndChannel newDestination)
    {
        if (connection.destination != newDestination)
        {
            connection.destination = newDestination;
            refresh();
        }
    }

    // Gives both ends in panel coordinates. A loose end keeps its stored point, which moveCableEnd
    // sets; a tied end is taken afresh from the pin's current place.
    std::pair<juce::Point<float>, juce::Point<float>> GraphEditorPanel::ConnectorComponent::getEndPoints() const
    {
        auto p1 = sourceEndPos;
        auto p2 = destinationEndPos;

        auto pinCentre = [this] (NodeAndChannel end, bool isInput, juce::Point<float>& point)
        {
            if (isEmptyPin (end))
                return;

            if (auto* box = panel.boxForNode (end.nodeID))
            {
                point = {};
                if (auto* pin = box->findPin (end.channelIndex, isInput))
                    point = (box->getPosition() + pin->getBounds().getCentre()).toFloat();
            }
        };

        pinCentre (connection.source, false, p1);
        pinCentre (connection.destination, true, p2);
        return { p1, p2 };
    }

    // Does nothing while the ends are where they were last laid out, so syncWithGraph can call it
    // freely.
    void GraphEditorPanel::ConnectorComponent::refresh()
    {
        if (getEndPoints() != std::make_pair (sourceEndPos, destinationEndPos))
            fitToEndPoints();
    }

    void GraphEditorPanel::ConnectorComponent::fitToEndPoints()
    {
        const auto [p1, p2] = getEndPoints();
        // The margin of 4 is half the width of the 8 pixel click path, which has to fit inside the
        // component.
        const auto bounds = juce::Rectangle<float> (p1, p2).expanded (4.0f).getSmallestIntegerContainer();

        // Equal bounds can still hold a different curve, as when the ends change from one diagonal
        // of the rectangle to the other. setBounds would then do nothing, so the paths are rebuilt
        // by a direct call.
        if (bounds != getBounds())
            setBounds (bounds);
        else
            resized();

        repaint();
    }

    // Stores the end points in panel coordinates for refresh and hitTest, and builds the paths
    // relative to the component's own corner.
    void GraphEditorPanel::ConnectorComponent::resized()
    {
        const auto [s, d] = getEndPoints();
        sourceEndPos = s;
        destinationEndPos = d;

        const auto offset = getPosition().toFloat();
        const auto p1 = s - offset;
        const auto p2 = d - offset;

        juce::Path line;
        line.startNewSubPath (p1);
        // Each control point stands straight above or below its end, so the cable meets the pins
        // vertically: from (0, 0) to (100, 100) they are (0, 33) and (100, 66).
        line.cubicTo (p1.x, p1.y + (p2.y - p1.y) * 0.33f, p2.x, p1.y + (p2.y - p1.y) * 0.66f, p2.x, p2.y);

        clickPath.clear();
        // Wider than the 2.5 pixels that are drawn, so that a thin cable is easy to grab.
        juce::PathStrokeType (8.0f).createStrokedPath (clickPath, line);

        cablePath.clear();
        juce::PathStrokeType (2.5f).createStrokedPath (cablePath, line);

        juce::Path arrow;
        // The triangle points right, and the angle turns it along the line from source to
        // destination. With the destination straight below, atan2 gives 0 and the quarter turn
        // makes the arrow point down.
        arrow.addTriangle (-4.0f, 5.0f, -4.0f, -5.0f, 4.0f, 0.0f);
        arrow.applyTransform (
            juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi - std::atan2 (p2.x - p1.x, p2.y - p1.y))
                .translated ((p1 + p2) * 0.5f));
        cablePath.addPath (arrow);
        // With even-odd filling, the overlap of arrow and cable would come out as a hole.
        cablePath.setUsingNonZeroWinding (true);
    }

    juce::Colour GraphEditorPanel::ConnectorComponent::getCableColour() const
    {
        // Both ends are checked because a cable being dragged has only one real pin.
        const auto midi =
            connection.source.channelIndex == midiChannel || connection.destination.channelIndex == midiChannel;
        return juce::Colour (midi ? 0xffff0000 : 0xff008000);
    }

    void GraphEditorPanel::ConnectorComponent::paint (juce::Graphics& g)
    {
        g.setColour (getCableColour());
        g.fillPath (cablePath);
    }

    // Accepts points on the wide click path, except within 7 pixels of either end, where the pin
    // beneath should get the click. The stored ends are in panel coordinates, so the point is
    // moved there before measuring.
    bool GraphEditorPanel::ConnectorComponent::hitTest (int x, int y)
    {
        const auto pos = juce::Point<float> (static_cast<float> (x), static_cast<float> (y));

        if (!clickPath.contains (pos, 1.0f))
            return false;

        const auto inPanel = pos + getPosition().toFloat();
        return inPanel.getDistanceFrom (sourceEndPos) > 7.0f && inPanel.getDistanceFrom (destinationEndPos) > 7.0f;
    }

    void GraphEditorPanel::ConnectorComponent::mouseDown (const juce::MouseEvent&)
    {
        isBeingDragged = false;
    }

    void GraphEditorPanel::ConnectorComponent::mouseDrag (const juce::MouseEvent& e)
    {
        if (isBeingDragged)
        {
            panel.moveCableEnd (e);
            return;
        }

        // A plain click doesn't count as a drag, so it leaves the connection in place.
        if (!e.mouseWasDraggedSinceMouseDown())
            return;

        isBeingDragged = true;
        const auto c = connection;
        panel.graph.removeConnection (c);

        const auto pos = e.getEventRelativeTo (&panel).position;
        const NodeAndChannel empty { {}, 0 };

        // The end nearer to the mouse comes loose: grabbed 20 pixels from the source and 80 from
        // the destination, the cable stays tied to the destination.
        if (pos.getDistanceFrom (sourceEndPos) < pos.getDistanceFrom (destinationEndPos))
            panel.startCableDrag (empty, c.destination, e);
        else
            panel.startCableDrag (c.source, empty, e);
    }

    void GraphEditorPanel::ConnectorComponent::mouseUp (const juce::MouseEvent& e)
    {
        // The panel deletes the dragged cable in this call, and that is this component, so no
        // member may be touched afterwards.
        if (isBeingDragged)
            panel.finishCableDrag (e);
    }
} // namespace Quillfern
