/*
 * Keeps a processor's current preset and its A and B snapshots, and moves parameter state to and
 * from preset files and the host. A scan fills lists shared by all managers in the process, and
 * each manager derives its own items with menu ids from them. Choosing a preset runs an undoable
 * action that calls back into loadPreset and ends in setStateInformation and applyParameters.
 * Saving goes the other way, from getStateInformation to a temporary file moved over the target.
 * presetListLock is the outer lock; presetListsLock and stateLock are taken inside it.
 */
#include "StateAndPresetManager.h"

#include "PresetBinaryFormat.h"
#include "identifiers/CoreIdentifiers.h"
#include "platform/BoundedFileReader.h"
#include "processor/OutsideText.h"
#include "processor/ParameterStateSanitiser.h"
#include "settings/ProductPaths.h"

#include <algorithm>
#include <limits>

namespace hv
{
    namespace
    {
        // These names are part of the saved format. presetNameKey is a property of the parameter
        // tree, while the id, width, snapshot and modified keys are attributes of the root of a
        // full state. Renaming one makes existing states fall back to the default for that value.
        const juce::Identifier presetIdKey { "PresetID" };
        const juce::Identifier presetNameKey { "PresetName" };
        const juce::Identifier presetWasModifiedKey { "presetWasModified" };
        const juce::Identifier aSnapshotPresetNameKey { "aSnapshotPresetName" };
        const juce::Identifier bSnapshotPresetNameKey { "bSnapshotPresetName" };
        const juce::Identifier aSnapshotWasModifiedKey { "aSnapshotWasModified" };
        const juce::Identifier bSnapshotWasModifiedKey { "bSnapshotWasModified" };
        const juce::Identifier lastUIWidthKey { "lastUIWidth" };
        const juce::Identifier currentSnapshotIsAKey { "currentSnapshotIsA" };
        // Each parameter is a child of the tree with these two properties; applyParameters pairs
        // children by the first and reads the second.
        const juce::Identifier idKey { "id" };
        const juce::Identifier valueKey { "value" };

        // Serves as a marker as well as a title: changeListenerCallback compares the transaction
        // name with it to tell a preset load from an edit.
        const juce::String loadPresetTransaction { "Load preset" };
        const juce::String gateThresholdId { "Gate-Threshold" };

        /** Newest created first; equal times (the clock has whole seconds) by name, then by path. */
        juce::Array<juce::File> sortedNewestFirst (const juce::Array<juce::File>& files)
        {
            // Each creation time is read once, before sorting, so the keys cannot change between
            // comparisons and the comparator stays consistent.
            std::vector<std::pair<juce::Time, juce::File>> keyed;
            keyed.reserve ((size_t)files.size());

            for (const auto& file : files)
                keyed.emplace_back (StateAndPresetManager::presetCreationTime (file), file);

            std::stable_sort (keyed.begin(),
                              keyed.end(),
                              [] (const auto& a, const auto& b)
                              {
                                  if (a.first != b.first)
                                      return a.first > b.first;

                                  // Natural order compares digits as numbers: "Pad 2" comes before
                                  // "Pad 10".
                                  const auto byName = a.second.getFileName().compareNatural (b.second.getFileName());
                                  if (byName != 0)
                                      return byName < 0;

                                  return a.second.getFullPathName() < b.second.getFullPathName();
                              });

            juce::Array<juce::File> sorted;
            for (const auto& entry : keyed)
                sorted.add (entry.second);

            return sorted;
        }

        /** Whether a name on disk can be shown and walked: one that is not UTF-8 is left out. */
        bool hasReadableName (const juce::File& file)
        {
            if (OutsideText::isValidUtf8 (file.getFullPathName()))
                return true;

            juce::Logger::writeToLog ("Error: A preset file or folder name was refused: "
                                      + juce::String (OutsideText::notUtf8Reason));
            return false;
        }

        /** Every ".xml" file (in any case) under the folder, at any depth. */
        juce::Array<juce::File> findPresetFiles (const juce::File& folder)
        {
            // Links are followed, but noCycles keeps a link that points back up the tree from
            // being walked without end.
            juce::Array<juce::File> presets;

            for (const auto& file :
                 folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
                if (hasReadableName (file) && file.hasFileExtension ("xml"))
                    presets.add (file);

            return presets;
        }

        // Direct children only: a folder inside a category is no category of its own, and its
        // presets count towards the category above it.
        juce::Array<juce::File> findCategoryFolders (const juce::File& folder)
        {
            juce::Array<juce::File> folders;

            for (const auto& child :
                 folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::noCycles))
                if (hasReadableName (child))
                    folders.add (child);

            return folders;
        }

        // Keeps the order of the files, so index i names file i.
        juce::StringArray namesOf (const juce::Array<juce::File>& files)
        {
            juce::StringArray names;
            for (const auto& file : files)
                names.add (file.getFileNameWithoutExtension());
            return names;
        }

        // Works on a deep copy, so taking the name out leaves the live snapshot alone;
        // getStateInformation stores the snapshot names on the root instead. An invalid tree gives
        // no XML, and an empty element takes its place so that the caller can always add a child.
        std::unique_ptr<juce::XmlElement> snapshotXml (const juce::ValueTree& snapshot, const juce::String& tagName)
        {
            auto copy = snapshot.createCopy();
            copy.removeProperty (presetNameKey, nullptr);

            auto xml = copy.createXml();
            if (xml == nullptr)
                xml = std::make_unique<juce::XmlElement> (tagName);

            xml->setTagName (tagName);
            return xml;
        }
    } // namespace

