#pragma once

#include "ExpandedButtonOverlay.h"
#include "PresetManagerBar.h"
#include "PresetManagerColors.h"
#include "PresetManagerFonts.h"
#include "PresetManagerPopupWindowButton.h"
#include "PresetTextEditor.h"
#include "SvgButton.h"
#include "SvgButtonWithBlinking.h"
#include "kit/FloatPrecisionComboBox.h"
#include "kit/FloatPrecisionComponent.h"
#include "kit/NimbraCentredLabel.h"

#include <functional>
#include <map>
#include <memory>

namespace hv
{
    class StateAndPresetManager;

    /** The preset drop-down: centred text, arrow keys step through the presets, return opens it. */
    class PresetList : public FloatPrecisionComboBox
    {
    public:
        PresetList();

        bool keyPressed (const juce::KeyPress& key) override;

        /** Adds a sub-menu (menuName, "My Presets_category" when empty) of the names from firstId on,
            or of the one disabled entry "No user presets yet" when there are none. */
        void addUserPresetsMenu (const juce::StringArray& names, int firstId, const juce::String& menuName);

        /** Adds a sub-menu of the names from firstId on. */
        void addCategoryMenu (const juce::String& menuName, const juce::StringArray& names, int firstId);

        std::function<void()> onLeftKeyPress = [] {};
        std::function<void()> onRightKeyPress = [] {};
        juce::PopupMenu userPresetsMenu;
    };

    /** An entry of the drop-down drawn as a menu item: the built-in presets, "Save As..." and
        "Open Preset Folder". */
    class PresetManagerDropdownButton : public juce::TextButton
    {
    public:
        PresetManagerDropdownButton (const juce::String& name, const juce::String& textToShow);

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<HV_Core::PresetManager::Colors> presetColours = HV_Core::PresetManager::Colors::getInstance();
        std::shared_ptr<HV_Core::PresetManager::Fonts> presetFonts = HV_Core::PresetManager::Fonts::getInstance();
        juce::String displayText;
    };

    /** The small cross that closes a preset popup. */
    class PresetManagerQuitButton : public FloatPrecisionTextButton
    {
    public:
        PresetManagerQuitButton();

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<HV_Core::PresetManager::Colors> presetColours = HV_Core::PresetManager::Colors::getInstance();
        std::shared_ptr<HV_Core::PresetManager::Fonts> presetFonts = HV_Core::PresetManager::Fonts::getInstance();
    };

    /** The base of the save and delete popups: a rounded panel with a close cross. */
    class PresetPopupWindow : public FloatPrecisionComponent
    {
    public:
        PresetPopupWindow();
        ~PresetPopupWindow() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        void open();
        void close();

        std::function<void()> onWindowClose = [] {};
        std::function<void()> onWindowOpen = [] {};
        std::shared_ptr<HV_Core::PresetManager::Colors> presetColours = HV_Core::PresetManager::Colors::getInstance();
        std::shared_ptr<HV_Core::PresetManager::Fonts> presetFonts = HV_Core::PresetManager::Fonts::getInstance();
        std::unique_ptr<PresetManagerQuitButton> quitButton;
    };

    /** The preset bar: a drop-down of presets between previous and next arrows, SAVE and DELETE with
        their popups, optional Undo and Redo, and the A and B snapshots with a copy button between.

        The manager that built it is its only source of presets; the host gives the component the
        popups are added to and may set the callbacks. Nothing the bar does removes a preset file,
        and a save never leaves the preset folder: the manager decides the file from the name.
    */
    class PresetManagerComponent : public FloatPrecisionComponent, public PresetManagerBar
    {
    public:
        class SaveComponent;
        class DeleteComponent;

        PresetManagerComponent (juce::Component& popupParent, StateAndPresetManager& manager, bool showUndoRedo);
        ~PresetManagerComponent() override;

        void paint (juce::Graphics&) override {}
        void resized() override;

        /** Room for a product's own entries; called while the drop-down is built. */
        virtual void addExtraMenuItems() {}

        // What the manager asks of its bar.
        void refreshPresetList (bool quietSelection) override;
        void modifiedCurrentPreset() override;
        void updateUndoRedoButtons() override;
        void showCurrentPresetName() override;
        void selectAdjacentPreset (bool next) override;
        void presetStateWasLoaded() override;
        void selectPresetItem (int itemId) override;
        void setSnapshotButtonsEnabled (bool aEnabled, bool bEnabled) override;

