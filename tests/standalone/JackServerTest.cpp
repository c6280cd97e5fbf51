// The application on a real JACK server (jackd's dummy back end, a server of the test's own): it opens
// the JACK device type, sound from the server's clients flows through the product into a take, and
// when the server is killed the user is told, the running take keeps what it holds, and the
// application plays again once the server is back. Skipped, with the reason, where JACK is missing.
#include "support/PrivateJackServer.h"
#include "StandaloneTestSupport.h"

#include "processor/HalvaneProcessorBase.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
    using Holder = juce::HalvaneStandalonePluginHolder;

    /** The take's length and its level (RMS), or a length of -1 when it cannot be read. */
    std::pair<juce::int64, double> lengthAndLevel (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return { -1, 0.0 };
        juce::AudioBuffer<float> samples (1, (int)reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
        return { reader->lengthInSamples,
                 samples.getNumSamples() > 0 ? (double)samples.getRMSLevel (0, 0, samples.getNumSamples()) : 0.0 };
    }

    TEST (JackServer, TheApplicationPlaysThroughJackRecordsAndComesBackWithTheServer)
    {
        if (const auto why = testing_support::PrivateJackServer::whyUnavailable(); why.isNotEmpty())
            GTEST_SKIP() << why;

        testing_support::PrivateJackServer server ("holder", 48000, 256);
        ASSERT_TRUE (server.start()) << "jackd did not come up as " << server.name;

        juce::PropertySet settings;
        settings.setValue ("shouldMuteInput", false);
        juce::XmlElement stored ("DEVICESETUP");
        stored.setAttribute ("deviceType", "JACK");
        stored.setAttribute ("audioOutputDeviceName", "system");
        stored.setAttribute ("audioInputDeviceName", "system");
        settings.setValue ("audioSetup", &stored);

        testing_support::ScopedLogCapture log;
        juce::StringArray warnings;
        auto holder = std::make_unique<Holder> (&settings, false);
        holder->dialogs.showWarning = [&warnings] (const juce::String& title, const juce::String& message)
        { warnings.add (title + "\n" + message); };
        auto& product = *dynamic_cast<HalvaneProcessorBase*> (holder->processor.get());

        const auto running = [&]
        {
            auto* device = holder->deviceManager.getCurrentAudioDevice();
            return device != nullptr && device->isPlaying() && product.recorder.getSampleRate() > 0.0;
        };
        ASSERT_TRUE (testing_support::pumpMessagesUntil (running, 20000)) << log.lines().joinIntoString ("\n");
        auto* device = holder->deviceManager.getCurrentAudioDevice();
        EXPECT_EQ (device->getTypeName(), "JACK");
        EXPECT_EQ (device->getName(), "system");
        EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
        EXPECT_EQ (product.recorder.getSampleRate(), 48000.0);

        // A click track from another JACK client into the application's first input.
        ASSERT_TRUE (server.startClient ({ "jack_metro", "-b", "300", "-f", "880", "-A", "0.5", "-D", "50" }));
        ASSERT_TRUE (server.waitForPort ("metro:300_bpm"));
        ASSERT_TRUE (server.runTool ({ "jack_connect", "metro:300_bpm", "Tonedial - Vesper Vovi:in_1" }).has_value());

        // It reaches the take through the product, at the server's rate.
        const auto take = testing_support::scratchFile ("jack-take.wav");
        ASSERT_TRUE (product.recorder.startRecording (take));
        testing_support::pumpMessages (1500);
        product.recorder.stop();
        const auto [length, level] = lengthAndLevel (take);
        EXPECT_GE (length, 48000 / 2);
        EXPECT_GT (level, 0.001) << "the clicks did not reach the take";

        // The server goes, with a take running.
        ASSERT_TRUE (product.recorder.startRecording (take));
        testing_support::pumpMessages (500);
        server.kill();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !warnings.isEmpty(); }, 10000))
            << log.lines().joinIntoString ("\n");
        EXPECT_EQ (warnings,
                   juce::StringArray ("Audio device stopped\n\"system\" (JACK): the JACK server stopped or closed the "
                                      "connection.\nIt opens again by itself when it is back; Audio Settings can "
                                      "choose another device."));
        EXPECT_FALSE (product.recorder.isRecording());
        EXPECT_TRUE (product.recorder.takeEndedByDeviceStop());
        EXPECT_GT (lengthAndLevel (take).first, 0);
        EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);

        // Back: the application plays and records again, and nothing more was said.
        ASSERT_TRUE (server.start());
        ASSERT_TRUE (testing_support::pumpMessagesUntil (running, 30000)) << log.lines().joinIntoString ("\n");
        EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice()->getTypeName(), "JACK");
        EXPECT_EQ (log.count ("Standalone: the audio device \"system\" (JACK) runs again"), 1);
        ASSERT_TRUE (product.recorder.startRecording (take));
        testing_support::pumpMessages (500);
        product.recorder.stop();
        EXPECT_GT (lengthAndLevel (take).first, 0);
        EXPECT_EQ (warnings.size(), 1);

        holder.reset();
    }
} // namespace
