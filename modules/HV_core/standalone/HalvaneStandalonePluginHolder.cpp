/*
 * Runs a processor as a program of its own: it opens the audio and MIDI devices, feeds them to the
 * processor through a player, and keeps processor state, device setup and mute choice in a
 * PropertySet. Construction makes the processor first, because its channel counts decide which
 * inputs and outputs are opened; init then opens devices, restores the state and only then hands
 * the processor to the player. Changes reported from any thread only raise flags, which
 * storeSettledChanges turns into writes once they have settled. State files take a separate path
 * through replaceable dialogs.
 */
#include "HalvaneStandalonePluginHolder.h"

#include "DeviceSelectorRules.h"
#include "StandaloneDeviceTypes.h"
#include "platform/BoundedFileReader.h"
#include "processor/ExternalXmlReader.h"
#include "processor/HalvaneProcessorBase.h"
#include "settings/ProductPaths.h"

#include <limits>
#include <utility>

namespace juce
{
    //==============================================================================
    void HalvaneStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
        const float* const* inputChannelData,
        int numInputChannels,
        float* const* outputChannelData,
        int numOutputChannels,
        int numSamples,
        const AudioIODeviceCallbackContext& context)
    {
        // A device that announced no positive size would make the loop below step by nothing.
        if (maximumSize <= 0)
        {
            inner.audioDeviceIOCallbackWithContext (
                inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples, context);
            return;
        }

        // The pointer arrays are sized in audioDeviceAboutToStart and are never grown here, so the
        // audio thread does not allocate. Channels beyond the active count announced then are left
        // out instead of being written past the end of the arrays.
        const auto numIns = jmin (numInputChannels, (int)storedInputChannels.size());
        const auto numOuts = jmin (numOutputChannels, (int)storedOutputChannels.size());

        // Cuts a block longer than the announced size into pieces. With maximumSize 256 and
        // numSamples 600, the inner callback runs three times, for 256, 256 and 88 samples at
        // positions 0, 256 and 512. A block that fits makes one pass with its pointers unchanged.
        for (int position = 0; position < numSamples;)
        {
            const auto length = jmin (maximumSize, numSamples - position);

            for (int ch = 0; ch < numIns; ++ch)
                storedInputChannels[(size_t)ch] = inputChannelData[ch] + position;

            for (int ch = 0; ch < numOuts; ++ch)
                storedOutputChannels[(size_t)ch] = outputChannelData[ch] + position;

            // Each piece gets the same context as the whole block, so anything it says about time
            // refers to the start of the device's block and not to the start of the piece.
            inner.audioDeviceIOCallbackWithContext (
                storedInputChannels.data(), numIns, storedOutputChannels.data(), numOuts, length, context);

            position += length;
        }
    }

    void HalvaneStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (AudioIODevice* device)
    {
        // The limit and both pointer arrays must be set before the inner callback hears of the
        // start, since blocks may follow as soon as this returns. The arrays count active
        // channels, which is also how the device numbers the channels it passes.
        maximumSize = device->getCurrentBufferSizeSamples();
        storedInputChannels.resize ((size_t)device->getActiveInputChannels().countNumberOfSetBits());
        storedOutputChannels.resize ((size_t)device->getActiveOutputChannels().countNumberOfSetBits());

        inner.audioDeviceAboutToStart (device);
    }

    void HalvaneStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
    {
        inner.audioDeviceStopped();
    }

    void HalvaneStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceError (const String& errorMessage)
    {
        inner.audioDeviceError (errorMessage);
    }

    //==============================================================================
    HalvaneStandalonePluginHolder::HalvaneStandalonePluginHolder (
        PropertySet* settingsToUse,
        bool takeOwnershipOfSettings,
        const String& preferredDefaultDeviceName,
        const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
        const Array<PluginInOuts>& channels,
        bool shouldAutoOpenMidiDevices)
        : settings (settingsToUse, takeOwnershipOfSettings)
        , channelConfiguration (channels)
        , autoOpenMidiDevices (shouldAutoOpenMidiDevices)
    {
        dialogs = makeSystemDialogs();
        // Set before init can open a device, so that a device which stops early already finds
        // someone to tell.
        deviceWatch.onStopped = [this] (const String& device, const String& reason)
        { deviceStoppedByItself (device, reason); };

        shouldMuteInput.addListener (this);
        // Muted is the starting value, and reloadAudioDeviceState replaces it with the stored
        // choice if there are settings. A Value tells its listeners later, on the message thread,
        // so valueChanged does not run inside this assignment.
        shouldMuteInput = true;

        createPlugin();

        const auto inChannels = getNumInputChannels();

        // A copy, because init may run from the permission callback, long after the caller's setup
        // object has gone.
        if (preferredSetupOptions != nullptr)
            options = std::make_unique<AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

        const auto audioInputRequired = inChannels > 0;

        deviceManager.addChangeListener (this);

        if (audioInputRequired && RuntimePermissions::isRequired (RuntimePermissions::recordAudio)
            && !RuntimePermissions::isGranted (RuntimePermissions::recordAudio))
        {
            // Without the permission the program still starts: init gets false,
            // reloadAudioDeviceState asks for 0 inputs, and the outputs open as usual. A processor
            // with no inputs skips the question altogether.
            RuntimePermissions::request (RuntimePermissions::recordAudio,
                                         [this, preferredDefaultDeviceName] (bool granted)
                                         { init (granted, preferredDefaultDeviceName); });
        }
        else
        {
            init (audioInputRequired, preferredDefaultDeviceName);
        }
    }

    HalvaneStandalonePluginHolder::~HalvaneStandalonePluginHolder()
    {
        // The order matters. The timers stop first so that no tick meets a holder half taken down,
        // and the change listener goes before the processor and devices are touched. The device
        // setup is saved while the manager still has it, and the callbacks are removed before the
        // members they point to are destroyed.
        stopTimer();
        changeWatch.stopTimer();
        deviceManager.removeChangeListener (this);
        deletePlugin();
        saveAudioDeviceState();

        deviceManager.removeMidiInputDeviceCallback ({}, &player);
        deviceManager.removeAudioCallback (&maxSizeEnforcer);
    }

    void HalvaneStandalonePluginHolder::init (bool enableAudioInput, const String& preferredDefaultDeviceName)
    {
        // The device may already be running after this line, but the player has no processor yet
        // and plays silence. The processor is therefore restored before its first block, and is
        // not heard in its default state first.
        setupAudioDevices (enableAudioInput, preferredDefaultDeviceName, options.get());
        reloadPluginState();
        startPlaying();

        if (autoOpenMidiDevices)
            startTimer (500);

        // Started last, when the stored setup and state have been read, so that a tick cannot come
        // between the restoring steps.
        changeWatch.startTimer (250);
    }

    //==============================================================================
    std::function<AudioProcessor*()>& HalvaneStandalonePluginHolder::pluginFactory()
    {
        // A function-local static returned by reference, so the caller can put another factory in
        // its place. That has to happen before createPlugin runs; a processor that already exists
        // is not affected.
        static std::function<AudioProcessor*()> factory = [] { return createPluginFilter(); };
        return factory;
    }

    std::function<void (AudioDeviceManager&, OwnedArray<AudioIODeviceType>&)>&
    HalvaneStandalonePluginHolder::systemDeviceTypes()
    {
        static std::function<void (AudioDeviceManager&, OwnedArray<AudioIODeviceType>&)> types =
            [] (AudioDeviceManager& manager, OwnedArray<AudioIODeviceType>& list)
        { manager.createAudioDeviceTypes (list); };
        return types;
    }

    void HalvaneStandalonePluginHolder::createPlugin()
    {
        // A processor reads its wrapper type while it is being constructed, so both values must be
        // set before the factory is called. The type for the next processor goes back to undefined
        // afterwards, so that one made elsewhere does not pass for the standalone's.
        PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
        if (processor != nullptr)
            processor->removeListener (this);
        // Destroys the previous processor, if there is one, so the player must have let go of it
        // through stopPlaying first. The factory's result is owned from here on and is used below
        // without a null test: a factory has to return a processor.
        processor.reset (pluginFactory()());
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);

        processor->addListener (this);
        // Takes the new processor's count as the baseline. Otherwise storeSettledChanges would
        // compare it with the old processor's count and take the difference for a change worth
        // saving.
        if (auto* product = dynamic_cast<HalvaneProcessorBase*> (processor.get()))
            seenStateChanges = product->getStateChangeCount();

        processor->disableNonMainBuses();
        // Provisional figures for code that asks before a device runs; the player passes on the
        // device's own rate and block size when it prepares the processor.
        processor->setRateAndBufferSizeDetails (44100, 512);

        processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
    }

    void HalvaneStandalonePluginHolder::deletePlugin()
    {
        // The player must drop the processor before it is deleted, or the audio thread could still
        // be inside it. setProcessor (nullptr) takes the player's lock, so a running block has
        // ended when it returns.
        stopPlaying();
        if (processor != nullptr)
            processor->removeListener (this);
        processor = nullptr;
    }

    void HalvaneStandalonePluginHolder::startPlaying()
    {
        player.setProcessor (processor.get());
    }

    void HalvaneStandalonePluginHolder::stopPlaying()
    {
        player.setProcessor (nullptr);
    }

    int HalvaneStandalonePluginHolder::getNumInputChannels() const
    {
        // A given configuration wins over the processor's buses, and only its first entry counts:
        // with a first entry of 1 in and 2 out, a processor with a stereo main input is still
        // opened with one input.
        if (!channelConfiguration.isEmpty())
            return channelConfiguration.getReference (0).numIns;

        return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    }

    int HalvaneStandalonePluginHolder::getNumOutputChannels() const
    {
        if (!channelConfiguration.isEmpty())
            return channelConfiguration.getReference (0).numOuts;

        return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
    }

    //==============================================================================
    void HalvaneStandalonePluginHolder::savePluginState()
    {
        if (settings == nullptr || processor == nullptr)
            return;

        MemoryBlock data;
        processor->getStateInformation (data);
        settings->setValue ("filterState", data.toBase64Encoding());
    }

    namespace
    {
        /** The framework's base-64 form ("<byte count>.<data>"), checked first: its decoder would
            believe any byte count, allocating gigabytes for "2000000000." or zeros for "12.". */
        bool decodeStoredState (const String& text, MemoryBlock& data)
        {
            // Refuses text with no dot (-1) and text that starts with one (0), since both lack the
            // byte count.
            const auto dot = text.indexOfChar ('.');
            if (dot <= 0)
                return false;

            const auto count = text.substring (0, dot);
            const auto encoded = text.substring (dot + 1);
            // Digits only, so no sign gets through, and at most ten of them, so the 64-bit
            // conversion below cannot overflow.
            if (!count.containsOnly ("0123456789") || count.length() > 10)
                return false;

            // Each character carries six bits.
            const auto maxBytes = ((int64)encoded.length() * 6 + 7) / 8;
            // The count may not exceed what the characters can carry, rounded up to a whole byte.
            // "3.abcd" has 4 characters, (4 * 6 + 7) / 8 = 3, and passes; "12." has none, so its
            // limit is 0 and it is refused before anything is allocated.
            if (count.getLargeIntValue() > maxBytes)
                return false;

            // A coarse range test: it spans the digits, both letter cases, '+' and '.', and a few
            // signs that lie between them. Spaces, line breaks and characters beyond ASCII are
            // refused.
            for (auto c : encoded)
                if (c < '+' || c > 'z')
                    return false;

            return data.fromBase64Encoding (text);
        }
    } // namespace

    void HalvaneStandalonePluginHolder::reloadPluginState()
    {
        if (settings == nullptr || processor == nullptr)
            return;

        MemoryBlock data;
        const auto text = settings->getValue ("filterState");

        // An empty block is not handed on, so the processor keeps the state it was built with.
        // Missing text is the normal first start and is not logged; text that is there but gives
        // no data is.
        if (decodeStoredState (text, data) && data.getSize() > 0)
            processor->setStateInformation (data.getData(), (int)data.getSize());
        else if (text.isNotEmpty())
            Logger::writeToLog ("Standalone: the stored processor state is not readable; keeping the defaults");
    }

    //==============================================================================
    std::unique_ptr<XmlElement> HalvaneStandalonePluginHolder::storedDeviceSetup() const
    {
        if (settings == nullptr)
            return {};

        // Null stands for a missing key, an empty value and text the reader cannot parse alike, so
        // callers treat all three as no saved setup.
        const auto text = settings->getValue ("audioSetup");
        return text.isNotEmpty() ? hv::ExternalXmlReader::parse (text, "The stored audio device setup") : nullptr;
    }

    void HalvaneStandalonePluginHolder::addDeviceTypes()
    {
        hv::quietenJackLibrary();

        auto extra = hv::createRequestedDummyDeviceType();
        if (extra == nullptr)
            return;

        // The manager only builds the system's device types while it has none: build them here, and
        // put the dummy first, where the manager looks for its default, while no device setup has been
        // saved (the key alone, empty, is written whenever the application closes).
        const auto preferExtra = storedDeviceSetup() == nullptr;

        OwnedArray<AudioIODeviceType> systemTypes;
        systemDeviceTypes() (deviceManager, systemTypes);

        // The move leaves extra null, which is how the test at the end knows whether the dummy was
        // already added. With a saved setup it goes in last instead, behind the system's types.
        if (preferExtra)
            deviceManager.addAudioDeviceType (std::move (extra));

        for (auto* type : systemTypes)
            deviceManager.addAudioDeviceType (std::unique_ptr<AudioIODeviceType> (type));
        // The manager owns the types now. Clearing with false empties the list without deleting
        // them; the list's destructor would otherwise delete each one a second time.
        systemTypes.clear (false);

        if (extra != nullptr)
            deviceManager.addAudioDeviceType (std::move (extra));
    }

    void
    HalvaneStandalonePluginHolder::setupAudioDevices (bool enableAudioInput,
                                                      const String& preferredDefaultDeviceName,
                                                      const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
    {
        addDeviceTypes();

        // The enforcer is registered, not the player, so that blocks reach the player no longer
        // than announced. Registering before the manager is initialised lets it hear the first
        // device start, which is where its arrays get their size.
        deviceManager.addAudioCallback (&maxSizeEnforcer);
        // An empty identifier subscribes the player to every enabled MIDI input, including those
        // timerCallback enables later. The destructor must remove it with the same empty
        // identifier.
        deviceManager.addMidiInputDeviceCallback ({}, &player);

        AudioDeviceManager::AudioDeviceSetup setup;

        if (preferredSetupOptions != nullptr)
        {
            setup = *preferredSetupOptions;
        }
        else if (preferredDefaultDeviceName.isNotEmpty())
        {
            const auto firstMatch = [&] (const StringArray& names) -> String
            {
                for (auto& name : names)
                    if (name.matchesWildcard (preferredDefaultDeviceName, true))
                        return name;
                return {};
            };

            const auto& types = deviceManager.getAvailableDeviceTypes();
            AudioIODeviceType* chosen = nullptr;
            String inputName, outputName;

            // The first pass wants a type with a match for both input and output, and the second
            // settles for one of them. If the first type matches only an output and the second
            // matches both, the second is chosen; with a single pass for either, list order would
            // have picked the first. When nothing matches, the names stay empty.
            for (auto pass = 0; pass < 2 && chosen == nullptr; ++pass)
            {
                for (auto* type : types)
                {
                    const auto in = firstMatch (type->getDeviceNames (true));
                    const auto out = firstMatch (type->getDeviceNames (false));
                    const auto matches =
                        pass == 0 ? (in.isNotEmpty() && out.isNotEmpty()) : (in.isNotEmpty() || out.isNotEmpty());
                    if (matches)
                    {
                        chosen = type;
                        inputName = in;
                        outputName = out;
                        break;
                    }
                }
            }

            if (chosen != nullptr)
            {
                deviceManager.setCurrentAudioDeviceType (chosen->getTypeName(), true);
                setup.inputDeviceName = inputName;
                setup.outputDeviceName = outputName;
            }
        }

        // Only the first input: a guitar on one jack.
        setup.useDefaultInputChannels = false;
        if (setup.inputChannels.countNumberOfSetBits() >= 2)
            setup.inputChannels.clearBit (1);
        // Bit 0 is channel one. The mask counts only because useDefaultInputChannels is false;
        // with true the manager would choose the input channels itself.
        setup.inputChannels.setBit (0);

        initialSetup = setup;
        reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, &initialSetup);
    }

    void HalvaneStandalonePluginHolder::reloadAudioDeviceState (
        bool enableAudioInput,
        const String& preferredDefaultDeviceName,
        const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
    {
        std::unique_ptr<XmlElement> savedState;

        if (settings != nullptr)
        {
            savedState = storedDeviceSetup();
            // A missing key counts as muted, so a first start does not send a microphone straight
            // to the speakers.
            shouldMuteInput.setValue (settings->getBoolValue ("shouldMuteInput", true));
        }

        auto inputs = getNumInputChannels();
        auto outputs = getNumOutputChannels();

        // A MIDI effect has no audio channels, but it is driven by the audio callback. One output
        // is requested so that a device opens and the callbacks come.
        if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
            outputs = 1;

        // A saved state takes precedence over the preferred name and setup. The true lets the
        // manager fall back to a default device when the saved one cannot be opened, so an
        // unplugged interface does not leave the program without sound.
        deviceManager.initialise (enableAudioInput ? inputs : 0,
                                  outputs,
                                  savedState.get(),
                                  true,
                                  preferredDefaultDeviceName,
                                  preferredSetupOptions);

        // A stored setup may name no input channel, or only ones the device no longer has: the amp would
        // start deaf, and stay so at every start. Its first input then.
        if (enableAudioInput && inputs > 0)
        {
            hv::AudioDeviceSetupDetails details;
            details.maxNumInputChannels = inputs;
            hv::openFirstInputsIfNoneOpened (
                deviceManager, deviceManager.getAudioDeviceSetup().inputChannels, 1, details);
        }
    }

    void HalvaneStandalonePluginHolder::saveAudioDeviceState()
    {
        if (settings == nullptr)
            return;

        auto xml = deviceManager.createStateXml();
        // The manager gives null while no setup has been chosen explicitly, and the key is then
        // written empty; storedDeviceSetup reads that back as no setup.
        settings->setValue ("audioSetup", xml.get());
        settings->setValue ("shouldMuteInput", (bool)shouldMuteInput.getValue());
    }

    //==============================================================================
    String HalvaneStandalonePluginHolder::getFilePatterns (const String& fileSuffix)
    {
        if (fileSuffix.isEmpty())
            return {};

        // A suffix may come with or without its dot: ".abc" and "abc" both become "*.abc". An
        // empty suffix gives no pattern at all.
        return (fileSuffix.startsWithChar ('.') ? "*" : "*.") + fileSuffix;
    }

    File HalvaneStandalonePluginHolder::getLastFile() const
    {
        File f;

        if (settings != nullptr)
        {
            const auto path = settings->getValue ("lastStateFile");
            // A File may only be built from an absolute path, so an empty or relative setting is
            // passed over and the documents folder is used.
            if (File::isAbsolutePath (path))
                f = File (path);
        }

        if (f == File())
            f = hv::ProductPaths::getDocumentsFolder();

        return f;
    }

    void HalvaneStandalonePluginHolder::setLastFile (const FileChooser& chooser)
    {
        setLastFile (chooser.getResult());
    }

    void HalvaneStandalonePluginHolder::setLastFile (const File& file)
    {
        if (settings != nullptr)
            settings->setValue ("lastStateFile", file.getFullPathName());
    }

    HalvaneStandalonePluginHolder::UserDialogs HalvaneStandalonePluginHolder::makeSystemDialogs()
    {
        UserDialogs d;

        d.chooseFile = [this] (const String& title,
                               const File& initialFile,
                               const String& patterns,
                               bool forSaving,
                               std::function<void (const File&)> done)
        {
            // The dialog is asynchronous and needs its chooser alive until the user answers, hence
            // a member and not a local. Opening another dialog replaces the chooser and so
            // dismisses one still open. Cancelling yields an empty File, which both callers check
            // for.
            stateFileChooser = std::make_unique<FileChooser> (title, initialFile, patterns);

            const auto flags = forSaving ? (FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                                            | FileBrowserComponent::warnAboutOverwriting)
                                         : (FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles);

            stateFileChooser->launchAsync (
                flags, [done = std::move (done)] (const FileChooser& fc) { done (fc.getResult()); });
        };

        d.showWarning = [this] (const String& title, const String& message)
        {
            if (messageCallback)
                messageCallback (title + "\n" + message);
            else
                AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon, title, message);
        };

        return d;
    }

    void HalvaneStandalonePluginHolder::askUserToSaveState (const String& fileSuffix)
    {
        dialogs.chooseFile (TRANS ("Save current state"),
                            getLastFile(),
                            getFilePatterns (fileSuffix),
                            true,
                            [this] (const File& file)
                            {
                                if (file == File())
                                    return;

                                setLastFile (file);

                                MemoryBlock data;
                                if (processor != nullptr)
                                    processor->getStateInformation (data);

                                // The data goes to a temporary file that then takes the target's
                                // place, so a write that fails midway does not leave a
                                // half-written state under the chosen name.
                                if (!file.replaceWithData (data.getData(), data.getSize()))
                                    dialogs.showWarning (TRANS ("Error whilst saving"),
                                                         TRANS ("Couldn't write to the specified file!"));
                            });
    }

    bool HalvaneStandalonePluginHolder::isSavedState (const MemoryBlock& data) const
    {
        // Only the product's processor knows its format; any other is given what the file holds.
        if (auto* product = dynamic_cast<HalvaneProcessorBase*> (processor.get()))
            return product->isSavedState (data.getData(), (int)data.getSize());

        return true;
    }

    void HalvaneStandalonePluginHolder::askUserToLoadState (const String& fileSuffix)
    {
        dialogs.chooseFile (TRANS ("Load a saved state"),
                            getLastFile(),
                            getFilePatterns (fileSuffix),
                            false,
                            [this] (const File& file)
                            {
                                if (file == File())
                                    return;

                                // Remembered before the file is read, so after a failed load the
                                // next dialog still opens at the place the user went to.
                                setLastFile (file);

                                // Only a regular file, its size known before it is read: a FIFO or a
                                // device would hang the message thread, and gigabytes fill the memory.
                                const auto read = hv::BoundedFileReader::read (file, maxStateFileBytes);
                                if (read.outcome != hv::BoundedFileReader::Outcome::read)
                                {
                                    Logger::writeToLog (
                                        "Standalone: " + file.getFullPathName() + " was not loaded: "
                                        + (read.reason.isNotEmpty() ? read.reason : String ("it does not exist")));
                                    dialogs.showWarning (TRANS ("Error whilst loading"),
                                                         TRANS ("Couldn't read from the specified file!"));
                                    return;
                                }

                                const auto& data = read.bytes;
                                static_assert (maxStateFileBytes <= (size_t)std::numeric_limits<int>::max(),
                                               "the processor takes the size as an int");

                                // A file of another kind would be ignored by the restore without a word.
                                if (!isSavedState (data))
                                {
                                    Logger::writeToLog ("Standalone: " + file.getFullPathName()
                                                        + " is not a saved state; nothing loaded");
                                    dialogs.showWarning (TRANS ("Error whilst loading"),
                                                         "\"" + file.getFileName() + "\" "
                                                             + TRANS ("is not a saved state of this product"));
                                    return;
                                }

                                if (processor != nullptr)
                                    processor->setStateInformation (data.getData(), (int)data.getSize());
                                // Has the loaded state stored in the settings as well, through
                                // storeSettledChanges, even if the processor reports no change of
                                // its own.
                                processorChanged.store (true);
                            });
    }

    //==============================================================================
    void HalvaneStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                          int numInputChannels,
                                                                          float* const* outputChannelData,
                                                                          int numOutputChannels,
                                                                          int numSamples,
                                                                          const AudioIODeviceCallbackContext& context)
    {
        // Relaxed order is enough: the flag stands alone and no other data is published through
        // it. A change is heard from the next block on.
        if (muteInput.load (std::memory_order_relaxed))
        {
            if (!emptyBuffer.hasBeenCleared())
                emptyBuffer.clear();

            // A block longer than the device announced finds no silence ready: the player then gets
            // no inputs, which it also hears as silence.
            const auto covered = numSamples <= emptyBuffer.getNumSamples();
            // The device's input pointers are swapped for silent ones and the processor keeps
            // running, so tails and MIDI still sound. With 2 silent channels of 256 samples, a
            // one-channel block of 256 gets 1 input, while a block of 512 gets 0.
            inputChannelData = emptyBuffer.getArrayOfReadPointers();
            numInputChannels = covered ? jmin (numInputChannels, emptyBuffer.getNumChannels()) : 0;
        }

        player.audioDeviceIOCallbackWithContext (
            inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples, context);
    }

    void HalvaneStandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
    {
        // Sized here because the audio callback must not allocate: one silent channel for each
        // active input, as long as the announced block.
        emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(),
                             device->getCurrentBufferSizeSamples());
        emptyBuffer.clear();

        player.audioDeviceAboutToStart (device);
        player.setMidiOutput (deviceManager.getDefaultMidiOutput());
    }

    void HalvaneStandalonePluginHolder::audioDeviceStopped()
    {
        // The player lets go of the MIDI output before it is stopped, and the silence is released
        // only after that. The watch is told last, when the player has finished with the device.
        player.setMidiOutput (nullptr);
        player.audioDeviceStopped();
        emptyBuffer.setSize (0, 0);
        deviceWatch.deviceStopped();
    }

    void HalvaneStandalonePluginHolder::audioDeviceError (const String&)
    {
        deviceWatch.deviceReportedError();
    }

    void HalvaneStandalonePluginHolder::deviceStoppedByItself (const String& device, const String& reason)
    {
        // What was recorded until the device stopped is kept and offered; no take starts until a device
        // runs again.
        if (auto* product = dynamic_cast<HalvaneProcessorBase*> (processor.get()))
            product->recorder.deviceStopped();

        dialogs.showWarning (TRANS ("Audio device stopped"),
                             device + ": " + reason + ".\n"
                                 + TRANS ("It opens again by itself when it is back; "
                                          "Audio Settings can choose another device."));
    }

    //==============================================================================
    void HalvaneStandalonePluginHolder::valueChanged (Value& value)
    {
        // The Value belongs to the message thread; this atomic copy is what the audio callback
        // reads. The mute choice is saved along with the device setup, so it counts as a device
        // change.
        muteInput.store ((bool)value.getValue());
        deviceStateChangedNow();
    }

    //==============================================================================
    void HalvaneStandalonePluginHolder::audioProcessorParameterChanged (AudioProcessor*, int, float)
    {
        // Any thread, the audio thread too: a flag, looked at on the message thread.
        processorChanged.store (true);
    }

    void HalvaneStandalonePluginHolder::audioProcessorChanged (AudioProcessor*, const ChangeDetails& details)
    {
        // Other changes, such as a new latency, are not part of the saved state and cause no
        // write.
        if (details.nonParameterStateChanged || details.programChanged)
            processorChanged.store (true);
    }

    void HalvaneStandalonePluginHolder::changeListenerCallback (ChangeBroadcaster*)
    {
        deviceStateChangedNow();
    }

    void HalvaneStandalonePluginHolder::deviceStateChangedNow()
    {
        deviceStateWaiting = true;
        settledChanges.noteChange (Time::getMillisecondCounter());
    }

    void HalvaneStandalonePluginHolder::storeSettledChanges()
    {
        const auto now = Time::getMillisecondCounter();

        // The flag is cleared before the state is read. A change that arrives while the state is
        // being saved raises it again and is picked up on the next call, where clearing it
        // afterwards would lose that change.
        auto changed = processorChanged.exchange (false);
        if (auto* product = dynamic_cast<HalvaneProcessorBase*> (processor.get()))
        {
            const auto count = product->getStateChangeCount();
            // Any difference counts, not just a higher number, so the counter may wrap around or
            // start again.
            changed = changed || count != seenStateChanges;
            seenStateChanges = count;
        }

        if (changed)
        {
            processorStateWaiting = true;
            settledChanges.noteChange (now);
        }

        // What is waiting stays marked in the two flags, so returning here only postpones the
        // write.
        if (!settledChanges.isDue (now))
            return;

        settledChanges.stored();

        // Only what changed: asking the processor for its state costs it a serialisation.
        if (std::exchange (processorStateWaiting, false))
            savePluginState();
        if (std::exchange (deviceStateWaiting, false))
            saveAudioDeviceState();
    }

    void HalvaneStandalonePluginHolder::timerCallback()
    {
        const auto newMidiDevices = MidiInput::getAvailableDevices();

        // Nothing is touched while the list stays the same, so a device the user has switched off
        // is not switched on again at every tick.
        if (newMidiDevices == lastMidiDevices)
            return;

        // Only the differences are acted on. If the list goes from A and B to B and C, A is
        // disabled, C is enabled and B keeps its setting. A device that is unplugged and comes
        // back counts as new and is enabled.
        for (auto& oldDevice : lastMidiDevices)
            if (!newMidiDevices.contains (oldDevice))
                deviceManager.setMidiInputDeviceEnabled (oldDevice.identifier, false);

        for (auto& newDevice : newMidiDevices)
            if (!lastMidiDevices.contains (newDevice))
                deviceManager.setMidiInputDeviceEnabled (newDevice.identifier, true);

        lastMidiDevices = newMidiDevices;
    }
} // namespace juce
