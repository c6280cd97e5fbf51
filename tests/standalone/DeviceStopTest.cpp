// An audio device that stops by itself while the application runs (its server went away, its stream
// failed), played by the dummy device's fail file: the user is told which device stopped and why, once;
// the take running ends and keeps what it holds; the device is opened again once it is back, unless the
// user chose another setup meanwhile. Stops the user asks for are not reported.
#include "StandaloneTestSupport.h"

#include "processor/HalvaneProcessorBase.h"
#include "standalone/SimpleDeviceManagerInputLevelMeter.h"
#include "standalone/StandaloneDeviceTypes.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using Holder = juce::HalvaneStandalonePluginHolder;

    juce::int64 samplesIn (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        return reader == nullptr ? -1 : reader->lengthInSamples;
    }

    /** A holder on the product, its stored setup the dummy device, whose fail file the test makes. */
    struct DeviceStopTest : ::testing::Test
    {
        DeviceStopTest()
        {
            failFile.deleteFile();
            juce::XmlElement stored ("DEVICESETUP");
            stored.setAttribute ("deviceType", "Dummy");
            stored.setAttribute ("audioOutputDeviceName", "Dummy");
            stored.setAttribute ("audioInputDeviceName", "Dummy");
            settings.setValue ("audioSetup", &stored);
        }

        ~DeviceStopTest() override { failFile.deleteFile(); }

        void makeHolder()
        {
            holder = std::make_unique<Holder> (&settings, false);
            holder->dialogs.showWarning = [this] (const juce::String& title, const juce::String& message)
            { warnings.add (title + "\n" + message); };
        }

        juce::AudioIODevice* runningDevice()
        {
            auto* device = holder->deviceManager.getCurrentAudioDevice();
            return device != nullptr && device->isPlaying() ? device : nullptr;
        }

        HalvaneProcessorBase& product() { return *dynamic_cast<HalvaneProcessorBase*> (holder->processor.get()); }

        juce::String reason() const { return "it is out of order while " + failFile.getFullPathName() + " exists"; }

        const juce::File failFile = testing_support::scratchFile ("device-out-of-order");
        const testing_support::ScopedEnvironmentVariable dummyAudio { hv::dummyAudioVariable, "1" };
        const testing_support::ScopedEnvironmentVariable failVariable { "TONEDIAL_DUMMY_FAIL_FILE",
                                                                        failFile.getFullPathName().toRawUTF8() };
        testing_support::ScopedLogCapture log;
        juce::PropertySet settings;
        juce::StringArray warnings;
        std::unique_ptr<Holder> holder;
    };

    TEST_F (DeviceStopTest, ADeviceThatStopsIsSaidOnceItsTakeKeepsWhatItHoldsAndItOpensAgainWhenBack)
    {
        makeHolder();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return runningDevice() != nullptr; }));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return product().recorder.getSampleRate() > 0.0; }));

        const auto take = testing_support::scratchFile ("device-stop-take.wav");
        ASSERT_TRUE (product().recorder.startRecording (take));
        testing_support::pumpMessages (300);

        ASSERT_TRUE (failFile.create());
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !warnings.isEmpty(); }));
        EXPECT_EQ (warnings,
                   juce::StringArray ("Audio device stopped\n\"Dummy\" (Dummy): " + reason()
                                      + ".\nIt opens again by itself when it is back; Audio Settings can choose "
                                        "another device."));
        EXPECT_EQ (log.count ("Standalone: the audio device \"Dummy\" (Dummy) stopped: " + reason()), 1)
            << log.lines().joinIntoString ("\n");

        // Closed, the take ended with what it had, and no new take starts meanwhile.
        EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (holder->deviceWatch.isWaitingForDevice());
        EXPECT_FALSE (product().recorder.isRecording());
        EXPECT_TRUE (product().recorder.takeEndedByDeviceStop());
        EXPECT_GT (samplesIn (take), 0);
        EXPECT_FALSE (product().recorder.startRecording (take));
        EXPECT_EQ (product().recorder.getStartFailureReason(), "the audio device is not running");

        // While it is out of order it is tried again without a word more.
        testing_support::pumpMessages (2 * hv::AudioDeviceWatch::retryIntervalMs + 500);
        EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (warnings.size(), 1);

        ASSERT_TRUE (failFile.deleteFile());
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return runningDevice() != nullptr; }, 15000));
        EXPECT_EQ (runningDevice()->getName(), "Dummy");
        EXPECT_FALSE (holder->deviceWatch.isWaitingForDevice());
        EXPECT_EQ (log.count ("Standalone: the audio device \"Dummy\" (Dummy) runs again"), 1);
        EXPECT_EQ (warnings.size(), 1);

        // Prepared again: a take records.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return product().recorder.getSampleRate() > 0.0; }));
        ASSERT_TRUE (product().recorder.startRecording (take));
        testing_support::pumpMessages (300);
        product().recorder.stop();
        EXPECT_GT (samplesIn (take), 0);

        // The stored setup is still the one the user chose.
        holder->saveAudioDeviceState();
        auto stored = settings.getXmlValue ("audioSetup");
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (stored->getStringAttribute ("deviceType"), "Dummy");
        EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), "Dummy");
        holder.reset();
    }

    // Closing and reopening that the user asks for (another buffer size) says nothing; and a setup the
    // user chose while the stopped device was away is kept when it comes back.
    TEST_F (DeviceStopTest, StopsTheUserAsksForAreNotReportedAndTheUsersChoiceWinsOverTheWait)
    {
        makeHolder();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return runningDevice() != nullptr; }));

        auto setup = holder->deviceManager.getAudioDeviceSetup();
        setup.bufferSize = setup.bufferSize == 256 ? 512 : 256;
        ASSERT_EQ (holder->deviceManager.setAudioDeviceSetup (setup, true), juce::String());
        testing_support::pumpMessages (3 * hv::AudioDeviceWatch::checkIntervalMs);
        EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
        EXPECT_NE (runningDevice(), nullptr);

        ASSERT_TRUE (failFile.create());
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !warnings.isEmpty(); }));

        // The user chooses no device at all.
        auto none = holder->deviceManager.getAudioDeviceSetup();
        none.outputDeviceName = {};
        none.inputDeviceName = {};
        ASSERT_EQ (holder->deviceManager.setAudioDeviceSetup (none, true), juce::String());

        ASSERT_TRUE (failFile.deleteFile());
        testing_support::pumpMessages (2 * hv::AudioDeviceWatch::retryIntervalMs + 500);
        EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_FALSE (holder->deviceWatch.isWaitingForDevice());
        EXPECT_EQ (warnings.size(), 1);
        holder.reset();
    }

    // The Input/Output page's meter reads the device manager's input level, which keeps the last block's
    // when blocks stop coming: once the device stopped it shows nothing.
    TEST_F (DeviceStopTest, TheInputMeterShowsNothingOnceTheDeviceStopped)
    {
        testing_support::ignoreXErrors();
        makeHolder();
        juce::Component window;
        hv::SimpleDeviceManagerInputLevelMeter meter (holder->deviceManager);
        window.addAndMakeVisible (meter);
        window.setBounds (0, 0, 200, 40);
        meter.setBounds (0, 0, 200, 40);
        window.addToDesktop (0);
        window.setVisible (true);

        // The dummy's inputs carry a sine.
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&]
            {
                meter.timerCallback();
                return meter.level > 0.05f;
            }));

        ASSERT_TRUE (failFile.create());
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !warnings.isEmpty(); }));
        meter.timerCallback();
        EXPECT_EQ (meter.level, 0.0f);
        holder.reset();
    }
} // namespace
