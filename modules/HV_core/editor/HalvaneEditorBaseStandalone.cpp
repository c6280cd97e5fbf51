#include "editor/HalvaneEditorBase.h"

#include "settings/SettingsSaveReporter.h"
#include "standalone/HalvaneStandaloneFilterWindow.h"

// The standalone application's settings window wiring and one-time set-up.
namespace hv
{
    namespace
    {
        /** The application's main window: the first of its kind among the desktop's windows. */
        juce::HalvaneStandaloneFilterWindow* findStandaloneWindow()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* window = dynamic_cast<juce::HalvaneStandaloneFilterWindow*> (desktop.getComponent (i)))
                    return window;

            return nullptr;
        }
    } // namespace

    bool HalvaneEditorBase::audioDeviceRuns() const
    {
        if (auto* window = findStandaloneWindow())
            if (auto* holder = window->getPluginHolder())
                if (auto* device = holder->deviceManager.getCurrentAudioDevice())
                    return device->isPlaying();
        return false;
    }

    void HalvaneEditorBase::runStandaloneSetUpOnce()
    {
        if (!isStandalone || standaloneSetUpDone)
            return;

        addStandaloneSettingsComponents();
        recordingFileHandler.removeUnfinishedSaves();
        recoverLeftoverTake();
        standaloneSetUpDone = true;
    }

    void HalvaneEditorBase::addStandaloneSettingsComponents()
    {
        auto* window = findStandaloneWindow();
        if (window == nullptr)
            return;

        auto* holder = window->getPluginHolder();
        if (holder == nullptr || settingsWindow.inOutSettingsComponent == nullptr)
            return;

        auto maxInputs = 0, maxOutputs = 0;

        if (!holder->channelConfiguration.isEmpty())
        {
            const auto& config = holder->channelConfiguration.getReference (0);
            maxInputs = juce::jmax (0, (int)config.numIns);
            maxOutputs = juce::jmax (0, (int)config.numOuts);
        }

        // What the buses can take, not what they hold: the player narrows them to the device's channels,
        // and a limit read from one mono choice would never let a second input in again.
        auto& p = *getAudioProcessor();

        if (auto* bus = p.getBus (true, 0))
            maxInputs = juce::jmax (0, bus->getMaxSupportedChannels());

        if (auto* bus = p.getBus (false, 0))
            maxOutputs = juce::jmax (0, bus->getMaxSupportedChannels());

        settingsWindow.inOutSettingsComponent->addDeviceSelector (
            holder->deviceManager, maxInputs, maxOutputs, holder->shouldMuteInput);
    }

    void HalvaneEditorBase::setupSettingsWindowLambdas()
    {
        if (!isStandalone)
            return;

        settingsWindow.onWindowOpen = [this]
        {
            setPopupFlag (settingsWindowBit, true);
            showBackgroundVeil();
        };
        settingsWindow.onWindowClose = [this]
        {
            setPopupFlag (settingsWindowBit, false);
            hideBackgroundVeil();
        };

        // Settings that cannot be saved: told once a run, in this editor's message box.
        SettingsSaveReporter::setMessageShower (
            this,
            [safeThis = juce::Component::SafePointer<HalvaneEditorBase> (this)] (const juce::String& message)
            {
                if (safeThis != nullptr)
                    safeThis->showRecordingMessage (message);
            });

        if (auto* window = findStandaloneWindow())
        {
            if (auto* holder = window->getPluginHolder())
            {
                // The holder outlives editors (a reset makes a new one): a gone editor opens nothing.
                const juce::Component::SafePointer<HalvaneEditorBase> safeThis (this);
                // "Audio Settings..." and the bar's button are about the device: the input/output page,
                // whichever tab was used last.
                holder->audioSettingsCallback = [safeThis]
                {
                    if (safeThis == nullptr)
                        return;
                    safeThis->settingsWindow.tabs.showInputOutputPage();
                    safeThis->openSettingsWindow();
                };
                // The holder's warnings (state files) in the editor's own message box.
                holder->messageCallback = [safeThis] (const juce::String& message)
                {
                    if (safeThis != nullptr)
                        safeThis->showRecordingMessage (message);
                };
            }
        }
    }

} // namespace hv
