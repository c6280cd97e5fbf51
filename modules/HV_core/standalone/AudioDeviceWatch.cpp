#include "AudioDeviceWatch.h"

namespace hv
{
    AudioDeviceWatch::AudioDeviceWatch (juce::AudioDeviceManager& managerToWatch)
        : manager (managerToWatch)
    {
        startTimer (checkIntervalMs);
    }

    AudioDeviceWatch::~AudioDeviceWatch()
    {
        stopTimer();
    }

    void AudioDeviceWatch::deviceReportedError() noexcept
    {
        stopSeen.store (true);
    }

    void AudioDeviceWatch::deviceStopped() noexcept
    {
        // The manager stops devices on the message thread; a device stops on a thread of its own only
        // when nobody asked it to.
        if (!juce::MessageManager::existsAndIsCurrentThread())
            stopSeen.store (true);
    }

    juce::String AudioDeviceWatch::describe (juce::AudioIODevice& device)
    {
        return "\"" + device.getName() + "\" (" + device.getTypeName() + ")";
    }

    void AudioDeviceWatch::check()
    {
        if (stopSeen.exchange (false))
        {
            // The flag may come from a device the manager has replaced since: only one that does not
            // play now has stopped.
            auto* device = manager.getCurrentAudioDevice();
            if (device != nullptr && !(device->isOpen() && device->isPlaying()))
                reportStop (*device);
        }

        if (waiting)
            tryAgain();
    }

    void AudioDeviceWatch::reportStop (juce::AudioIODevice& device)
    {
        const auto name = describe (device);
        auto reason = device.getLastError().trim();
        if (reason.isEmpty())
            reason = device.getTypeName() == "JACK" ? "the JACK server stopped or closed the connection"
                                                    : "it stopped by itself";

        waitingDevice = name;
        waitingType = manager.getCurrentAudioDeviceType();
        waitingSetup = manager.getAudioDeviceSetup();
        chosenSetup = manager.createStateXml();

        // Closed, so that nothing goes on waiting for it; the setup it ran with is kept above.
        manager.closeAudioDevice();
        waiting = true;
        lastAttemptMs = juce::Time::getMillisecondCounter();

        juce::Logger::writeToLog ("Standalone: the audio device " + name + " stopped: " + reason);
        if (onStopped)
            onStopped (name, reason);
    }

    void AudioDeviceWatch::tryAgain()
    {
        // Another device runs, or the user chose another setup (no device at all, another type): the
        // stopped one is no longer wanted.
        const auto current = manager.createStateXml();
        const auto sameChoice =
            (current == nullptr && chosenSetup == nullptr)
            || (current != nullptr && chosenSetup != nullptr && current->isEquivalentTo (chosenSetup.get(), false));
        if (manager.getCurrentAudioDevice() != nullptr || !sameChoice
            || manager.getCurrentAudioDeviceType() != waitingType)
        {
            stopWaiting();
            return;
        }

        const auto now = juce::Time::getMillisecondCounter();
        if (now - lastAttemptMs < (juce::uint32)retryIntervalMs)
            return;
        lastAttemptMs = now;

        auto* type = manager.getCurrentDeviceTypeObject();
        if (type == nullptr)
            return;

        // A JACK server's clients are listed only while it runs: until then there is nothing to open.
        type->scanForDevices();
        const auto listed = [type] (const juce::String& name, bool input)
        { return name.isEmpty() || type->getDeviceNames (input).contains (name); };
        if (!listed (waitingSetup.outputDeviceName, false) || !listed (waitingSetup.inputDeviceName, true))
            return;

        // Not as the user's choice: the stored setup stays the one the user made.
        auto setup = waitingSetup;
        if (manager.setAudioDeviceSetup (setup, false).isNotEmpty() || manager.getCurrentAudioDevice() == nullptr)
            return;

        const auto name = waitingDevice;
        stopWaiting();
        juce::Logger::writeToLog ("Standalone: the audio device " + name + " runs again");
        if (onRunningAgain)
            onRunningAgain (name);
    }

    void AudioDeviceWatch::stopWaiting()
    {
        waiting = false;
        chosenSetup.reset();
    }
} // namespace hv