    //==============================================================================
    juce::CriticalSection StateAndPresetManager::presetListsLock;
    // Shared by all managers and guarded by presetListsLock. The first three run in parallel:
    // index i is the same category in folders, names and files. allUserPresetFiles holds the
    // presets of all categories together with those directly in the preset folder.
    juce::Array<juce::File> StateAndPresetManager::userPresetCategoryFolders;
    juce::StringArray StateAndPresetManager::userPresetCategoryNames;
    juce::Array<juce::StringArray> StateAndPresetManager::userPresetCategoryFiles;
    juce::Array<juce::File> StateAndPresetManager::allUserPresetFiles;
    juce::Array<StateAndPresetManager*> StateAndPresetManager::allPresetManagers;

    // sortedNewestFirst gets its times only through this function, so replacing it changes the
    // order of every scanned list in the process.
    std::function<juce::Time (const juce::File&)> StateAndPresetManager::presetCreationTime =
        [] (const juce::File& file) { return file.getCreationTime(); };

    //==============================================================================
    StateAndPresetManager::StateAndPresetManager (juce::AudioProcessorValueTreeState& parametersToUse,
                                                  juce::UndoManager& undoManagerToUse,
                                                  juce::ValueTree guiStateToUse)
        : guiState (std::move (guiStateToUse))
        , undoManager (&undoManagerToUse)
        , parameters (&parametersToUse)
    {
        // Both snapshots start as separate copies of the present values, so a switch to B before
        // anything was stored there changes no parameter.
        aSnapshot = parameters->copyState();
        bSnapshot = parameters->copyState();
        guiState.setProperty (ids::isPresetBeingLoaded, false, nullptr);
        undoManager->addChangeListener (this);
    }

    StateAndPresetManager::~StateAndPresetManager()
    {
        // Weak references must turn null first: undo actions and a scan by another manager reach
        // this object through them. A manager that never scanned is not in the shared list, and
        // removing it then does nothing.
        masterReference.clear();
        undoManager->removeChangeListener (this);

        const juce::ScopedLock sl (presetListsLock);
        allPresetManagers.removeAllInstancesOf (this);
    }

    //==============================================================================
    bool StateAndPresetManager::loadDefaultPreset()
    {
        // Only opens a transaction under the load name, so that changes following it are not taken
        // for edits. The false result says that nothing was loaded here.
        undoManager->beginNewTransaction (loadPresetTransaction);
        return false;
    }

    bool StateAndPresetManager::resetEverything()
    {
        undoManager->beginNewTransaction (loadPresetTransaction);
        return false;
    }

    // The hooks get the owning pointer by reference and may replace or release the tree, which is
    // why the callers test it for null again afterwards.
    void StateAndPresetManager::addExtraState (std::unique_ptr<juce::XmlElement>&, bool) {}
    void StateAndPresetManager::readExtraState (std::unique_ptr<juce::XmlElement>&, bool) {}
    void StateAndPresetManager::onSnapshotSwitched (bool) {}
    void StateAndPresetManager::onSnapshotCopied (bool) {}

    //==============================================================================
    juce::File StateAndPresetManager::getUserPresetFolder()
    {
        return ProductPaths::getUserPresetFolder();
    }

    // Reads the disk into local lists first and takes presetListsLock only to swap them in, so
    // other managers are not held up on that lock by slow file access. A preset folder that cannot
    // be created is logged and gives empty lists. The first scan also registers this manager for
    // refreshes started by others.
    void StateAndPresetManager::scanUserPresets()
    {
        builtInPresetNames.clear();
        addBuiltInPresetNames();

        const auto folder = getUserPresetFolder();
        if (!folder.isDirectory())
        {
            const auto result = folder.createDirectory();
            if (result.failed())
                juce::Logger::writeToLog ("Cannot create the preset folder " + folder.getFullPathName() + ": "
                                          + result.getErrorMessage());
        }

        const auto categoryFolders = sortedNewestFirst (findCategoryFolders (folder));

        juce::StringArray categoryNames;
        juce::Array<juce::StringArray> categoryFiles;

        for (const auto& category : categoryFolders)
        {
            categoryNames.add (category.getFileName());
            categoryFiles.add (namesOf (sortedNewestFirst (findPresetFiles (category))));
        }

        const auto found = sortedNewestFirst (findPresetFiles (folder));

        // The managers are refreshed after the shared lock is let go: each takes its own list lock
        // first and the shared one inside it, and this order must hold everywhere.
        juce::Array<juce::WeakReference<StateAndPresetManager>> toRefresh;
        {
            const juce::ScopedLock sl (presetListsLock);
            userPresetCategoryFolders = categoryFolders;
            userPresetCategoryNames = categoryNames;
            userPresetCategoryFiles = categoryFiles;

            // Other managers are refreshed only when the set or order of files changed; this one
            // is refreshed in any case, since its built-in names were rebuilt above.
            if (found != allUserPresetFiles)
            {
                allUserPresetFiles = found;

                for (auto* manager : allPresetManagers)
                    if (manager != this)
                        toRefresh.add (manager);
            }

            if (!allPresetManagers.contains (this))
                allPresetManagers.add (this);
        }

        // The references are weak because refreshing one manager runs its bar's code, and another
        // manager may be gone by its turn.
        for (auto& manager : toRefresh)
            if (manager != nullptr)
                manager->refreshUserPresetList();

        refreshUserPresetList();
    }

    void StateAndPresetManager::refreshUserPresetList()
    {
        // Held over the bar's refresh as well, so the items the bar reads belong to the same list
        // as the names. The lock is re-entrant, so the bar may call the getters from the same
        // thread.
        const juce::ScopedLock sl (presetListLock);

        {
            const juce::ScopedLock lists (presetListsLock);
            userPresets.clear();

            for (const auto& file : allUserPresetFiles)
                userPresets.emplace_back (file.getFileNameWithoutExtension(), file);

            rebuildUserPresetItems();
        }

        if (presetManagerComponent != nullptr)
            presetManagerComponent->refreshPresetList (false);
    }

