#pragma once

namespace hv
{
    /** What the preset manager asks of the preset bar it built. The bar implements it; the manager
        holds it as a plain pointer that the bar clears when it goes. */
    class PresetManagerBar
    {
    public:
        virtual ~PresetManagerBar() = default;

        /** Rebuilds the drop-down from the manager's user preset items and restores the selection. */
        virtual void refreshPresetList (bool quietSelection) = 0;

        /** The current preset was edited: show the modified marker (asynchronously). */
        virtual void modifiedCurrentPreset() = 0;

        /** Undo and Redo enabled as the manager's undo manager can undo and redo. */
        virtual void updateUndoRedoButtons() = 0;

        /** The list shows the manager's display name; menu ticks updated. */
        virtual void showCurrentPresetName() = 0;

        /** Moves to the previous or next entry. */
        virtual void selectAdjacentPreset (bool next) = 0;

        /** A state was applied: calls the host's callback and enables the previous and next arrows. */
        virtual void presetStateWasLoaded() = 0;

        /** Selects the entry of that item id without loading it. */
        virtual void selectPresetItem (int itemId) = 0;

        /** Enables the two snapshot buttons. */
        virtual void setSnapshotButtonsEnabled (bool aEnabled, bool bEnabled) = 0;
    };
} // namespace hv
