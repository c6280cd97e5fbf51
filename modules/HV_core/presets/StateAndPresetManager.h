#pragma once

#include "PresetManagerBar.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hv
{
    class PresetManagerComponent;

    /** The preset engine a product editor may host: lists the user's preset files (shared by every
        manager in the process) with their categories, loads presets through the undo manager, saves
        them, keeps the A and B snapshots of the parameter state and marks the preset modified when the
        user edits it. A product derives from it and supplies its built-in presets. */
    class StateAndPresetManager : public juce::ChangeListener
    {
    public:
        StateAndPresetManager (juce::AudioProcessorValueTreeState& parameters,
                               juce::UndoManager& undoManager,
                               juce::ValueTree guiState);
        ~StateAndPresetManager() override;

        //==============================================================================
        /** Modification tracking: changes the undo manager reports outside a preset load mark the
            preset modified. */
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        /** Fills builtInPresetNames; called at the start of every scan. */
        virtual void addBuiltInPresetNames() {}

        /** Both begin an undo transaction named "Load preset"; a product loads its defaults. */
        virtual bool loadDefaultPreset();
        virtual bool resetEverything();

        virtual bool loadBuiltInPreset (const juce::String& name) = 0;

        /** Last step of writing a state; the element may be changed or replaced. */
        virtual void addExtraState (std::unique_ptr<juce::XmlElement>& state, bool fullState);

        /** Called while a state is read, before the parameters are applied. */
        virtual void readExtraState (std::unique_ptr<juce::XmlElement>& state, bool fullState);

        /** Builds the preset bar over this manager and remembers it as presetManagerComponent; the
            bar forgets itself when it goes. */
        virtual std::unique_ptr<PresetManagerComponent> createPresetManagerComponent (juce::Component& popupParent,
                                                                                      bool showUndoRedo);

        virtual void onSnapshotSwitched (bool toB);
        virtual void onSnapshotCopied (bool fromB);

        //==============================================================================
        /** One user preset as the drop-down lists it: item ids from 3, category by category (newest
            created first), then the presets at the top of the preset folder. The same table serves
            loading, the menu's ticks and its adjacent entries, so two presets of one name in different
            categories stay apart. */
        struct UserPresetItem
        {
            int itemId = 0;
            juce::String name;
            juce::String category; // empty for a preset at the top of the preset folder
            juce::File file;
        };

        static constexpr int firstUserPresetItemId = 3;

        /** Longest preset name a user can type; longer names are cut. */
        static constexpr int maxPresetNameLength = 100;

        /** The largest preset file read (its size checked before it is read). A preset holds the
            parameters, a few kB; a state with the largest custom response would hold about 5.4 MB. */
        static constexpr size_t maxPresetFileBytes = 8 * 1024 * 1024;

        //==============================================================================
        void scanUserPresets();
        void refreshUserPresetList();

        /** Loads the first user preset of that name; false when there is none. */
        bool loadUserPreset (const juce::String& name);

        /** Sets presetId and loads that entry (built-in or user preset). */
        bool loadPresetByNumber (int presetId, const juce::String& name);

        /** The file of the first user preset of that name, or an empty File. */
        juce::File getUserPresetFile (const juce::String& name) const;

        /** True when saving under that typed name would replace a preset file: the bar asks first. */
        bool hasUserPreset (const juce::String& typedName) const;

        /** Loads a preset as one undoable transaction named "Load preset". */
        void startLoadPresetAction (int presetId, const juce::String& name);

        void getStateInformation (juce::MemoryBlock& dest, bool fullState);
        void setStateInformation (const void* data, int size, bool fullState, juce::String& presetName);

        /** Applies the parameters of a full state (no exclusions), leaving snapshots and names. */
        void restoreParameterState (const void* data, int size);

        /** Saves the current parameters as the user preset of that name (made safe first, see
            makeSafePresetName), replacing the file of an existing preset of that name unless
            keepExisting is set. The file is written beside the target and then moved over it, so a
            failed save leaves the old preset as it was. True when the preset was written. */
        bool savePreset (const juce::String& name, bool keepExisting);

        /** Saves the current parameters as a preset into that file ("Save As"), the same safe way.
            makeCurrent: the file becomes the current preset. True when it was written. */
        bool savePresetToFile (const juce::File& file, bool makeCurrent);

        void resetToDefaultPreset();
        void copyCurrentState (juce::ValueTree& dest);

        juce::String getCurrentSnapshotPresetName() const;
        juce::String getCurrentPresetDisplayName() const;

        juce::StringArray getUserPresetNames() const;
        juce::StringArray getUserPresetCategoryNames() const;
        juce::Array<juce::StringArray> getUserPresetCategoryFiles() const;

        /** The drop-down's user preset table, rebuilt with every refresh of the list. */
        std::vector<UserPresetItem> getUserPresetItems() const;

        /** The item id of that file in the table, 0 when it has none. */
        int getUserPresetItemId (const juce::File& file) const;

        //==============================================================================
        void switchToSnapshot (bool toB);
        void copySnapshot (bool fromB);

        /** The snapshot switch of the bar's two radio buttons: the A button's toggle state says which
            snapshot becomes current. */
        void switchSnapshot (juce::Button& aButton,
                             juce::Button& bButton,
                             const std::function<void()>& onSnapshotButtonClicked,
                             const std::function<void()>& updateCopyButtons,
                             const std::function<void()>& showName);

        /** Copies the current snapshot onto the other and lets the receiving button blink four
            times at 6 Hz. The buttons are the bar's blinking snapshot buttons. */
        template <typename BlinkingButton>
        void copyCurrentSnapshot (BlinkingButton& aButton, BlinkingButton& bButton)
        {
            const auto fromB = !aButton.getToggleState();
            auto& receiving = fromB ? aButton : bButton;
            receiving.blinkCounter = 4;
            receiving.startTimerHz (6);
            copySnapshot (fromB);
            onSnapshotCopied (fromB);
        }

        void updateSnapshotButtons (juce::Button& aButton, juce::Button& bButton);

        void markPresetModified();
        void selectAdjacentPreset (bool next);

        //==============================================================================
        /** Makes a typed preset name safe as a file name in the preset folder: trimmed, a typed
            ".xml" dropped, characters a file name cannot hold removed, cut to maxPresetNameLength.
            Empty when nothing usable is left ("", ".", ".." and blanks). */
        static juce::String makeSafePresetName (const juce::String& typedName);

        /** The file a preset of that name is saved to at the top of the preset folder; a
            non-existent File when the name is not usable. Never outside the preset folder. */
        static juce::File getNewUserPresetFile (const juce::String& typedName);

        /** The user's preset folder: "Halvane Digital/Tonedial - Vesper Vovi/My Presets" in the
            documents folder. */
        static juce::File getUserPresetFolder();

        /** The time presets and categories are sorted by, newest first (equal times by name). The
            file's creation time; tests replace it. */
        static std::function<juce::Time (const juce::File&)> presetCreationTime;

        //==============================================================================
        /** An undoable preset load: perform loads the new preset; undo goes back to the previous one,
            or, when the previous one had been edited, to the parameters as they were. */
        class LoadNewPresetAction : public juce::UndoableAction
        {
        public:
            bool perform() override;
            bool undo() override;

            std::function<void (int, juce::String)> loadPreset;
            std::function<void (juce::MemoryBlock, int, juce::String)> loadLastState;
            int newPresetId = 0;
            int previousPresetId = 0;
            juce::String newPresetName;
            juce::String previousPresetName;
            juce::MemoryBlock previousState;
            bool previousWasModified = false;
        };

        //==============================================================================
        bool isLoadingFullState = false;
        bool isLoadingPreset = false;
        bool isSwitchingSnapshot = false;
        juce::StringArray builtInPresetNames;
        int lastUIWidth = 1350;
        PresetManagerBar* presetManagerComponent = nullptr;
        juce::CriticalSection presetListLock;
        juce::ValueTree guiState;
        int presetId = 0;
        juce::String aSnapshotPresetName { "DEFAULT" };
        juce::String bSnapshotPresetName { "DEFAULT" };
        bool presetWasModified = false;
        bool aSnapshotWasModified = false;
        bool bSnapshotWasModified = false;
        juce::StringArray presetSaveExclusions;
        juce::StringArray presetLoadExclusions;
        juce::UndoManager* undoManager;
        juce::AudioProcessorValueTreeState* parameters;
        juce::CriticalSection stateLock;
        bool ignoreUndoChanges = false;
        juce::WavAudioFormat wavFormat;
        juce::ValueTree aSnapshot;
        juce::ValueTree bSnapshot;
        std::vector<std::pair<juce::String, juce::File>> userPresets;
        std::function<void()> onStateLoadingStart = [] {};
        std::function<void()> onStateLoadingEnd = [] {};
        std::function<void()> refreshSnapshotButtons = [] {};
        std::atomic<bool> currentSnapshotIsA { true };
        juce::String defaultPresetName { "Default Preset" };
        juce::String resetEverythingName { "Reset Everything" };

        //==============================================================================
        /** The lists every manager in the process shares, guarded by presetListsLock. */
        static juce::CriticalSection presetListsLock;
        static juce::Array<juce::File> userPresetCategoryFolders;
        static juce::StringArray userPresetCategoryNames;
        static juce::Array<juce::StringArray> userPresetCategoryFiles;
        static juce::Array<juce::File> allUserPresetFiles;
        static juce::Array<StateAndPresetManager*> allPresetManagers;

    protected:
        /** Writes the preset bytes into the temporary file that will replace the target; false when
            that failed. */
        virtual bool writePresetBytes (const juce::File& temporaryFile, const juce::MemoryBlock& data);

    private:
        void loadPreset (int id, const juce::String& name);
        void loadLastState (const juce::MemoryBlock& block, int id, const juce::String& name);
        bool loadUserPresetFile (const juce::File& file, const juce::String& name);
        bool loadPresetItem (int id, const juce::String& name);
        void forgetMissingPreset (bool loaded, int previousId);
        bool writePresetFile (const juce::File& target, const juce::MemoryBlock& data);
        void applyParameters (const juce::ValueTree& read, bool presetForm);
        void setCurrentSnapshotPresetName (const juce::String& name);
        bool currentSnapshotWasModified() const;
        void setCurrentSnapshotWasModified (bool modified);
        juce::ValueTree snapshotFromXml (const juce::XmlElement& xml) const;
        void rebuildUserPresetItems();

        std::vector<UserPresetItem> userPresetItems;
        bool presetWentMissing = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (StateAndPresetManager)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateAndPresetManager)
    };
} // namespace hv