    // Call with presetListLock and presetListsLock held. Ids run on without gaps, first through
    // the categories and then through the files directly in the preset folder. With two presets in
    // one category and one in the folder itself, the category gets the first id and the next, and
    // the loose preset the third. A file deeper inside a category still belongs to that category.
    void StateAndPresetManager::rebuildUserPresetItems()
    {
        // The current preset keeps its file when the ids around it move.
        juce::File currentFile;
        for (const auto& item : userPresetItems)
            if (item.itemId == presetId)
                currentFile = item.file;

        userPresetItems.clear();
        auto nextId = firstUserPresetItemId;

        for (int i = 0; i < userPresetCategoryFolders.size(); ++i)
            for (const auto& file : allUserPresetFiles)
                if (file.isAChildOf (userPresetCategoryFolders[i]))
                    userPresetItems.push_back (
                        { nextId++, file.getFileNameWithoutExtension(), userPresetCategoryNames[i], file });

        const auto folder = getUserPresetFolder();

        for (const auto& file : allUserPresetFiles)
            if (file.getParentDirectory() == folder)
                userPresetItems.push_back ({ nextId++, file.getFileNameWithoutExtension(), {}, file });

        // An empty file means the current id was no user preset, so it stays. Otherwise presetId
        // follows the file: if a newer preset took its place, it moves to the file's new id. A
        // file that vanished leaves the id unchanged.
        if (currentFile != juce::File())
            for (const auto& item : userPresetItems)
                if (item.file == currentFile)
                    presetId = item.itemId;
    }

    std::vector<StateAndPresetManager::UserPresetItem> StateAndPresetManager::getUserPresetItems() const
    {
        const juce::ScopedLock sl (presetListLock);
        return userPresetItems;
    }

    // Returns 0 for a file that is not listed, which the save methods take as "keep the present
    // id".
    int StateAndPresetManager::getUserPresetItemId (const juce::File& file) const
    {
        const juce::ScopedLock sl (presetListLock);

        for (const auto& item : userPresetItems)
            if (item.file == file)
                return item.itemId;

        return 0;
    }

    juce::StringArray StateAndPresetManager::getUserPresetNames() const
    {
        const juce::ScopedLock sl (presetListLock);

        juce::StringArray names;
        for (const auto& preset : userPresets)
            names.add (preset.first);

        return names;
    }

    juce::StringArray StateAndPresetManager::getUserPresetCategoryNames() const
    {
        const juce::ScopedLock sl (presetListsLock);
        return userPresetCategoryNames;
    }

    juce::Array<juce::StringArray> StateAndPresetManager::getUserPresetCategoryFiles() const
    {
        const juce::ScopedLock sl (presetListsLock);
        return userPresetCategoryFiles;
    }

    // Names are not unique across categories: the first match in newest-first order wins. Use the
    // item id together with the name where the exact file matters.
    juce::File StateAndPresetManager::getUserPresetFile (const juce::String& name) const
    {
        const juce::ScopedLock sl (presetListLock);

        for (const auto& preset : userPresets)
            if (preset.first == name)
                return preset.second;

        return {};
    }

    bool StateAndPresetManager::hasUserPreset (const juce::String& typedName) const
    {
        // Compares the name as it would be saved, so "Lead.xml" finds "Lead". The second test
        // catches a file that reached the folder after the last scan.
        const auto name = makeSafePresetName (typedName);
        return name.isNotEmpty() && (getUserPresetFile (name) != juce::File() || getNewUserPresetFile (name).exists());
    }

    //==============================================================================
    bool StateAndPresetManager::loadUserPreset (const juce::String& name)
    {
        const juce::ScopedLock sl (presetListLock);
        const auto file = getUserPresetFile (name);

        if (file == juce::File() || !file.existsAsFile())
        {
            juce::Logger::writeToLog ("Preset not found: " + name);
            return false;
        }

        return loadUserPresetFile (file, name);
    }

    bool StateAndPresetManager::loadUserPresetFile (const juce::File& file, const juce::String& name)
    {
        const juce::ScopedLock sl (presetListLock);

        // Only a regular file, its size known before it is read: a FIFO in the preset folder would
        // hang the message thread, and gigabytes fill the memory.
        const auto read = BoundedFileReader::read (file, maxPresetFileBytes);
        if (read.outcome == BoundedFileReader::Outcome::missing)
        {
            juce::Logger::writeToLog ("Preset not found: " + file.getFullPathName());
            return false;
        }

        if (read.outcome != BoundedFileReader::Outcome::read)
        {
            juce::Logger::writeToLog ("Preset not loaded: " + file.getFullPathName() + ": " + read.reason);
            return false;
        }

        // While this is set, changeListenerCallback ignores the undo manager, so values set by the
        // load do not mark the preset as modified. The setter restores the old value on every way
        // out.
        const juce::ScopedValueSetter<bool> ignoring (ignoreUndoChanges, true);
        auto nameCopy = name;
        static_assert (maxPresetFileBytes <= (size_t)std::numeric_limits<int>::max());
        setStateInformation (read.bytes.getData(), (int)read.bytes.getSize(), false, nameCopy);
        return true;
    }

    bool StateAndPresetManager::loadPresetByNumber (int newPresetId, const juce::String& name)
    {
        const auto previousId = presetId;
        // Set before loading, because loadPresetItem may replace it with the id the preset has
        // now; setting it afterwards would undo that correction.
        presetId = newPresetId;

        const auto loaded = loadPresetItem (newPresetId, name);
        forgetMissingPreset (loaded, previousId);
        return loaded;
    }

