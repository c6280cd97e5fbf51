#pragma once

#include "AudioDeviceWatch.h"
#include "DebouncedSave.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{
    /** Runs the product's processor as an application: owns the processor, the audio device manager
        and the player between them, mutes the live input against acoustic feedback, and keeps the
        processor state and the device setup in the application's properties.

        Those properties follow the changes: a few seconds after the processor's state (a parameter, or
        what the product counts with HalvaneProcessorBase::noteStateChange), the device setup or the
        mute changed, once the changes have settled, what changed is stored, so an end without a quit
        (a crash, SIGKILL) loses at most those last seconds. */
    class HalvaneStandalonePluginHolder : public AudioIODeviceCallback,
                                          private Timer,
                                          private Value::Listener,
                                          private AudioProcessorListener,
                                          private ChangeListener
    {
    public:
        /** A channel configuration: inputs and outputs. */
        struct PluginInOuts
        {
            short numIns;
            short numOuts;
        };

        /** The file chooser and the warning box behind the "Save current state" and "Load a saved
            state" requests. The defaults open the system's own; tests put their answers in. */
        struct UserDialogs
        {
            /** Asks for a file; done receives it, or a default File when the user cancelled. */
            std::function<void (const String& title,
                                const File& initialFile,
                                const String& filePatterns,
                                bool forSaving,
                                std::function<void (const File&)> done)>
                chooseFile;

            /** Shows a warning without waiting for it: in the editor's own message box once the
                editor has put one in messageCallback, else in the framework's warning box. */
            std::function<void (const String& title, const String& message)> showWarning;
        };

        /** Hands every device block on to the holder in pieces no longer than the buffer size the
            device announced when it started. A device that announced no positive size gets its
            blocks passed whole. */
        class CallbackMaxSizeEnforcer : public AudioIODeviceCallback
        {
        public:
            explicit CallbackMaxSizeEnforcer (AudioIODeviceCallback& callbackIn)
                : inner (callbackIn)
            {
            }

            void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                   int numInputChannels,
                                                   float* const* outputChannelData,
                                                   int numOutputChannels,
                                                   int numSamples,
                                                   const AudioIODeviceCallbackContext& context) override;
            void audioDeviceAboutToStart (AudioIODevice* device) override;
            void audioDeviceStopped() override;
            /** Passed on: the holder tells the user that the device stopped. */
            void audioDeviceError (const String& errorMessage) override;

        private:
            AudioIODeviceCallback& inner;
            int maximumSize = 0;
            std::vector<const float*> storedInputChannels;
            std::vector<float*> storedOutputChannels;
        };

        HalvaneStandalonePluginHolder (PropertySet* settingsToUse,
                                       bool takeOwnershipOfSettings = true,
                                       const String& preferredDefaultDeviceName = {},
                                       const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                                       const Array<PluginInOuts>& channels = {},
                                       bool shouldAutoOpenMidiDevices = false);
        ~HalvaneStandalonePluginHolder() override;

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                               int numInputChannels,
                                               float* const* outputChannelData,
                                               int numOutputChannels,
                                               int numSamples,
                                               const AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (AudioIODevice* device) override;
        /** Also where a device that stops by itself is first noticed (see deviceWatch). */
        void audioDeviceStopped() override;
        /** A device whose stream failed: noticed as a stop (see deviceWatch). */
        void audioDeviceError (const String& errorMessage) override;

        /** Makes the product processor (standalone type, main buses only, 44.1 kHz, 512 samples),
            replacing any earlier one. */
        virtual void createPlugin();
        /** What createPlugin calls for a new processor: the product's createPluginFilter unless
            replaced (tests run the holder on processors of their own). */
        static std::function<AudioProcessor*()>& pluginFactory();

        /** Where the holder gets the system's device types (ALSA, JACK) that it puts beside the dummy
            device when that is requested: the device manager's own unless replaced. The fuzzer gives
            none, so that its holder runs on the dummy device alone instead of opening the machine's
            devices for every input. */
        static std::function<void (AudioDeviceManager&, OwnedArray<AudioIODeviceType>&)>& systemDeviceTypes();

        /** Detaches the processor from the player, then deletes it. */
        virtual void deletePlugin();

        void startPlaying();
        void stopPlaying();

        /** How long the changes must have settled before they are stored, and how long a stream of
            them may put the store off. */
        static constexpr int storeQuietMs = 2000;
        static constexpr int storeLongestWaitMs = 10000;

        /** Stores the processor state under "filterState". */
        void savePluginState();
        /** Hands the stored "filterState" to the processor when it decodes to at least one byte. */
        void reloadPluginState();

        void setupAudioDevices (bool enableAudioInput,
                                const String& preferredDefaultDeviceName,
                                const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);
        /** Opens the devices of the stored setup, else of the one given. A device with inputs never
            starts with none of them open: where the setup has none it has, the first is opened. */
        void reloadAudioDeviceState (bool enableAudioInput,
                                     const String& preferredDefaultDeviceName,
                                     const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);
        void saveAudioDeviceState();

        /** The largest state file loaded. The largest state the product writes holds a one-second
            custom response at 1 MHz, 4 MB of samples base-64 encoded: about 5.4 MB. The state loaded
            is then stored base-64 encoded in the application's properties file, which is read up to
            16 MB (HalvaneStandaloneFilterApp::maxPropertiesFileBytes): 8 MB takes 10.7 MB there,
            and comes back at the next start. */
        static constexpr size_t maxStateFileBytes = 8 * 1024 * 1024;

        void askUserToSaveState (const String& fileSuffix = {});
        /** Loads a state file the user chooses; a file the processor would not take as its state, or
            larger than maxStateFileBytes (known before it is read), changes nothing and is reported. */
        void askUserToLoadState (const String& fileSuffix = {});
        /** Whether the processor takes these bytes as a saved state of its own. */
        bool isSavedState (const MemoryBlock& data) const;

        /** The last state file chosen, else the user's documents folder. */
        File getLastFile() const;
        void setLastFile (const FileChooser& chooser);
        void setLastFile (const File& file);

        /** "*.suffix" (or "*" + suffix when it starts with a dot); empty for an empty suffix. */
        static String getFilePatterns (const String& fileSuffix);

        int getNumInputChannels() const;
        int getNumOutputChannels() const;
        bool getProcessorHasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }
        Value& getMuteInputValue() noexcept { return shouldMuteInput; }

        /** The setup the first device start asked for (before the device manager filled in its
            defaults or restored a saved one). */
        const AudioDeviceManager::AudioDeviceSetup& getInitialDeviceSetup() const noexcept { return initialSetup; }

        /** Set by the editor to open its settings window; empty until then. */
        std::function<void()> audioSettingsCallback;
        /** Set by the editor to show a message in its own message box; empty until then. */
        std::function<void (const String& message)> messageCallback;

        OptionalScopedPointer<PropertySet> settings;
        std::unique_ptr<AudioProcessor> processor;
        AudioDeviceManager deviceManager;
        AudioProcessorPlayer player;
        Array<PluginInOuts> channelConfiguration;

        bool processorHasPotentialFeedbackLoop = true;
        std::atomic<bool> muteInput { true };
        Value shouldMuteInput;
        AudioBuffer<float> emptyBuffer;
        bool autoOpenMidiDevices;

        /** Notices a device that stops by itself (its server went away, its stream failed): the take
            running ends and keeps what it holds, the user is told which device stopped and why, and the
            device is opened again once it is back. */
        hv::AudioDeviceWatch deviceWatch { deviceManager };

        std::unique_ptr<AudioDeviceManager::AudioDeviceSetup> options;
        Array<MidiDeviceInfo> lastMidiDevices;
        std::unique_ptr<FileChooser> stateFileChooser;

        UserDialogs dialogs;

    private:
        void valueChanged (Value& value) override;
        void timerCallback() override;

        void audioProcessorParameterChanged (AudioProcessor*, int, float) override;
        void audioProcessorChanged (AudioProcessor*, const ChangeDetails& details) override;
        void changeListenerCallback (ChangeBroadcaster*) override;

        /** Notes a change of the device setup or the mute (message thread). */
        void deviceStateChangedNow();
        /** Notes what the processor changed since the last look, and stores what changed once the
            changes have settled. */
        void storeSettledChanges();

        /** Looks for changes four times a second. */
        struct ChangeWatch : Timer
        {
            explicit ChangeWatch (HalvaneStandalonePluginHolder& ownerToUse)
                : owner (ownerToUse)
            {
            }
            void timerCallback() override { owner.storeSettledChanges(); }
            HalvaneStandalonePluginHolder& owner;
        };

        void init (bool enableAudioInput, const String& preferredDefaultDeviceName);
        void deviceStoppedByItself (const String& device, const String& reason);
        void addDeviceTypes();
        UserDialogs makeSystemDialogs();
        std::unique_ptr<XmlElement> storedDeviceSetup() const;

        AudioDeviceManager::AudioDeviceSetup initialSetup;
        CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

        // Raised by the processor's listener callbacks, on whatever thread changed a parameter.
        std::atomic<bool> processorChanged { false };
        // What the next store writes.
        bool processorStateWaiting = false, deviceStateWaiting = false;
        juce::uint32 seenStateChanges = 0;
        hv::DebouncedSave settledChanges { storeQuietMs, storeLongestWaitMs };
        ChangeWatch changeWatch { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStandalonePluginHolder)
    };
} // namespace juce
