/*
 * Wraps a JUCE AudioProcessorGraph whose nodes are built by type number, and converts that graph
 * to and from XML. A change is made in the framework graph first and announced to the listeners
 * afterwards; clearing does it the other way round. Saving writes each node's properties, state
 * and bus layout, then the connections. Restoring clears the graph, rebuilds the nodes under their
 * saved ids and only then connects them, since a connection needs both of its ends. The node's
 * property set holds position, type number and window state, so whatever is put there also reaches
 * the saved form.
 */
#include "ProcessorGraph.h"

#include "identifiers/GraphIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace Quillfern
{
    namespace
    {
        using UpdateKind = juce::AudioProcessorGraph::UpdateKind;

        // The position in this array is the window type number, and the text becomes part of saved
        // names such as "uiopen_Generic" for type 1. Reordering or renaming entries would detach
        // the window state in existing saved graphs.
        constexpr const char* windowTypeNames[] = { "Normal", "Generic", "Programs", "Debug" };
        constexpr int numWindowTypes = (int)std::size (windowTypeNames);

        // No module has more buses than this on one side; it also bounds how many buses a saved
        // form can make us add to a processor.
        constexpr int maxBusesPerSide = 8;

        // Characters beyond what the count strictly needs that we still accept in a state text.
        constexpr juce::uint64 stateTextSlackChars = 4;

        juce::String windowProp (const char* prefix, int windowType)
        {
            juce::String name (prefix);
            // The test refuses negative numbers as well as those past the end, so the array is
            // never indexed out of range.
            if (juce::isPositiveAndBelow (windowType, numWindowTypes))
                name << windowTypeNames[windowType];
            return name;
        }

        void logRefusal (const juce::String& what)
        {
            juce::Logger::writeToLog ("ProcessorGraph: " + what);
        }

        // The type text written beside the value lets readPropertyValue rebuild the same kind of
        // var. A property written by name only has no type, so it comes back present but holding
        // an empty var.
        void appendProperty (juce::XmlElement& filter, const juce::String& name, const juce::var& value)
        {
            auto* e = filter.createNewChildElement (hv::ids::property);
            e->setAttribute (hv::ids::name, name);

            const juce::String* type = nullptr;
            if (value.isInt())
                type = &hv::ids::typeInt;
            else if (value.isDouble())
                type = &hv::ids::typeFloat;
            else if (value.isString())
                type = &hv::ids::typeString;
            else if (value.isBool())
                type = &hv::ids::typeBool;

            // 64-bit ints, arrays, objects and the like are kept by name only.
            if (type == nullptr)
                return;

            e->setAttribute (hv::ids::type, *type);
            e->setAttribute (hv::ids::value, value.toString());
        }

        // Counterpart of appendProperty. A missing or unknown type gives an empty var, and a
        // numeric type without a value attribute reads as zero.
        juce::var readPropertyValue (const juce::XmlElement& e)
        {
            const auto type = e.getStringAttribute (hv::ids::type);

            if (type == hv::ids::typeInt)
                return e.getIntAttribute (hv::ids::value);
            if (type == hv::ids::typeFloat)
                return e.getDoubleAttribute (hv::ids::value);
            if (type == hv::ids::typeString)
                return e.getStringAttribute (hv::ids::value);
            if (type == hv::ids::typeBool)
                return e.getBoolAttribute (hv::ids::value);
            return {};
        }

        // Reports the connections that are in the first snapshot but not in the second. Both lists
        // are copies, so a listener that changes the graph during the call does not disturb the
        // loop.
        void announceVanished (juce::ListenerList<ProcessorGraph::Listener>& listeners,
                               const std::vector<ProcessorGraph::Connection>& before,
                               const std::vector<ProcessorGraph::Connection>& after)
        {
            for (auto& c : before)
                if (std::find (after.begin(), after.end(), c) == after.end())
                    listeners.call ([&] (ProcessorGraph::Listener& l) { l.connectionRemoved (c); });
        }
    } // namespace

    //==============================================================================
    ProcessorGraph::ProcessorGraph (ModuleConstructorMap* map, bool moduleMenu, bool nodeMenu, bool moduleWindows)
        : constructorMap (map)
        , allowModuleMenu (moduleMenu)
        , allowNodeMenu (nodeMenu)
        , allowModuleWindows (moduleWindows)
    {
    }

    // Listeners still registered at this point are called, so a listener must outlive the graph or
    // remove itself earlier.
    ProcessorGraph::~ProcessorGraph()
    {
        clear();
    }

    //==============================================================================
    std::unique_ptr<juce::AudioProcessor> ProcessorGraph::createModule (const ModuleConstructorMap& map, int type)
    {
        // An entry may exist without a callable constructor. That is treated like an unknown type,
        // so callers have just one null case to handle.
        const auto it = map.find (type);
        if (it == map.end() || !it->second)
            return nullptr;
        return it->second();
    }

    // Each module lives just long enough to give its name. A type whose constructor returns null
    // is left out, so the list can be shorter than the map.
    std::vector<ProcessorGraph::ModuleName> ProcessorGraph::listModules (const ModuleConstructorMap& map)
    {
        std::vector<int> types;
        for (auto& entry : map)
            types.push_back (entry.first);
        // Menu ids are positions in this list, so they must not depend on the order in which the
        // map happens to iterate.
        std::sort (types.begin(), types.end());

        std::vector<ModuleName> modules;
        for (auto type : types)
            if (auto module = createModule (map, type))
                modules.push_back ({ type, module->getName() });
        return modules;
    }

    // Builds the modules anew on each call; the overload without a map reads the cache instead.
    juce::StringArray ProcessorGraph::getAvailableModuleNames (const ModuleConstructorMap& map)
    {
        juce::StringArray names;
        for (auto& module : listModules (map))
            names.add (module.name);
        return names;
    }

    const std::vector<ProcessorGraph::ModuleName>& ProcessorGraph::getAvailableModules()
    {
        // The cache is tied to the address of the map, not its contents, so constructors have to
        // be registered before the first request. The separate flag tells "not built yet" from
        // "built for a null map", because moduleCacheMap is null in both cases.
        if (!moduleCacheValid || moduleCacheMap != constructorMap)
        {
            moduleCache = constructorMap != nullptr ? listModules (*constructorMap) : std::vector<ModuleName>();
            moduleCacheMap = constructorMap;
            moduleCacheValid = true;
        }
        // The reference points at the cache itself, so its contents change when a later call
        // rebuilds the list for another map.
        return moduleCache;
    }

    juce::StringArray ProcessorGraph::getAvailableModuleNames()
    {
        juce::StringArray names;
        for (auto& module : getAvailableModules())
            names.add (module.name);
        return names;
    }

    void ProcessorGraph::addModuleMenuItems (juce::PopupMenu& menu)
    {
        // Ids start at 1 because a JUCE popup menu returns 0 when it is dismissed without a
        // choice.
        int itemId = 1;
        for (auto& module : getAvailableModules())
            menu.addItem (itemId++, module.name, true, false);
    }

    int ProcessorGraph::moduleTypeForMenuItem (int itemId)
    {
        // Reverses the numbering of addModuleMenuItems through the same cached list, so
        // constructorMap must not change between showing the menu and reading the choice. With
        // types 3, 7 and 12 registered, id 2 is index 1 and gives 7, while ids 0 and 4 give -1.
        const auto& modules = getAvailableModules();
        if (itemId < 1 || itemId > static_cast<int> (modules.size()))
            return -1;
        return modules[static_cast<size_t> (itemId - 1)].type;
    }

    juce::String ProcessorGraph::getOpenProp (int windowType)
    {
        return windowProp ("uiopen_", windowType);
    }
    juce::String ProcessorGraph::getLastXProp (int windowType)
    {
        return windowProp ("uiLastX_", windowType);
    }
    juce::String ProcessorGraph::getLastYProp (int windowType)
    {
        return windowProp ("uiLastY_", windowType);
    }

    bool ProcessorGraph::decodeStateText (const juce::String& text, juce::MemoryBlock& dest)
    {
        const auto trimmed = text.trim();
        const auto dot = trimmed.indexOfChar ('.');

        // Covers both a text without a dot, where the index is -1, and one that starts with the
        // dot and so has no count.
        if (dot <= 0)
            return false;

        // The count before the dot sizes the block before anything is decoded, so it has to fit
        // in what the characters after the dot can carry (six bits each).
        const auto numChars = (juce::uint64) (trimmed.length() - dot - 1);
        // With 8 characters after the dot the limit is (8 + 4) * 6 / 8 = 9 bytes, so a count of 9
        // goes on to decoding and 10 is refused. The cap at the largest int lets createNodeFromXml
        // pass the size on as an int.
        const auto maxBytes =
            std::min<juce::uint64> (((numChars + stateTextSlackChars) * 6) / 8, std::numeric_limits<int>::max());

        juce::uint64 count = 0;
        auto p = trimmed.getCharPointer();

        for (int i = 0; i < dot; ++i)
        {
            const auto c = p.getAndAdvance();
            if (c < '0' || c > '9')
                return false;

            // Testing after every digit keeps the count at or below the limit before the next
            // multiplication by ten, so a long run of digits cannot overflow the 64-bit value.
            // "12." goes through 1 and then 12.
            count = count * 10 + (juce::uint64) (c - '0');
            if (count > maxBytes)
                return false;
        }

        // Decoding into a local block is what keeps dest untouched when the text turns out to be
        // bad.
        juce::MemoryBlock block;
        if (!block.fromBase64Encoding (trimmed) || block.getSize() != count)
            return false;

        dest = std::move (block);
        return true;
    }

    //==============================================================================
    ProcessorGraph::Node::Ptr ProcessorGraph::addModule (int type, double x, double y)
    {
        auto module = makeModule (type);
        if (module == nullptr)
            return nullptr;

        // The empty id lets the framework choose a free one, whereas createNodeFromXml passes the
        // saved id. The graph owns the module from here on, so it is reached through the node.
        auto node = audioGraph.addNode (std::move (module), {}, UpdateKind::sync);
        if (node == nullptr)
            return nullptr;

        node->getProcessor()->enableAllBuses();
        // Set before the announcement, so a listener that looks the node up in nodeAdded already
        // finds its position and type. The factoryId is also what a restore needs to rebuild the
        // module; an element without it is skipped.
        node->properties.set (hv::ids::x, x);
        node->properties.set (hv::ids::y, y);
        node->properties.set (hv::ids::factoryId, type);

        const auto id = node->nodeID;
        listeners.call ([id] (Listener& l) { l.nodeAdded (id); });
        return node;
    }

    void ProcessorGraph::removeNode (NodeID id)
    {
        // Checked first so that nodeRemoved is not sent for an id the graph does not hold.
        if (audioGraph.getNodeForId (id) == nullptr)
            return;

        // The framework drops the node's connections along with it. Listeners get the single
        // nodeRemoved call for this and no connectionRemoved calls.
        audioGraph.removeNode (id, UpdateKind::sync);
        listeners.call ([id] (Listener& l) { l.nodeRemoved (id); });
    }

    void ProcessorGraph::removeNode (Node* node)
    {
        // An equal id is not enough, because a different node can carry the same number, for
        // instance after a restore. The pointer must still refer to a live node, since its id is
        // read here.
        if (node != nullptr && audioGraph.getNodeForId (node->nodeID) == node)
            removeNode (node->nodeID);
    }

    void ProcessorGraph::addConnection (const Connection& c)
    {
        // The framework returns false for a missing node, a channel that does not exist or a
        // connection that is already there, so a duplicate is not announced twice.
        if (audioGraph.addConnection (c, UpdateKind::sync))
            listeners.call ([&c] (Listener& l) { l.connectionAdded (c); });
    }

    void ProcessorGraph::removeConnection (const Connection& c)
    {
        if (audioGraph.removeConnection (c, UpdateKind::sync))
            listeners.call ([&c] (Listener& l) { l.connectionRemoved (c); });
    }

    void ProcessorGraph::disconnectNode (NodeID id)
    {
        if (audioGraph.getNodeForId (id) == nullptr)
            return;

        // The list has to be taken before disconnecting, as the framework no longer knows these
        // connections afterwards. When the listeners are called the graph has already changed.
        const auto connections = audioGraph.getConnections();
        audioGraph.disconnectNode (id, UpdateKind::sync);

        for (auto& c : connections)
            if (c.source.nodeID == id || c.destination.nodeID == id)
                listeners.call ([&c] (Listener& l) { l.connectionRemoved (c); });
    }

    void ProcessorGraph::disconnectNode (Node* node)
    {
        if (node != nullptr && audioGraph.getNodeForId (node->nodeID) == node)
            disconnectNode (node->nodeID);
    }

    void ProcessorGraph::setNodePosition (NodeID id, double x, double y)
    {
        auto* node = audioGraph.getNodeForId (id);
        if (node == nullptr)
            return;

        // A zero-sized canvas gives 0/0; park such a node in the corner.
        const auto clamp = [] (double v) { return std::isnan (v) ? 0.0 : juce::jlimit (0.0, 1.0, v); };
        // Comparisons with NaN are false, so jlimit alone would let it through and it would be
        // stored and saved. Ordinary values are cut to the range: -0.2 becomes 0 and 1.7 becomes
        // 1.
        node->properties.set (hv::ids::x, clamp (x));
        node->properties.set (hv::ids::y, clamp (y));
    }

    juce::Point<double> ProcessorGraph::getNodePosition (NodeID id) const
    {
        // A node that has no stored position also gives (0, 0), because a missing property
        // converts to zero.
        if (auto* node = audioGraph.getNodeForId (id))
            return { static_cast<double> (node->properties[hv::ids::x]),
                     static_cast<double> (node->properties[hv::ids::y]) };
        return {};
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> ProcessorGraph::createXml() const
    {
        auto xml = std::make_unique<juce::XmlElement> (hv::ids::filterGraph);

        for (auto* node : audioGraph.getNodes())
        {
            auto* filter = xml->createNewChildElement (hv::ids::filter);

            // The id belongs to the node rather than to the properties addModule sets, so it is
            // written explicitly. createNodeFromXml reads it back to give the node the same
            // number, which the saved connections refer to.
            appendProperty (*filter, hv::ids::uid, (int)node->nodeID.uid);
            for (auto& property : node->properties)
                appendProperty (*filter, property.name.toString(), property.value);

            for (int t = 0; t < numWindowTypes; ++t)
            {
                // The open property decides whether a window type is written at all. If it is
                // there but a coordinate is not, that coordinate is written as empty text and
                // reads back as 0.
                if (!node->properties.contains (getOpenProp (t)))
                    continue;

                for (auto& name : { getLastXProp (t), getLastYProp (t), getOpenProp (t) })
                    filter->setAttribute (name, node->properties[name].toString());
            }

            auto* processor = node->getProcessor();

            juce::MemoryBlock state;
            // toBase64Encoding writes the byte count, a dot and the characters, which is the form
            // decodeStateText checks on the way back.
            processor->getStateInformation (state);
            filter->createNewChildElement (hv::ids::state)->addTextElement (state.toBase64Encoding());

            const auto buses = processor->getBusesLayout();
            auto* layout = filter->createNewChildElement (hv::ids::layout);
            layout->addChildElement (createBusLayoutXml (buses, true).release());
            layout->addChildElement (createBusLayoutXml (buses, false).release());
        }

        // Connections are siblings of the node elements. The restore finds both kinds by tag, so
        // their order in the element carries no meaning.
        for (auto& c : audioGraph.getConnections())
        {
            auto* e = xml->createNewChildElement (hv::ids::connection);
            e->setAttribute (hv::ids::srcFilter, (int)c.source.nodeID.uid);
            e->setAttribute (hv::ids::srcChannel, c.source.channelIndex);
            e->setAttribute (hv::ids::dstFilter, (int)c.destination.nodeID.uid);
            e->setAttribute (hv::ids::dstChannel, c.destination.channelIndex);
        }

        return xml;
    }

    void ProcessorGraph::restoreFromXml (const juce::XmlElement& xml)
    {
        if (!xml.hasTagName (hv::ids::filterGraph))
            return;

        // Copy first: xml might live inside the element being replaced.
        {
            juce::XmlElement copy (xml);
            // Everything below reads from restoredState, because the assignment may have destroyed
            // the element that xml refers to.
            restoredState = std::move (copy);
        }

        // The ids were saved as signed ints and are cast back to the unsigned form NodeID uses. A
        // missing attribute reads as 0.
        std::vector<Connection> savedConnections;
        for (auto* e : restoredState.getChildWithTagNameIterator (hv::ids::connection))
            savedConnections.push_back ({ { NodeID ((juce::uint32)e->getIntAttribute (hv::ids::srcFilter)),
                                            e->getIntAttribute (hv::ids::srcChannel) },
                                          { NodeID ((juce::uint32)e->getIntAttribute (hv::ids::dstFilter)),
                                            e->getIntAttribute (hv::ids::dstChannel) } });

        // The old nodes must be gone before any are created, because createNodeFromXml refuses an
        // id that is already in use.
        clear();

        for (auto* e : restoredState.getChildWithTagNameIterator (hv::ids::filter))
        {
            // A refused element costs only its own node. Connections to that node are then turned
            // down by addConnection, and the rest of the graph still loads.
            if (auto node = createNodeFromXml (*e))
            {
                const auto id = node->nodeID;
                // Sent once the node has its properties, state and bus layout. Windows that were
                // saved as open are requested before this call.
                listeners.call ([id] (Listener& l) { l.nodeAdded (id); });
            }
        }

        // The framework checks each connection; only the ones it took are announced.
        for (auto& c : savedConnections)
            addConnection (c);

        // removeIllegalConnections reports only whether it removed something, not what. Comparing
        // the lists from before and after shows which connections to announce.
        const auto before = audioGraph.getConnections();
        audioGraph.removeIllegalConnections (UpdateKind::sync);
        announceVanished (listeners, before, audioGraph.getConnections());
    }

    void ProcessorGraph::clear()
    {
        // Called while the nodes still exist, so listeners can let go of whatever they hold on
        // them. No nodeRemoved calls follow for the single nodes.
        listeners.call ([] (Listener& l) { l.graphCleared(); });
        audioGraph.clear (UpdateKind::sync);
    }

    void ProcessorGraph::addListener (Listener* listener)
    {
        // The list keeps plain pointers and owns nothing, so a listener has to be removed before
        // it is destroyed.
        if (listener != nullptr)
            listeners.add (listener);
    }

    void ProcessorGraph::removeListener (Listener* listener)
    {
        listeners.remove (listener);
    }

    //==============================================================================
    std::unique_ptr<juce::AudioProcessor> ProcessorGraph::makeModule (int type) const
    {
        // Without a map each type counts as unknown, so adding a module and restoring a node both
        // end in null.
        return constructorMap != nullptr ? createModule (*constructorMap, type) : nullptr;
    }

    ProcessorGraph::Node::Ptr ProcessorGraph::createNodeFromXml (const juce::XmlElement& filter)
    {
        // The properties are read twice: here for the two values needed before a module can be
        // built, and again once there is a node to store them in. The optionals keep a missing
        // property apart from one that holds 0.
        std::optional<int> uid, type;

        for (auto* e : filter.getChildWithTagNameIterator (hv::ids::property))
        {
            const auto name = e->getStringAttribute (hv::ids::name);
            if (name == hv::ids::uid)
                uid = e->getIntAttribute (hv::ids::value);
            else if (name == hv::ids::factoryId)
                type = e->getIntAttribute (hv::ids::value);
        }

        if (!uid.has_value())
        {
            logRefusal ("skipped FILTER without uid");
            return nullptr;
        }

        // The framework would pick an id of its own for 0, and the module's state would then be
        // matched to whatever node happens to carry that id.
        if (*uid <= 0)
        {
            logRefusal ("refused FILTER with uid " + juce::String (*uid));
            return nullptr;
        }

        const auto what = "FILTER with uid " + juce::String (*uid);

        if (!type.has_value())
        {
            logRefusal ("skipped " + what + ": no factoryId");
            return nullptr;
        }

        const NodeID id ((juce::uint32)*uid);

        if (audioGraph.getNodeForId (id) != nullptr)
        {
            logRefusal ("skipped " + what + ": uid already in use");
            return nullptr;
        }

        // -1 stands for "no module", as in moduleTypeForMenuItem, and is refused even if the map
        // has an entry under it.
        auto processor = *type != -1 ? makeModule (*type) : nullptr;
        if (processor == nullptr)
        {
            logRefusal ("skipped " + what + ": unregistered factoryId " + juce::String (*type));
            return nullptr;
        }

        // Starts from the processor's own layout, so a missing layout element, or a missing side
        // in it, leaves those buses as the module made them.
        auto layout = processor->getBusesLayout();
        if (auto* layoutXml = filter.getChildByName (hv::ids::layout))
        {
            readBusLayoutFromXml (layout, *processor, *layoutXml, true);
            readBusLayoutFromXml (layout, *processor, *layoutXml, false);
        }

        // A processor that grew a bus on the other side by itself no longer matches the layout.
        if (layout.inputBuses.size() == processor->getBusCount (true)
            && layout.outputBuses.size() == processor->getBusCount (false))
            processor->setBusesLayout (layout);

        // The module reads its settings before it joins the graph.
        if (auto* stateXml = filter.getChildByName (hv::ids::state))
        {
            juce::MemoryBlock state;
            // A refused state does not refuse the node: the module joins the graph with the
            // settings it was built with.
            if (decodeStateText (stateXml->getAllSubText(), state))
                processor->setStateInformation (state.getData(), (int)state.getSize());
            else
                logRefusal ("refused STATE of " + what);
        }

        auto node = audioGraph.addNode (std::move (processor), id, UpdateKind::sync);
        if (node == nullptr)
        {
            logRefusal ("skipped " + what + ": refused by the graph");
            return nullptr;
        }

        // Copies all named properties, uid and factoryId included, so that the type number is
        // there again for the next save.
        for (auto* e : filter.getChildWithTagNameIterator (hv::ids::property))
        {
            const auto name = e->getStringAttribute (hv::ids::name);
            // A JUCE Identifier must not be empty, so a nameless property cannot be stored.
            if (name.isEmpty())
            {
                logRefusal ("skipped PROPERTY without name in " + what);
                continue;
            }
            node->properties.set (name, readPropertyValue (*e));
        }

        for (int t = 0; t < numWindowTypes; ++t)
        {
            const auto openProp = getOpenProp (t);
            if (!filter.hasAttribute (openProp))
                continue;

            // These attributes are applied after the property elements and replace values of the
            // same name. They are read as ints, so an absent or empty coordinate becomes 0.
            for (auto& name : { getLastXProp (t), getLastYProp (t), openProp })
                node->properties.set (name, filter.getIntAttribute (name));

            // The callback may not be installed, and calling an empty std::function would throw.
            // It may also return null, in which case there is nothing to bring to the front. The
            // node is already in the graph with its properties, so the callback can read them.
            if (filter.getIntAttribute (openProp) != 0 && createWindow)
                if (auto* window = createWindow (node, t))
                    window->toFront (true);
        }

        return node;
    }

    // Changes two things in step: the number of buses on the processor and the list of channel
    // sets in layout. The sets are only collected here; createNodeFromXml applies them in one call
    // after both sides are read, and only if the counts still match.
    void ProcessorGraph::readBusLayoutFromXml (juce::AudioProcessor::BusesLayout& layout,
                                               juce::AudioProcessor& processor,
                                               const juce::XmlElement& layoutElement,
                                               bool isInput)
    {
        const auto& sideName = isInput ? hv::ids::inputs : hv::ids::outputs;
        auto* side = layoutElement.getChildByName (sideName);
        if (side == nullptr)
            return;

        auto& sets = isInput ? layout.inputBuses : layout.outputBuses;
        int numBuses = 0;

        for (auto* bus : side->getChildWithTagNameIterator (hv::ids::bus))
        {
            const auto index = bus->getIntAttribute (hv::ids::index);
            if (!juce::isPositiveAndBelow (index, maxBusesPerSide))
            {
                logRefusal ("skipped " + sideName + " BUS with index " + juce::String (index));
                continue;
            }

            // Follows the highest index, not the number of elements. Saved buses 0 and 2 give 3,
            // and bus 1 is kept although it is not mentioned.
            numBuses = std::max (numBuses, index + 1);

            // A processor may refuse another bus. Reading this side then stops with the sets
            // gathered so far, and the trimming at the end is skipped.
            while (processor.getBusCount (isInput) <= index)
                if (!processor.addBus (isInput))
                    return;

            // Buses the saved form skips keep their current sets.
            while (sets.size() <= index)
                sets.add (processor.getChannelLayoutOfBus (isInput, sets.size()));

            // An empty text leaves the bus with the channel set it already has.
            const auto text = bus->getStringAttribute (hv::ids::layout);
            if (text.isNotEmpty())
                sets.getReference (index) = juce::AudioChannelSet::fromAbbreviatedString (text);
        }

        // A set is dropped only after the processor has given up the matching bus, so the two
        // counts stay equal. With three buses and a saved form that names only bus 0, two are
        // removed, or fewer if the processor refuses.
        while (sets.size() > numBuses && processor.removeBus (isInput))
            sets.removeLast();
    }

    std::unique_ptr<juce::XmlElement>
    ProcessorGraph::createBusLayoutXml (const juce::AudioProcessor::BusesLayout& layout, bool isInput)
    {
        auto xml = std::make_unique<juce::XmlElement> (isInput ? hv::ids::inputs : hv::ids::outputs);
        const auto& sets = isInput ? layout.inputBuses : layout.outputBuses;

        // The index is written out because readBusLayoutFromXml places each bus by that number and
        // not by its position among the elements.
        for (int i = 0; i < sets.size(); ++i)
        {
            auto* bus = xml->createNewChildElement (hv::ids::bus);
            bus->setAttribute (hv::ids::index, i);
            // A disabled set has no speakers, so its arrangement string would be empty and the
            // reader would take that as "keep the current set". A word of its own marks it
            // instead.
            bus->setAttribute (hv::ids::layout,
                               sets[i].isDisabled() ? hv::ids::disabled : sets[i].getSpeakerArrangementAsString());
        }

        return xml;
    }
} // namespace Quillfern