    void StateAndPresetManager::forgetMissingPreset (bool loaded, int previousId)
    {
        // Reading the flag also clears it, so one missing file causes one scan. The old id has to
        // be back before the scan: rebuildUserPresetItems uses presetId to find the file whose id
        // it must follow.
        if (!std::exchange (presetWentMissing, false))
            return;

        // The current preset stays what it was; the list drops what is gone.
        if (!loaded)
            presetId = previousId;

        scanUserPresets();
    }

    bool StateAndPresetManager::loadPresetItem (int id, const juce::String& name)
    {
        // Ids 0 and 1 go to the built-in loader, and ids from 2 up to the first user id are looked
        // up by name alone.
        if (id == 0 || id == 1)
            return loadBuiltInPreset (name);

        if (id < firstUserPresetItemId)
            return loadUserPreset (name);

        std::optional<UserPresetItem> item;
        {
            const juce::ScopedLock sl (presetListLock);

            // Ids move whenever the list is rebuilt, while an undo step keeps the old one, so an
            // id counts only together with its name. If a step stored the first user id for "Pad"
            // and "Lead" has since taken that id, byId finds nothing and byName gives "Pad" at its
            // new place. The item is copied out, so nothing below depends on iterators that a
            // rebuild would invalidate.
            const auto byId = std::find_if (userPresetItems.begin(),
                                            userPresetItems.end(),
                                            [id, &name] (const auto& i) { return i.itemId == id && i.name == name; });
            const auto byName = std::find_if (
                userPresetItems.begin(), userPresetItems.end(), [&name] (const auto& i) { return i.name == name; });

            if (byId != userPresetItems.end())
                item = *byId;
            else if (byName != userPresetItems.end())
                item = *byName;
        }

        if (item.has_value())
        {
            if (!item->file.existsAsFile())
            {
                juce::Logger::writeToLog ("Preset not found: " + item->file.getFullPathName());
                // Only noted here; forgetMissingPreset restores the id and rescans once the load
                // has returned.
                presetWentMissing = true;
                return false;
            }

            presetId = item->itemId;
            return loadUserPresetFile (item->file, item->name);
        }

        // Ids past the user presets belong to the product's own entries.
        if (builtInPresetNames.contains (name))
            return loadBuiltInPreset (name);

        juce::Logger::writeToLog ("Preset not found: " + name);
        presetWentMissing = true;
        return false;
    }

    void StateAndPresetManager::loadPreset (int id, const juce::String& name)
    {
        // Set around the whole load, including the bar's selection, because changeListenerCallback
        // drops changes while it is true. It must be false again at the end, or later edits would
        // go unnoticed.
        guiState.setProperty (ids::isPresetBeingLoaded, true, nullptr);

        const auto previousId = presetId;
        presetId = id;
        forgetMissingPreset (loadPresetItem (id, name), previousId);

        // Uses presetId rather than the id passed in, since the load may have corrected it or put
        // the previous one back.
        if (presetManagerComponent != nullptr)
            presetManagerComponent->selectPresetItem (presetId);

        guiState.setProperty (ids::isPresetBeingLoaded, false, nullptr);
    }

    void StateAndPresetManager::loadLastState (const juce::MemoryBlock& block, int id, const juce::String& name)
    {
        guiState.setProperty (ids::isPresetBeingLoaded, true, nullptr);

        // The block carries values only as far as this call is concerned: restoreParameterState
        // sets neither the id nor the name, so both are set from the undo step below.
        restoreParameterState (block.getData(), (int)block.getSize());
        presetId = id;
        setCurrentSnapshotPresetName (name);

        // The state was taken from an edited preset: the values are the edited ones again.
        presetWasModified = true;
        setCurrentSnapshotWasModified (true);

        if (presetManagerComponent != nullptr)
            presetManagerComponent->selectPresetItem (id);

        guiState.setProperty (ids::isPresetBeingLoaded, false, nullptr);
    }

    void StateAndPresetManager::startLoadPresetAction (int newPresetId, const juce::String& name)
    {
        // Everything about the preset being left must be recorded before perform, which loads the
        // new one at once. The state is taken in its full form so that it also holds parameters
        // that a preset file leaves out.
        auto action = std::make_unique<LoadNewPresetAction>();
        action->previousPresetId = presetId;
        action->previousPresetName = getCurrentSnapshotPresetName();
        action->previousWasModified = presetWasModified || currentSnapshotWasModified();
        action->newPresetId = newPresetId;
        action->newPresetName = name;
        getStateInformation (action->previousState, true);

        // The undo manager outlives an editor's manager: its actions must not reach a dead one.
        juce::WeakReference<StateAndPresetManager> self (this);
        action->loadPreset = [self] (int id, juce::String presetName)
        {
            if (auto* manager = self.get())
                manager->loadPreset (id, presetName);
        };
        action->loadLastState = [self] (juce::MemoryBlock block, int id, juce::String presetName)
        {
            if (auto* manager = self.get())
                manager->loadLastState (block, id, presetName);
        };

        undoManager->beginNewTransaction (loadPresetTransaction);
        // The undo manager takes ownership of the action and calls its perform straight away, so
        // the new preset is loaded when this line returns.
        undoManager->perform (action.release());

        if (presetManagerComponent != nullptr)
            presetManagerComponent->updateUndoRedoButtons();
    }

    bool StateAndPresetManager::LoadNewPresetAction::perform()
    {
        loadPreset (newPresetId, newPresetName);
        return true;
    }

    bool StateAndPresetManager::LoadNewPresetAction::undo()
    {
        // Edited values exist only in the recorded state, so they are restored from it. An
        // unedited preset is loaded again by id and name, which also finds it if its id has moved.
        if (previousWasModified || previousPresetName.endsWith ("*"))
            loadLastState (previousState, previousPresetId, previousPresetName);
        else
            loadPreset (previousPresetId, previousPresetName);

        return true;
    }

