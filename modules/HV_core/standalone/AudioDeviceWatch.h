#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>

namespace hv
{
    /** Notices when the running audio device stops by itself, closes it, and opens it again once it
        is back.

        A device stops by itself when its stream fails (it reports an error to its callback) or when it
        stops without being asked (a JACK server that went away stops its clients from a thread of its
        own). The owner forwards the device's error and stop callbacks here, from whatever thread the
        device calls them on; the stops the device manager asks for come on the message thread and do
        not count.

        On the message thread, four times a second, a stop becomes one report (the device and why),
        the stopped device is closed, and every retryIntervalMs its setup is tried again, without
        touching the setup the user chose, until it opens, another device runs or the user chooses
        another setup. */
    class AudioDeviceWatch : private juce::Timer
    {
    public:
        explicit AudioDeviceWatch (juce::AudioDeviceManager& managerToWatch);
        ~AudioDeviceWatch() override;

        /** Any thread: the device reported an error. No lock, no allocation. */
        void deviceReportedError() noexcept;
        /** Any thread: the device stopped; counts only when it was not asked to (off the message
            thread). No lock, no allocation. */
        void deviceStopped() noexcept;

        /** Message thread: turns a stop into a report and tries a stopped device again when that is due.
            The timer calls it; tests may call it themselves. */
        void check();

        /** True from a report until the device runs again or the user chose another setup. */
        bool isWaitingForDevice() const noexcept { return waiting; }

        /** Called once per stop, on the message thread: the device as the user knows it ("system"
            (JACK)) and why it stopped. The device is closed by then. */
        std::function<void (const juce::String& device, const juce::String& reason)> onStopped;

        /** Called on the message thread when the stopped device opened again. */
        std::function<void (const juce::String& device)> onRunningAgain;

        static constexpr int checkIntervalMs = 250;
        static constexpr int retryIntervalMs = 2000;

        /** The device's name and type as reports show them: "system" (JACK). */
        static juce::String describe (juce::AudioIODevice& device);

    private:
        void timerCallback() override { check(); }
        void reportStop (juce::AudioIODevice& device);
        void tryAgain();
        void stopWaiting();

        juce::AudioDeviceManager& manager;
        std::atomic<bool> stopSeen { false };

        bool waiting = false;
        juce::String waitingType, waitingDevice;
        juce::AudioDeviceManager::AudioDeviceSetup waitingSetup;
        // The setup the user had chosen when the device stopped; another one ends the waiting.
        std::unique_ptr<juce::XmlElement> chosenSetup;
        juce::uint32 lastAttemptMs = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceWatch)
    };
} // namespace hv
