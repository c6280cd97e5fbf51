#include "HVLocationSelectorComponent.h"

#include "ProductPaths.h"
#include "SettingsManager.h"
#include "identifiers/CoreIdentifiers.h"

namespace hv
{
    namespace
    {
        /** The stored folder when it can be one: an absolute path, else empty. */
        juce::String storedFolderPath()
        {
            const auto stored = SettingsManager::getInstance()->getString (ids::recFolderDir);
            return juce::File::isAbsolutePath (stored) ? stored : juce::String();
        }
    } // namespace

    HVLocationSelectorComponent::HVLocationSelectorComponent (const juce::String& labelText)
        : HVBaseSettingsComponent (labelText)
    {
        addAndMakeVisible (browseButton);
        addAndMakeVisible (pathLabel);
        pathLabel.setColour (juce::Label::textColourId, colours->grey96);

        // Creation failures are ignored: the path is stored all the same, and the recorder reports a
        // folder it cannot write to.
        defaultFolder = ProductPaths::getDefaultRecordingsFolder();
        if (!defaultFolder.getParentDirectory().isDirectory())
            defaultFolder.getParentDirectory().createDirectory();
        if (!defaultFolder.isDirectory())
            defaultFolder.createDirectory();

        auto* settings = SettingsManager::getInstance();
        const auto stored = settings->getString (ids::recFolderDir);
        if (stored.isNotEmpty() && !juce::File::isAbsolutePath (stored))
            juce::Logger::writeToLog ("Recordings folder \"" + stored + "\" is not an absolute path; using "
                                      + defaultFolder.getFullPathName());

        if (storedFolderPath().isEmpty())
            settings->setString (ids::recFolderDir, defaultFolder.getFullPathName());

        browseButton.onClick = [this] { openRecFolderPicker(); };

        // Whatever the settings file allowed, the row shows where takes will go: the default folder
        // stands in for a stored value that is missing or unusable.
        const auto shown = storedFolderPath();
        pathLabel.setText (shown.isNotEmpty() ? shown : defaultFolder.getFullPathName(), juce::dontSendNotification);

        browseButton.setName (componentNames->recordingFolder.name);
        browseButton.setDescription (componentNames->recordingFolder.description);
        browseButton.setHelpText (componentNames->recordingFolder.helpText);

        launchChooser = [this] (juce::File start, ChooserDone done)
        {
            // No parent: the framework's own chooser (there when no native helper is installed) would
            // be drawn inside its parent, cut down to the row's height. On its own it is a window of
            // its own size; a native chooser finds the application's window by itself.
            chooser = std::make_unique<juce::FileChooser> (
                "Choose a directory", start, "*.wav", useNativeChooser, false, nullptr);
            chooser->launchAsync (juce::FileBrowserComponent::openMode
                                      | juce::FileBrowserComponent::canSelectDirectories,
                                  [done] (const juce::FileChooser& fileChooser)
                                  {
                                      const auto result = fileChooser.getResult();
                                      if (result == juce::File())
                                          done (std::nullopt);
                                      else
                                          done (result);
                                  });
        };
    }

    HVLocationSelectorComponent::~HVLocationSelectorComponent() = default;

    juce::String HVLocationSelectorComponent::getFirstOptionText()
    {
        return {};
    }

    void HVLocationSelectorComponent::openRecFolderPicker()
    {
        const auto storedPath = storedFolderPath();
        const auto start =
            storedPath.isNotEmpty() && juce::File (storedPath).isDirectory() ? juce::File (storedPath) : defaultFolder;

        if (launchChooser)
            launchChooser (start,
                           [safeThis = juce::Component::SafePointer<HVLocationSelectorComponent> (this)] (
                               std::optional<juce::File> chosen)
                           {
                               if (safeThis != nullptr && chosen.has_value())
                                   safeThis->useChosenFolder (*chosen);
                           });
    }

    void HVLocationSelectorComponent::useChosenFolder (const juce::File& folder)
    {
        // Shown as chosen: file names are case-sensitive here, so capitals would name another folder.
        const auto path = folder.getFullPathName();
        pathLabel.setText (path, juce::dontSendNotification);
        SettingsManager::getInstance()->setString (ids::recFolderDir, path);
    }

    void HVLocationSelectorComponent::resized()
    {
        HVBaseSettingsComponent::resized();

        const auto w = floatLocalBounds.getWidth(), h = floatLocalBounds.getHeight();

        const auto buttonX = labelColumnWidth + 0.015f * w;
        browseButton.setFloatBounds ({ buttonX, 1.5f, juce::jmax (0.0f, optionColumnX - buttonX - 10.0f), h - 3.0f });

        const auto pathHeight = 0.85f * label.floatLocalBounds.getHeight();
        placeLabel (pathLabel,
                    fonts->regular,
                    optionColumnX,
                    h / 2.0f,
                    juce::jmax (0.0f, w - optionColumnX - 10.0f),
                    pathHeight);
    }
} // namespace hv