    //==============================================================================
    void StateAndPresetManager::getStateInformation (juce::MemoryBlock& dest, bool fullState)
    {
        juce::ValueTree copy;
        {
            const juce::ScopedLock sl (stateLock);
            copy = parameters->copyState();
        }

        copy.setProperty (presetNameKey, getCurrentSnapshotPresetName(), nullptr);

        // Preset files leave out the parameters in presetSaveExclusions; a full state keeps them.
        // The loop runs backwards because a removal shifts later children down: after taking out
        // child 3, the old child 4 is at 3 and has already been looked at.
        if (!fullState)
            for (int i = copy.getNumChildren(); --i >= 0;)
            {
                const auto child = copy.getChild (i);
                if (child.hasProperty (idKey) && presetSaveExclusions.contains (child[idKey].toString()))
                    copy.removeChild (i, nullptr);
            }

        auto state = std::make_unique<juce::XmlElement> ("STATE");

        auto parametersXml = copy.createXml();
        parametersXml->setTagName ("PARAMETERS");
        state->addChildElement (parametersXml.release());

        if (fullState)
        {
            state->addChildElement (snapshotXml (aSnapshot, "aSnapshot").release());
            state->addChildElement (snapshotXml (bSnapshot, "bSnapshot").release());

            state->setAttribute (presetIdKey, presetId);
            state->setAttribute (lastUIWidthKey, lastUIWidth);
            state->setAttribute (presetWasModifiedKey, presetWasModified ? 1 : 0);
            state->setAttribute (currentSnapshotIsAKey, currentSnapshotIsA ? 1 : 0);
            state->setAttribute (aSnapshotPresetNameKey, aSnapshotPresetName);
            state->setAttribute (bSnapshotPresetNameKey, bSnapshotPresetName);
            state->setAttribute (aSnapshotWasModifiedKey, aSnapshotWasModified ? 1 : 0);
            state->setAttribute (bSnapshotWasModifiedKey, bSnapshotWasModified ? 1 : 0);
        }

        addExtraState (state, fullState);

        // Emptied first, so a hook that released the tree leaves an empty block and no bytes from
        // before.
        dest.reset();
        if (state != nullptr)
            PresetBinaryFormat::wrap (*state, dest);
    }

    void
    StateAndPresetManager::setStateInformation (const void* data, int size, bool fullState, juce::String& presetName)
    {
        // A negative size counts as 0. Data that gives no tree leaves parameters and names as they
        // are, but the notifications at the end still run.
        auto state = PresetBinaryFormat::unwrap (data, (size_t)juce::jmax (0, size));

        if (state != nullptr)
        {
            isLoadingFullState = fullState;
            const juce::ScopedLock sl (stateLock);

            if (fullState)
            {
                // The active side has to be known first, since it decides which snapshot to read.
                // Only the inactive one is taken from its element; the values of the active one
                // arrive through PARAMETERS. With A active, B is read and A is left until the next
                // switch or copy stores it. Without the attribute, A is active.
                currentSnapshotIsA = state->getBoolAttribute (currentSnapshotIsAKey, true);
                refreshSnapshotButtons();

                if (currentSnapshotIsA)
                {
                    if (auto* b = state->getChildByName ("bSnapshot"))
                        bSnapshot = snapshotFromXml (*b);
                }
                else if (auto* a = state->getChildByName ("aSnapshot"))
                {
                    aSnapshot = snapshotFromXml (*a);
                }
            }

            if (state->getChildByName ("PARAMETERS") != nullptr)
            {
                // From here until both flags are cleared, markPresetModified ignores changes, so
                // values set by the load do not count as edits.
                isLoadingPreset = !fullState;

                if (!fullState)
                {
                    onStateLoadingStart();
                    guiState.setProperty (ids::isPresetBeingLoaded, true, nullptr);
                }

                // Runs before the names and parameters are applied, and may release the tree; each
                // later use therefore checks it.
                readExtraState (state, fullState);

                if (fullState && state != nullptr)
                {
                    lastUIWidth = state->getIntAttribute (lastUIWidthKey, 1350);

                    if (state->hasAttribute (aSnapshotPresetNameKey))
                        aSnapshotPresetName = state->getStringAttribute (aSnapshotPresetNameKey);
                    if (state->hasAttribute (bSnapshotPresetNameKey))
                        bSnapshotPresetName = state->getStringAttribute (bSnapshotPresetNameKey);

                    aSnapshotWasModified = state->getBoolAttribute (aSnapshotWasModifiedKey, false);
                    bSnapshotWasModified = state->getBoolAttribute (bSnapshotWasModifiedKey, false);
                    presetId = state->getIntAttribute (presetIdKey, 0);

                    if (presetManagerComponent != nullptr)
                        presetManagerComponent->setSnapshotButtonsEnabled (!currentSnapshotIsA, currentSnapshotIsA);
                }
                else if (!fullState)
                {
                    // The name is a reference, so the caller sees the replacement too.
                    if (presetName.isEmpty())
                        presetName = "Default";

                    setCurrentSnapshotPresetName (presetName);
                    presetWasModified = false;
                    setCurrentSnapshotWasModified (false);
                }

                // Values go through sanitiseParameterState before they reach a parameter. A preset
                // is applied with the load exclusions, a full state without them.
                if (state != nullptr)
                    if (auto* parametersXml = state->getChildByName ("PARAMETERS"))
                        applyParameters (sanitiseParameterState (*parametersXml, *parameters), !fullState);
            }
        }

        // Cleared after the state lock is let go and before the bar is told, so that edits made
        // from then on count again.
        isLoadingFullState = false;
        isLoadingPreset = false;

        if (presetManagerComponent != nullptr)
        {
            presetManagerComponent->presetStateWasLoaded();
            presetManagerComponent->showCurrentPresetName();
        }

        if (fullState)
        {
            // Older undo steps belong to the state just replaced, so undoing them would mix two
            // sessions.
            undoManager->clearUndoHistory();

            if (presetManagerComponent != nullptr)
                presetManagerComponent->updateUndoRedoButtons();
        }
        else
        {
            onStateLoadingEnd();
            guiState.setProperty (ids::isPresetBeingLoaded, false, nullptr);
        }
    }

