#pragma once

#include "HalvaneStandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
    /** The standalone application's main window: the product editor above a bar that says when the
        live input is muted, an Options menu in the title bar (audio settings, save and load a state
        file, reset), and the window position kept in the properties. Owns the plug-in holder. */
    class HalvaneStandaloneFilterWindow : public DocumentWindow, public Button::Listener
    {
    public:
        using PluginInOuts = HalvaneStandalonePluginHolder::PluginInOuts;

        /** The Options menu's items. */
        enum MenuItem
        {
            audioSettingsItem = 1,
            saveStateItem = 2,
            loadStateItem = 3,
            resetStateItem = 4
        };

        HalvaneStandaloneFilterWindow (const String& title,
                                       Colour backgroundColour,
                                       PropertySet* settingsToUse,
                                       bool takeOwnershipOfSettings,
                                       const String& preferredDefaultDeviceName = {},
                                       const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                                       const Array<PluginInOuts>& constrainToConfiguration = {},
                                       bool autoOpenMidiDevices = false);
        ~HalvaneStandaloneFilterWindow() override;

        void resized() override;
        void closeButtonPressed() override;
        void focusGained (FocusChangeType cause) override;
        /** A window that shows takes the keyboard only when no other program has it. */
        void visibilityChanged() override;
        virtual HalvaneStandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }
        void buttonClicked (Button* button) override;

        AudioProcessor* getAudioProcessor() const noexcept { return pluginHolder->processor.get(); }
        AudioDeviceManager& getDeviceManager() const noexcept { return pluginHolder->deviceManager; }

        /** Acts on an Options menu choice; 0 and unknown values do nothing. */
        void handleMenuResult (int result);

        /** Replaces the processor by a fresh one in its default state, with a new editor. */
        void resetToDefaultState();

        /** Opens the editor's settings through the holder's callback, or, while no editor has put
            one there, a plain device selector dialog on the holder's device manager. */
        void openAudioSettings();

        /** The plain device selector dialog while it is open, else null. */
        DialogWindow* getFallbackAudioSettingsDialog() const noexcept { return fallbackAudioSettings.getComponent(); }

        /** The window's content: the editor, with the input-mute notification above it. */
        class MainContentComponent : public Component,
                                     private Value::Listener,
                                     private Button::Listener,
                                     private ComponentListener
        {
        public:
            explicit MainContentComponent (HalvaneStandaloneFilterWindow& filterWindow);
            ~MainContentComponent() override;

            void resized() override;
            void inputMutedChanged (bool newInputMutedValue);

            /** The bar above the editor: a note and a "Settings" button while the input is muted. */
            class NotificationArea : public Component
            {
            public:
                explicit NotificationArea (Button::Listener& settingsButtonListener);
                ~NotificationArea() override;

                void paint (Graphics& g) override;
                void resized() override;

                bool inputMuted = true;
                Label notificationLabel;
                TextButton settingsButton;
            };

            AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
            NotificationArea& getNotification() noexcept { return notification; }

            /** The bar's height for the editor's height while the input is muted, else 0. */
            int barHeight() const;

        private:
            void valueChanged (Value& value) override;
            void buttonClicked (Button* button) override;
            void componentMovedOrResized (Component& component, bool wasMoved, bool wasResized) override;

            void updateResizeLimits();

            HalvaneStandaloneFilterWindow& owner;
            NotificationArea notification;
            std::unique_ptr<AudioProcessorEditor> editor;
            bool notificationReady = false;
            bool preventResizingEditor = false;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
        };

        MainContentComponent* getMainContent() const
        {
            return dynamic_cast<MainContentComponent*> (getContentComponent());
        }

        /** The holder is created first and deleted last. */
        std::unique_ptr<HalvaneStandalonePluginHolder> pluginHolder;
        TextButton optionsButton { "Options" };

    private:
        void showOptionsMenu();

        Component::SafePointer<DialogWindow> fallbackAudioSettings;
        // The editor makes its own look-and-feel the default, whose menu colours suit its small
        // menus; the window's menu keeps the framework's readable dark scheme.
        LookAndFeel_V4 optionsMenuLookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStandaloneFilterWindow)
    };
} // namespace juce
