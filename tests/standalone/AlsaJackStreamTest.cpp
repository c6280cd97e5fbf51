// ALSA's route to a JACK server (the "JACK Audio Connection Kit" device of libasound2-plugins) when the
// server goes away: the device says its stream stopped, and reopening it (another buffer size, as the
// Input/Output page does) neither hangs nor crashes, whether it comes before or after that report.
// Each run is a process of its own, so a crash fails the run instead of the suite. Skipped, with the
// reason, where JACK or ALSA's JACK device is missing.
#include "support/PrivateJackServer.h"

#include "support/TestHelpers.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>

namespace
{
    constexpr auto jackThroughAlsa = "JACK Audio Connection Kit";

    struct CountingCallback : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*,
                                               int,
                                               float* const* outputs,
                                               int numOutputs,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            for (int ch = 0; ch < numOutputs; ++ch)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);
            ++blocks;
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        void audioDeviceError (const juce::String&) override { ++errors; }

        std::atomic<int> blocks { 0 }, errors { 0 };
    };

    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (20);
        }
        return true;
    }

    /** The whole run, in the death test's own process: 0 when the device reported its stop as asked and
        the reopen came back; the reopen's answer goes to stderr. */
    int serverGoesThenTheBufferSizeChanges (bool waitForTheReport)
    {
        testing_support::PrivateJackServer server ("alsa", 48000, 256);
        if (!server.start())
            return 2;

        CountingCallback callback;
        juce::AudioDeviceManager manager;
        manager.addAudioDeviceType (
            std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA()));
        if (manager.initialise (2, 2, nullptr, false, jackThroughAlsa).isNotEmpty())
            return 3;
        auto setup = manager.getAudioDeviceSetup();
        if (setup.outputDeviceName != jackThroughAlsa)
            return 4;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        if (manager.setAudioDeviceSetup (setup, true).isNotEmpty())
            return 5;

        manager.addAudioCallback (&callback);
        if (!waitFor ([&] { return callback.blocks.load() > 50; }, 20000))
            return 6;

        server.stop();
        auto reported = true;
        if (waitForTheReport)
        {
            // A stream that moves nothing says so within a few periods, and stops claiming to play.
            reported = waitFor ([&] { return callback.errors.load() > 0; }, 10000)
                       && !manager.getCurrentAudioDevice()->isPlaying();
            std::cerr << "stopped: " << manager.getCurrentAudioDevice()->getLastError() << std::endl;
        }
        else
        {
            // The stream is waiting for a server that is gone.
            juce::Thread::sleep (500);
        }

        setup.bufferSize = 512;
        const auto error = manager.setAudioDeviceSetup (setup, true);
        std::cerr << "reopened: " << (error.isEmpty() ? juce::String ("running") : error) << std::endl;
        manager.removeAudioCallback (&callback);
        manager.closeAudioDevice();
        return reported ? 0 : 7;
    }

    TEST (AlsaJackStream, AServerThatGoesAwayIsReportedAndReopeningTheDeviceSurvives)
    {
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        if (const auto why = testing_support::PrivateJackServer::whyUnavailable(); why.isNotEmpty())
            GTEST_SKIP() << why;

        {
            std::unique_ptr<juce::AudioIODeviceType> alsa (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
            alsa->scanForDevices();
            if (!alsa->getDeviceNames (false).contains (jackThroughAlsa))
                GTEST_SKIP() << "ALSA offers no \"" << jackThroughAlsa << "\" device (libasound2-plugins)";
        }

        EXPECT_EXIT (std::_Exit (serverGoesThenTheBufferSizeChanges (true)),
                     ::testing::ExitedWithCode (0),
                     "stopped: [^\n]+\n(.|\n)*reopened: ");
        EXPECT_EXIT (
            std::_Exit (serverGoesThenTheBufferSizeChanges (false)), ::testing::ExitedWithCode (0), "reopened: ");
    }
} // namespace