    // Puts back the state recorded by an undo step. It follows setStateInformation but leaves
    // snapshots, names, modified flags and undo history alone, because clearing the history here
    // would remove the very step being undone. Data that cannot be unwrapped changes nothing and
    // sends no notification.
    void StateAndPresetManager::restoreParameterState (const void* data, int size)
    {
        const juce::ScopedLock sl (presetListLock);
        const juce::ScopedValueSetter<bool> ignoring (ignoreUndoChanges, true);

        auto state = PresetBinaryFormat::unwrap (data, (size_t)juce::jmax (0, size));
        if (state == nullptr)
            return;

        {
            const juce::ScopedLock stateSl (stateLock);
            onStateLoadingStart();
            readExtraState (state, true);

            if (state != nullptr)
                if (auto* parametersXml = state->getChildByName ("PARAMETERS"))
                    applyParameters (sanitiseParameterState (*parametersXml, *parameters), false);

            isLoadingFullState = false;
            isLoadingPreset = false;
        }

        if (presetManagerComponent != nullptr)
            presetManagerComponent->presetStateWasLoaded();

        onStateLoadingEnd();

        if (presetManagerComponent != nullptr)
            presetManagerComponent->updateUndoRedoButtons();
    }

    void StateAndPresetManager::applyParameters (const juce::ValueTree& read, bool presetForm)
    {
        // The handles are collected first, because setting a value runs listeners and the tree
        // should not be walked while they do.
        std::vector<juce::ValueTree> live;
        for (const auto& child : parameters->state)
            live.push_back (child);

        for (const auto& child : live)
        {
            const auto id = child[idKey].toString();

            // A preset leaves these parameters at their present values, even when the file
            // contains them.
            if (presetForm && (id == gateThresholdId || presetLoadExclusions.contains (id)))
                continue;

            juce::ValueTree match;
            for (const auto& candidate : read)
                if (candidate[idKey].toString() == id)
                {
                    match = candidate;
                    break;
                }

            // A parameter that the data does not mention keeps its present value, so an older
            // preset changes only what it knows.
            if (!match.isValid() || !match.hasProperty (valueKey))
                continue;

            if (auto* parameter = parameters->getParameter (id))
            {
                // The tree holds real values while the host call wants 0 to 1. In a linear range
                // from -60 to 0, a stored -30 becomes 0.5. The gesture pair tells the host where
                // the change starts and ends.
                const auto value = (float)match[valueKey];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                parameter->endChangeGesture();
            }
        }
    }

    juce::ValueTree StateAndPresetManager::snapshotFromXml (const juce::XmlElement& xml) const
    {
        // Under the live tree's own type, so switching to it gives the host its usual tree; checked
        // like a host's state, since switching hands it over whole: a value that is missing or no
        // number leaves that parameter at its default.
        auto snapshot = sanitiseParameterState (xml, *parameters);
        addMissingParameters (snapshot, *parameters);

        // The root's own attributes come back as properties; they arrive as text, unlike the
        // parameter values.
        for (int i = 0; i < xml.getNumAttributes(); ++i)
            snapshot.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

        return snapshot;
    }

    //==============================================================================
    juce::String StateAndPresetManager::makeSafePresetName (const juce::String& typedName)
    {
        // Turns typed text into a bare file name, and gives an empty string when nothing usable is
        // left. For example, " .Lead.xml " is trimmed, loses its extension and then its leading
        // dot, and becomes "Lead".
        auto name = typedName.trim();

        if (name.endsWithIgnoreCase (".xml"))
            name = name.dropLastCharacters (4).trim();

        juce::String printable;
        // Drops control characters, meaning codes below 0x20 and 0x7f, such as a tab or line break
        // from pasted text.
        for (auto p = name.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c >= 0x20 && c != 0x7f)
                printable += juce::String::charToString (c);
        }

        // Path separators go here, and leading dots after that, so ".." ends up empty and no
        // hidden file can result.
        name = juce::File::createLegalFileName (printable).trimCharactersAtStart (".").trim();
        // The first limit counts characters and the loop below counts bytes, since one character
        // can take four in UTF-8. A name of 51 such characters is 204 bytes and loses one. Cutting
        // can expose a trailing space, hence the trim after each limit.
        name = name.substring (0, maxPresetNameLength).trim();

        // Room for ".xml" and the temporary name in a file name of 255 bytes.
        while (name.getNumBytesAsUTF8() > 200)
            name = name.dropLastCharacters (1);

