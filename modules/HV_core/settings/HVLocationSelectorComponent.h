#pragma once

#include "HVBaseSettingsComponent.h"
#include "HVRecordingDirectoryPickerButton.h"
#include "kit/NimbraLabel.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"

#include <functional>
#include <memory>
#include <optional>

namespace hv
{
    /** The recordings folder row: a "Browse..." button and the path of the folder takes are saved to
        ("rec-folder-dir").

        On construction the default folder (Documents/Halvane Digital/_Riff ideas) is created and, when
        nothing usable is stored, stored. A stored value that is not an absolute path (one saved on
        another system) counts as nothing. The row shows the stored folder, else the default one. A
        folder chosen in the chooser is stored and shown as chosen; a cancelled chooser changes
        nothing.
    */
    class HVLocationSelectorComponent : public HVBaseSettingsComponent
    {
    public:
        explicit HVLocationSelectorComponent (const juce::String& labelText);
        ~HVLocationSelectorComponent() override;

        void resized() override;
        /** The row has no first option: empty. */
        juce::String getFirstOptionText() override;

        /** Opens the folder chooser in the stored folder when it is an existing directory, else in the
            default folder. The browse button's click. */
        void openRecFolderPicker();

        /** Reports the chosen folder, or nothing when the user cancelled. */
        using ChooserDone = std::function<void (std::optional<juce::File>)>;

        HVRecordingDirectoryPickerButton browseButton;
        NimbraLabel pathLabel { "Directory:", juce::Justification::left };
        /** The chooser of the last click; the next click replaces it. */
        std::unique_ptr<juce::FileChooser> chooser;
        juce::File defaultFolder;
        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        /** Left edge of the format row's second option, in row pixels; the path starts there. */
        float optionColumnX = 0.0f;

        /** Shows a folder chooser starting in the given folder and calls done on the message thread with
            the result. The default opens the framework's asynchronous chooser (kept in chooser); tests
            replace it. */
        std::function<void (juce::File start, ChooserDone done)> launchChooser;
        /** False: the default chooser is the framework's own even where a native one is installed. */
        bool useNativeChooser = true;

    private:
        void useChosenFolder (const juce::File& folder);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVLocationSelectorComponent)
    };
} // namespace hv