        void openSavePresetBrowser();
        void abButtonClicked();
        void updateMenuTicks();
        void updateCopyButtons();
        void resetButtons();
        void openPresetFolder();
        void closeSavePopup();
        void closeDeletePopup();

        /** The "Save Preset" chooser: shows a save dialog starting at the given file, with the
            overwrite warning, and calls back with the chosen file (none when cancelled). Tests put
            their own in its place. */
        std::function<void (const juce::File& initial, std::function<void (const juce::File&)> chosen)>
            launchSaveChooser;

        std::function<void()> onSnapshotButtonClicked = [] {};
        int nextMenuItemId = 5;
        std::function<void()> onSavePopupOpened, onDeletePopupOpened, onSavePopupClosed, onDeletePopupClosed,
            onPresetStateLoaded;
        bool savePopupOpen = false, deletePopupOpen = false;
        bool ignoreNextListChange = false;
        const bool showUndoRedo;
        PresetList presetList;
        std::unique_ptr<juce::FileChooser> saveFileChooser;
        juce::Component& popupParent;
        StateAndPresetManager& presetManager;
        SvgButton previousButton { "Previous Preset", "preset_arrow_icon_l" };
        SvgButton nextButton { "Next Preset", "preset_arrow_icon_r" };
        ExpandedButtonOverlay previousOverlay { previousButton }, nextOverlay { nextButton };
        PresetManagerPopupWindowButton saveButton { "SAVE" }, deleteButton { "DELETE" };
        SvgButton undoButton { "Undo", "undo_icon" }, redoButton { "Redo", "redo_icon" };
        SvgButtonWithBlinking snapshotAButton { "Snapshot A", "a_button" },
            snapshotBButton { "Snapshot B", "b_button" };
        SvgButton copyABButton { "AB Copy", "copy_button" }, copyBAButton { "BA Copy", "copy_button2" };
        juce::Component::SafePointer<SaveComponent> savePopup;
        juce::Component::SafePointer<DeleteComponent> deletePopup;
        PresetManagerDropdownButton defaultPresetButton, resetAllButton;
        PresetManagerDropdownButton saveAsButton { "Save As Button", "Save As..." };
        PresetManagerDropdownButton openFolderButton { "Open Folder Button", "Open Preset Folder" };
        const juce::String menuSectionHeading { "---" };

    private:
        void setButtonLamdas();
        void listChanged();
        void activateBuiltIn (int id);
        void addUserPresets();
        static void call (const std::function<void()>& f)
        {
            if (f)
                f();
        }

        /** Menu item id to preset file, rebuilt with the menu. */
        std::map<int, juce::File> itemFiles;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManagerComponent)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
    };
    /** The save popup: a name field holding the current preset's name, SAVE and CANCEL. Saving over
        an existing user preset asks first; a save that fails keeps the popup open and says why. */
    class PresetManagerComponent::SaveComponent : public PresetPopupWindow
    {
    public:
        explicit SaveComponent (PresetManagerComponent& bar);

        bool keyPressed (const juce::KeyPress& key) override;
        void resized() override;

        /** SAVE or return: saves under the typed name unless that needs a confirmation first. */
        void save();
        void cancel();

        juce::Component::SafePointer<PresetManagerComponent> owner;
        NimbraCentredLabel titleLabel { "Save preset" };
        PresetTextEditor nameEditor { false };
        PresetManagerPopupWindowButton saveButton { "SAVE" };
        PresetManagerPopupWindowButton cancelButton { "CANCEL" };
        /** Asks for the confirmation or says why the save failed; hidden until then. */
        NimbraCentredLabel messageLabel { "Save message", "" };

    private:
        void escape();
        void showMessage (const juce::String& text);

        /** The name the user was warned about; SAVE with it again replaces the preset. */
        juce::String confirmedName;
    };

    /** The delete confirmation. It only refreshes the list: what happens to the file is the host's. */
    class PresetManagerComponent::DeleteComponent : public PresetPopupWindow
    {
    public:
        explicit DeleteComponent (PresetManagerComponent& bar);

        void resized() override;
        void confirm();
        void cancel();

        juce::Component::SafePointer<PresetManagerComponent> owner;
        NimbraCentredLabel titleLabel { "ARE YOU SURE?" };
        PresetManagerPopupWindowButton deleteButton { "DELETE" };
        PresetManagerPopupWindowButton cancelButton { "CANCEL" };
    };
} // namespace hv