        return name.trim();
    }

    juce::File StateAndPresetManager::getNewUserPresetFile (const juce::String& typedName)
    {
        const auto name = makeSafePresetName (typedName);
        if (name.isEmpty())
            return {};

        const auto folder = getUserPresetFolder();
        const auto file = folder.getChildFile (name + ".xml");

        // A name that would land anywhere but directly in the preset folder gives an empty file,
        // the same answer as an unusable name.
        return file.getParentDirectory() == folder ? file : juce::File();
    }

    bool StateAndPresetManager::writePresetBytes (const juce::File& temporaryFile, const juce::MemoryBlock& data)
    {
        juce::FileOutputStream out (temporaryFile, 16384);
        if (out.failedToOpen())
            return false;

        // The stream opens an existing file at its end, so without these two lines the data would
        // be appended to old bytes.
        out.setPosition (0);
        out.truncate();

        // A block smaller than the 16384 byte buffer may only reach the disk on flush. A full disk
        // then shows in the status and not in the result of write, so both are checked.
        const auto written = out.write (data.getData(), data.getSize());
        out.flush();
        return written && out.getStatus().wasOk();
    }

    bool StateAndPresetManager::writePresetFile (const juce::File& target, const juce::MemoryBlock& data)
    {
        const auto folder = target.getParentDirectory();

        if (!folder.isDirectory())
        {
            const auto result = folder.createDirectory();
            if (result.failed())
            {
                juce::Logger::writeToLog ("Preset not saved: cannot create " + folder.getFullPathName() + ": "
                                          + result.getErrorMessage());
                return false;
            }
        }

        // Written beside the target and moved over it: the old preset stays whole until then.
        const auto temporary =
            folder.getChildFile ("." + target.getFileNameWithoutExtension() + ".saving").getNonexistentSibling (false);
        // Deletes the temporary file when it goes out of scope, so a failed save leaves none
        // behind. Its name ends in ".saving", which a scan does not list. The write helper has
        // closed its stream before the move, as some platforms refuse to move an open file.
        juce::TemporaryFile scratch (target, temporary);

        if (!writePresetBytes (scratch.getFile(), data))
        {
            juce::Logger::writeToLog ("Preset not saved: cannot write " + scratch.getFile().getFullPathName());
            return false;
        }

        if (!scratch.overwriteTargetFileWithTemporary())
        {
            juce::Logger::writeToLog ("Preset not saved: cannot replace " + target.getFullPathName());
            return false;
        }

        return true;
    }

    bool StateAndPresetManager::savePreset (const juce::String& name, bool keepExisting)
    {
        const juce::ScopedLock sl (presetListLock);

        // The caller has to clear the modified flag before saving; while it is set, nothing is
        // written.
        if (presetWasModified)
            return false;

        const auto safeName = makeSafePresetName (name);
        if (safeName.isEmpty())
        {
            juce::Logger::writeToLog ("Preset not saved: \"" + name + "\" is no usable preset name");
            return false;
        }

        // The preset being edited when it carries that name, else the first of that name.
        juce::File existing;
        for (const auto& item : userPresetItems)
            if (item.itemId == presetId && item.name == safeName)
                existing = item.file;

        if (existing == juce::File())
            existing = getUserPresetFile (safeName);

        // With keepExisting the caller learns that the name is taken before anything has changed,
        // and can ask and then call again without it.
        if (existing != juce::File() && keepExisting)
            return false;

        const auto isNew = existing == juce::File();
        const auto target = isNew ? getNewUserPresetFile (safeName) : existing;

        const auto previousName = getCurrentSnapshotPresetName();
        // Set before the state is taken, because getStateInformation writes the current name into
        // the file. A failed write puts the old name back.
        setCurrentSnapshotPresetName (safeName);

        juce::MemoryBlock block;
        getStateInformation (block, false);

        if (!writePresetFile (target, block))
        {
            setCurrentSnapshotPresetName (previousName);
            return false;
        }

        if (isNew)
        {
            {
                const juce::ScopedLock lists (presetListsLock);
                // The new file goes to the end of the list and so gets its id without a disk scan;
                // the next scan sorts it by creation time.
                if (!allUserPresetFiles.contains (target))
                    allUserPresetFiles.add (target);
            }

            refreshUserPresetList();
        }

        // The saved preset is the current one, so the menu ticks its own file.
        if (const auto id = getUserPresetItemId (target); id != 0)
            presetId = id;

        return true;
    }

    bool StateAndPresetManager::savePresetToFile (const juce::File& file, bool makeCurrent)
    {
        const juce::ScopedLock sl (presetListLock);

        if (presetWasModified || file == juce::File())
            return false;

        // A chooser may hand back a name without the extension the preset list looks for.
        const auto target = file.hasFileExtension ("xml") ? file : file.withFileExtension ("xml");
        const auto name = target.getFileNameWithoutExtension();

        // Kept so that a failed write can restore names and id exactly as they were.
        const auto previousA = aSnapshotPresetName;
        const auto previousB = bSnapshotPresetName;
        const auto previousId = presetId;

        setCurrentSnapshotPresetName (name);

        juce::MemoryBlock block;
        getStateInformation (block, false);
        // No user preset has the id -1, so the rebuild during the scan does not tie presetId to
        // the old file. The id is looked up again afterwards; a target outside the preset folder
        // is not found by the scan and leaves -1.
        presetId = -1;

        if (!writePresetFile (target, block))
        {
            aSnapshotPresetName = previousA;
            bSnapshotPresetName = previousB;
            presetId = previousId;
            return false;
        }

        if (makeCurrent)
        {
            {
                const juce::ScopedLock lists (presetListsLock);
                if (!allUserPresetFiles.contains (target))
                    allUserPresetFiles.add (target);
            }

            scanUserPresets();

            if (const auto id = getUserPresetItemId (target); id != 0)
                presetId = id;
        }
        else
        {
            // A copy saved elsewhere does not rename what is being edited, so the names go back.
            aSnapshotPresetName = previousA;
            bSnapshotPresetName = previousB;
        }

        return true;
    }

    //==============================================================================
    void StateAndPresetManager::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        // Changes count as edits only when they come from the undo manager outside any load.
        if (source != undoManager || ignoreUndoChanges || (bool)guiState[ids::isPresetBeingLoaded])
            return;

        // The undo manager sends its change messages asynchronously, so one caused by a load can
        // arrive after the flags above were reset. The transaction name still identifies it then.
        if (undoManager->getCurrentTransactionName() != loadPresetTransaction)
            markPresetModified();
    }

    void StateAndPresetManager::markPresetModified()
    {
        // Once the preset is marked, further edits only need the undo buttons brought up to date.
        if (presetWasModified && !isLoadingPreset && !isSwitchingSnapshot && !isLoadingFullState
            && presetManagerComponent != nullptr)
            presetManagerComponent->updateUndoRedoButtons();

        // Both flags must be set to stop here, since one belongs to the snapshot and the other to
        // the preset. If A was edited and B was not, the first edit after switching to B still
        // gets through and marks B.
        if ((currentSnapshotWasModified() && presetWasModified) || isSwitchingSnapshot || isLoadingFullState
            || isLoadingPreset)
            return;

        presetWasModified = true;
        setCurrentSnapshotWasModified (true);

        if (presetManagerComponent != nullptr)
            presetManagerComponent->modifiedCurrentPreset();
    }

    juce::String StateAndPresetManager::getCurrentSnapshotPresetName() const
    {
        return currentSnapshotIsA ? aSnapshotPresetName : bSnapshotPresetName;
    }

    juce::String StateAndPresetManager::getCurrentPresetDisplayName() const
    {
        // The star is added for display only and is not part of the stored name.
        return getCurrentSnapshotPresetName() + (currentSnapshotWasModified() ? "*" : "");
    }

    void StateAndPresetManager::setCurrentSnapshotPresetName (const juce::String& name)
    {
        (currentSnapshotIsA ? aSnapshotPresetName : bSnapshotPresetName) = name;
    }

    bool StateAndPresetManager::currentSnapshotWasModified() const
    {
        return currentSnapshotIsA ? aSnapshotWasModified : bSnapshotWasModified;
    }

    void StateAndPresetManager::setCurrentSnapshotWasModified (bool modified)
    {
        (currentSnapshotIsA ? aSnapshotWasModified : bSnapshotWasModified) = modified;
    }

    //==============================================================================
    void StateAndPresetManager::switchToSnapshot (bool toB)
    {
        // Call only to change sides: the live values are stored in the snapshot being left, so
        // asking for B while B is active would put its values into A. Storing has to come before
        // replaceState, which discards them. The live tree gets a copy, as sharing the snapshot's
        // tree would let later edits alter the snapshot.
        const juce::ScopedLock sl (stateLock);

        if (toB)
        {
            aSnapshot = parameters->copyState();
            parameters->replaceState (bSnapshot.createCopy());
            currentSnapshotIsA = false;
        }
        else
        {
            bSnapshot = parameters->copyState();
            parameters->replaceState (aSnapshot.createCopy());
            currentSnapshotIsA = true;
        }
    }

    void StateAndPresetManager::copySnapshot (bool fromB)
    {
        // The source must be the active snapshot, because its stored tree is first brought up to
        // date from the live parameters. Its name and modified flag go along. The target gets a
        // deep copy, so the two stay independent afterwards.
        if (fromB)
        {
            {
                const juce::ScopedLock sl (stateLock);
                bSnapshot = parameters->copyState();
            }
            aSnapshot = bSnapshot.createCopy();
            aSnapshotPresetName = bSnapshotPresetName;
            aSnapshotWasModified = bSnapshotWasModified;
        }
        else
        {
            {
                const juce::ScopedLock sl (stateLock);
                aSnapshot = parameters->copyState();
            }
            bSnapshot = aSnapshot.createCopy();
            bSnapshotPresetName = aSnapshotPresetName;
            bSnapshotWasModified = aSnapshotWasModified;
        }
    }

    void StateAndPresetManager::switchSnapshot (juce::Button& aButton,
                                                juce::Button& bButton,
                                                const std::function<void()>& onSnapshotButtonClicked,
                                                const std::function<void()>& updateCopyButtons,
                                                const std::function<void()>& showName)
    {
        // Keeps markPresetModified from treating the replaced values as an edit.
        const juce::ScopedValueSetter<bool> switching (isSwitchingSnapshot, true);

        if (updateCopyButtons)
            updateCopyButtons();

        // The button's state after the click decides the direction: A on means switch to A. Name
        // and callbacks come after the switch, so they see the new side.
        const auto toA = aButton.getToggleState();
        switchToSnapshot (!toA);
        onSnapshotSwitched (!toA);

        // The button of the active snapshot is disabled, so it cannot be clicked again.
        aButton.setEnabled (!aButton.getToggleState());
        bButton.setEnabled (aButton.getToggleState());

        if (showName)
            showName();
        if (onSnapshotButtonClicked)
            onSnapshotButtonClicked();
    }

    void StateAndPresetManager::updateSnapshotButtons (juce::Button& aButton, juce::Button& bButton)
    {
        // Without notification, since a click callback here would start a switch.
        aButton.setToggleState (currentSnapshotIsA, juce::dontSendNotification);
        bButton.setToggleState (!currentSnapshotIsA, juce::dontSendNotification);
        aButton.setEnabled (!currentSnapshotIsA);
        bButton.setEnabled (currentSnapshotIsA);
    }

    void StateAndPresetManager::resetToDefaultPreset()
    {
        undoManager->beginNewTransaction (loadPresetTransaction);
        loadDefaultPreset();

        {
            // Copied after the default has been loaded, so that both snapshots hold it.
            const juce::ScopedLock sl (stateLock);
            aSnapshot = parameters->copyState();
            bSnapshot = parameters->copyState();
        }

        aSnapshotPresetName = defaultPresetName;
        bSnapshotPresetName = defaultPresetName;
    }

    void StateAndPresetManager::copyCurrentState (juce::ValueTree& dest)
    {
        // The caller receives its own deep copy, taken under the lock so that no switch happens
        // halfway.
        const juce::ScopedLock sl (stateLock);
        dest = parameters->copyState();
    }

    void StateAndPresetManager::selectAdjacentPreset (bool next)
    {
        // The bar decides which preset is next; without a bar nothing happens.
        if (presetManagerComponent != nullptr)
            presetManagerComponent->selectAdjacentPreset (next);
    }
} // namespace hv
