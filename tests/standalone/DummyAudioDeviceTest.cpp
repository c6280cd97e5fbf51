// The dummy audio device: what it offers, how it runs the callback, what it feeds in and records.
#include "standalone/DummyAudioIODeviceType.h"

#include "support/CraftedAudio.h"
#include "support/HostileAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace hv;

namespace
{
    /** Keeps the first blocks of input it is given and writes a ramp that counts samples into every
        output (negated on the second), so a recording can be checked sample by sample. */
    struct RecordingCallback : juce::AudioIODeviceCallback
    {
        static constexpr int keptSamples = 4096;
        static float rampValue (juce::int64 sample) { return (float)(sample % 1000) / 2000.0f; }

        void audioDeviceAboutToStart (juce::AudioIODevice* device) override
        {
            blockSize = device->getCurrentBufferSizeSamples();
            rate = device->getCurrentSampleRate();
            ++starts;
        }

        void audioDeviceStopped() override { ++stops; }

        void audioDeviceError (const juce::String& message) override
        {
            // Kept before the count goes up, so a test that sees the count can read the message.
            errorMessage = message;
            ++errors;
        }

        void audioDeviceIOCallbackWithContext (const float* const* inputs,
                                               int numInputs,
                                               float* const* outputs,
                                               int numOutputs,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            const auto start = samplesSeen.load();
            if (blocks.load() == 0)
            {
                firstBlockSamples = numSamples;
                inputChannelsSeen = numInputs;
                outputChannelsSeen = numOutputs;
            }
            for (int ch = 0; ch < juce::jmin (numInputs, 2); ++ch)
                for (int i = 0; i < numSamples && start + i < keptSamples; ++i)
                    kept.setSample (ch, (int)start + i, inputs[ch][i]);
            for (int ch = 0; ch < numOutputs; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    outputs[ch][i] = (ch == 0 ? 1.0f : -1.0f) * rampValue (start + i);

            samplesSeen += numSamples;
            ++blocks;
        }

        juce::AudioBuffer<float> kept { 2, keptSamples };
        std::atomic<juce::int64> samplesSeen { 0 };
        std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 }, errors { 0 };
        juce::String errorMessage;
        int blockSize = 0, firstBlockSamples = 0, inputChannelsSeen = -1, outputChannelsSeen = -1;
        double rate = 0.0;
    };

    /** A device manager that knows only the dummy type, opened on it with two inputs and two outputs. */
    struct DummyDeviceFixture : ::testing::Test
    {
        void open (DummyAudioOptions options, double rate = 48000.0, int bufferSize = 256)
        {
            manager.addAudioDeviceType (std::make_unique<DummyAudioIODeviceType> (std::move (options)));
            ASSERT_EQ (manager.initialise (2, 2, nullptr, false, "Dummy"), juce::String());
            auto setup = manager.getAudioDeviceSetup();
            setup.sampleRate = rate;
            setup.bufferSize = bufferSize;
            ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
        }

        void runUntilSamples (juce::int64 wanted)
        {
            ASSERT_TRUE (
                testing_support::pumpMessagesUntil ([&] { return callback.samplesSeen.load() >= wanted; }, 20000));
        }

        juce::ScopedJuceInitialiser_GUI gui;
        // Before the manager, so a test that stops early never leaves the device calling a dead callback.
        RecordingCallback callback;
        juce::AudioDeviceManager manager;
    };

    /** The manager starts the device as it opens it, so a callback added later joins mid-stream: true
        when the samples follow one sine of that frequency whatever its phase
        (x[n + 1] = 2 cos w x[n] - x[n - 1]), and reach the given peak. */
    ::testing::AssertionResult
    followsASine (const float* x, int numSamples, double frequency, double sampleRate, float peak, double tolerance)
    {
        const auto twoCos = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / sampleRate);
        for (int n = 1; n + 1 < numSamples; ++n)
        {
            const auto residue = x[n + 1] - twoCos * x[n] + x[n - 1];
            if (std::abs (residue) > tolerance)
                return ::testing::AssertionFailure() << "sample " << n << " is off the sine by " << residue;
        }
        const auto range = juce::FloatVectorOperations::findMinAndMax (x, numSamples);
        if (std::abs (range.getEnd() - peak) > 0.01f || std::abs (range.getStart() + peak) > 0.01f)
            return ::testing::AssertionFailure() << "the samples span " << range.getStart() << " to " << range.getEnd();
        return ::testing::AssertionSuccess();
    }

    TEST (DummyAudioIODeviceType, OffersOneDeviceWithTwoChannelsEachWay)
    {
        DummyAudioIODeviceType type { DummyAudioOptions {} };
        EXPECT_EQ (type.getTypeName(), "Dummy");
        EXPECT_TRUE (type.hasSeparateInputsAndOutputs());
        EXPECT_EQ (type.getDeviceNames (true), juce::StringArray ("Dummy"));
        EXPECT_EQ (type.getDeviceNames (false), juce::StringArray ("Dummy"));
        EXPECT_EQ (type.getDefaultDeviceIndex (true), 0);

        std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Dummy", "Dummy"));
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getName(), "Dummy");
        EXPECT_EQ (device->getInputChannelNames(), juce::StringArray ("Input 1", "Input 2"));
        EXPECT_EQ (device->getOutputChannelNames(), juce::StringArray ("Output 1", "Output 2"));
        EXPECT_EQ (device->getAvailableSampleRates(), juce::Array<double> (44100.0, 48000.0));
        EXPECT_EQ (device->getAvailableBufferSizes(), juce::Array<int> (256, 512));
        EXPECT_EQ (device->getDefaultBufferSize(), 512);
        EXPECT_EQ (type.getIndexOfDevice (device.get(), true), 0);
        EXPECT_EQ (type.getIndexOfDevice (device.get(), false), 0);
    }

    struct CreateCase
    {
        const char *output, *input;
        bool created;
        int inputIndex, outputIndex;
    };

    // Only the type's own names open a device; a side opened without a name has no channels.
    TEST (DummyAudioIODeviceType, OpensOnlyItsOwnNames)
    {
        const CreateCase cases[] = {
            { "Dummy", "", true, -1, 0 },         { "", "Dummy", true, 0, -1 },    { "", "", false, 0, 0 },
            { "Speakers", "Dummy", false, 0, 0 }, { "Dummy", "Mic", false, 0, 0 },
        };
        DummyAudioIODeviceType type { DummyAudioOptions {} };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.output) + " / " + c.input);
            std::unique_ptr<juce::AudioIODevice> device (type.createDevice (c.output, c.input));
            ASSERT_EQ (device != nullptr, c.created);
            if (device == nullptr)
                continue;
            EXPECT_EQ (type.getIndexOfDevice (device.get(), true), c.inputIndex);
            EXPECT_EQ (type.getIndexOfDevice (device.get(), false), c.outputIndex);
            EXPECT_EQ (device->getInputChannelNames().size(), c.inputIndex == 0 ? 2 : 0);
            EXPECT_EQ (device->getOutputChannelNames().size(), c.outputIndex == 0 ? 2 : 0);
        }
    }

    struct InputsCase
    {
        const char* name;
        juce::StringArray channelNames;
        int activeInputs; // as bits, after asking for both
    };

    // Devices named in the options have fewer inputs: their lists and the channels they open follow.
    TEST (DummyAudioIODeviceType, DevicesCanHaveFewerInputs)
    {
        DummyAudioOptions options;
        options.deviceNames = { "Dummy", "Mono", "No inputs" };
        options.inputCounts = { { "Mono", 1 }, { "No inputs", 0 } };
        DummyAudioIODeviceType type { options };

        const InputsCase cases[] = {
            { "Dummy", { "Input 1", "Input 2" }, 3 },
            { "Mono", { "Input 1" }, 1 },
            { "No inputs", {}, 0 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Dummy", c.name));
            ASSERT_NE (device, nullptr);
            EXPECT_EQ (device->getInputChannelNames(), c.channelNames);
            EXPECT_EQ (device->getOutputChannelNames().size(), 2);
            EXPECT_EQ (type.getIndexOfDevice (device.get(), true), type.getDeviceNames (true).indexOf (c.name));

            juce::BigInteger both;
            both.setRange (0, 2, true);
            EXPECT_EQ (device->open (both, both, 44100.0, 512), juce::String());
            EXPECT_EQ (device->getActiveInputChannels().toInteger(), c.activeInputs);
            EXPECT_EQ (device->getActiveOutputChannels().toInteger(), 3);
        }
    }

    struct DeviceListCase
    {
        const char* list;
        juce::StringArray names;
        std::vector<int> inputs; // per name
    };

    // The environment's device list: names with their input counts, the single device when it names none.
    TEST (DummyAudioOptions, ReadsTheDeviceListOfTheEnvironment)
    {
        const DeviceListCase cases[] = {
            { "Dummy,Mono:1,No inputs:0", { "Dummy", "Mono", "No inputs" }, { 2, 1, 0 } },
            { " Two : 2 , One:1 ", { "Two", "One" }, { 2, 1 } },
            { "Studio: Desk,Desk:1", { "Studio: Desk", "Desk" }, { 2, 1 } },
            { "Mono:1,Mono:1,,", { "Mono" }, { 1 } },
            { "Many:7", { "Many" }, { 2 } },
            { "", { "Dummy" }, { 2 } },
            { " , :1", { "Dummy" }, { 2 } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.list);
            const testing_support::ScopedEnvironmentVariable devices ("TONEDIAL_DUMMY_DEVICES", c.list);
            const auto options = DummyAudioOptions::fromEnvironment();
            EXPECT_EQ (options.deviceNames, c.names);
            for (int i = 0; i < c.names.size(); ++i)
                EXPECT_EQ (options.numInputsOf (c.names[i]), c.inputs[(size_t)i]) << c.names[i];
        }
    }

    struct OpenCase
    {
        double askedRate;
        int askedSize;
        double rate;
        int size;
    };

    // What it does not offer becomes the nearest it does; channels beyond its two are dropped.
    TEST (DummyAudioIODevice, OpensAtTheNearestRateAndSize)
    {
        const OpenCase cases[] = {
            { 48000.0, 256, 48000.0, 256 }, { 44100.0, 512, 44100.0, 512 }, { 96000.0, 1024, 48000.0, 512 },
            { 0.0, 0, 44100.0, 512 },       { 22050.0, 64, 44100.0, 256 },
        };
        DummyAudioIODeviceType type { DummyAudioOptions {} };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.askedRate) + " Hz, " + juce::String (c.askedSize));
            std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Dummy", "Dummy"));
            juce::BigInteger many;
            many.setRange (0, 8, true);
            EXPECT_EQ (device->open (many, many, c.askedRate, c.askedSize), juce::String());
            EXPECT_TRUE (device->isOpen());
            EXPECT_EQ (device->getCurrentSampleRate(), c.rate);
            EXPECT_EQ (device->getCurrentBufferSizeSamples(), c.size);
            EXPECT_EQ (device->getActiveInputChannels().toInteger(), 3);
            EXPECT_EQ (device->getActiveOutputChannels().toInteger(), 3);
            device->close();
            EXPECT_FALSE (device->isOpen());
        }
    }

    // The device manager opens it like any other device; the callback gets whole blocks on every
    // active channel, carrying the sine, and never faster than the clock on the wall.
    TEST_F (DummyDeviceFixture, RunsTheCallbackAtRealTimePaceWithASineOnTheInputs)
    {
        DummyAudioOptions options;
        options.toneFrequency = 1000.0;
        options.toneLevel = 0.5f;
        open (options);

        auto* device = manager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getTypeName(), "Dummy");
        EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        manager.addAudioCallback (&callback);
        runUntilSamples (RecordingCallback::keptSamples);
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
        const auto blocks = callback.blocks.load();
        manager.removeAudioCallback (&callback);

        EXPECT_EQ (callback.starts.load(), 1);
        EXPECT_EQ (callback.stops.load(), 1);
        EXPECT_EQ (callback.blockSize, 256);
        EXPECT_EQ (callback.firstBlockSamples, 256);
        EXPECT_EQ (callback.inputChannelsSeen, 2);
        EXPECT_EQ (callback.outputChannelsSeen, 2);

        // The first block is due at once, each later one a block's duration (256 / 48 kHz) after it.
        const auto blockMs = 1000.0 * 256.0 / 48000.0;
        EXPECT_GE (elapsedMs, (blocks - 1) * blockMs - 1.0);

        EXPECT_TRUE (followsASine (
            callback.kept.getReadPointer (0), RecordingCallback::keptSamples, 1000.0, 48000.0, 0.5f, 1.0e-4));
        for (int i = 0; i < RecordingCallback::keptSamples; ++i)
            ASSERT_EQ (callback.kept.getSample (1, i), callback.kept.getSample (0, i)) << "sample " << i;
    }

    // A WAV file plays into the inputs, channel for channel, looping at its end.
    TEST_F (DummyDeviceFixture, LoopsTheInputFile)
    {
        const auto file =
            testing_support::writeWavFile (testing_support::scratchFile ("dummy-in.wav"), 2, 1500, 48000.0);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> expected (2, 1500);
        reader->read (&expected, 0, 1500, 0, true, true);

        DummyAudioOptions options;
        options.inputFile = file;
        open (options);
        manager.addAudioCallback (&callback);
        runUntilSamples (RecordingCallback::keptSamples);
        manager.removeAudioCallback (&callback);

        // Joined mid-stream: find where in the file the kept input starts, then follow it through the loop.
        int offset = 0;
        while (offset < 1500 && callback.kept.getSample (0, 0) != expected.getSample (0, offset))
            ++offset;
        ASSERT_LT (offset, 1500);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < RecordingCallback::keptSamples; ++i)
                ASSERT_EQ (callback.kept.getSample (ch, i), expected.getSample (ch, (offset + i) % 1500))
                    << "channel " << ch << ", sample " << i;
    }

    // A file at another rate is resampled to the device's: its length in seconds stays.
    TEST_F (DummyDeviceFixture, ResamplesAnInputFileAtAnotherRate)
    {
        // One second of a slow sine at 24 kHz: at 48 kHz each input sample follows the same curve.
        const auto file = testing_support::scratchFile ("dummy-in-24k.wav");
        {
            juce::AudioBuffer<float> sine (1, 24000);
            testing_support::fillSine (sine, 24000.0, 100.0, 0.5f);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), 24000.0, 1, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples());
        }

        DummyAudioOptions options;
        options.inputFile = file;
        open (options);
        manager.addAudioCallback (&callback);
        runUntilSamples (RecordingCallback::keptSamples);
        manager.removeAudioCallback (&callback);

        // A mono file feeds both inputs, at 100 Hz still: played unresampled it would sound an octave up.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (followsASine (
                callback.kept.getReadPointer (ch), RecordingCallback::keptSamples, 100.0, 48000.0, 0.5f, 1.0e-3))
                << "channel " << ch;
    }

    // A missing or broken input file says so once and the inputs carry the sine instead. So does one
    // whose frames are wider than the framework's reader takes a turn (once it read for ever, and the
    // application never opened its window).
    TEST_F (DummyDeviceFixture, AnUnreadableInputFileFallsBackToTheSine)
    {
        const auto broken = testing_support::scratchFile ("broken.wav");
        broken.replaceWithText ("RIFF and nothing more");
        const juce::File files[] = {
            broken,
            testing_support::scratchFile ("missing.wav"),
            testing_support::writeScratchFile ("wide-frames.wav", testing_support::craftedWav (3000, 32, 1)),
        };

        for (const auto& file : files)
        {
            SCOPED_TRACE (file.getFileName());
            const testing_support::FinishesWithin bound ("opening the dummy device on " + file.getFileName());
            testing_support::ScopedLogCapture log;
            RecordingCallback sink;
            juce::AudioDeviceManager localManager;
            DummyAudioOptions options;
            options.inputFile = file;
            localManager.addAudioDeviceType (std::make_unique<DummyAudioIODeviceType> (options));
            ASSERT_EQ (localManager.initialise (2, 2, nullptr, false, "Dummy"), juce::String());

            localManager.addAudioCallback (&sink);
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return sink.samplesSeen.load() >= 1024; }, 20000));
            localManager.removeAudioCallback (&sink);

            const auto lines = log.lines();
            ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
            EXPECT_TRUE (lines[0].contains (file.getFullPathName()));
            EXPECT_TRUE (followsASine (sink.kept.getReadPointer (0), 1024, 440.0, sink.rate, 0.25f, 1.0e-4));
        }
    }

    // Input files whose chunks once cost the framework's reader minutes and gigabytes play their own
    // samples, looped, not the sine.
    TEST_F (DummyDeviceFixture, AHostileInputFilePlaysItsOwnSamples)
    {
        for (const auto& hostile : testing_support::hostileAudioFiles())
        {
            if (hostile.extension != "wav")
                continue;
            SCOPED_TRACE (hostile.name);
            const testing_support::FinishesWithin bound ("opening the dummy device on " + hostile.name);
            const auto file = testing_support::writeScratchFile ("hostile-input.wav", hostile.bytes);

            // The file's samples: 16-bit mono, its last bytes.
            const auto length = (int)hostile.frames;
            const auto* samples =
                static_cast<const char*> (hostile.bytes.getData()) + hostile.bytes.getSize() - (size_t)length * 2;
            juce::AudioBuffer<float> expected (1, length);
            for (int i = 0; i < length; ++i)
                expected.setSample (0, i, (float)juce::ByteOrder::littleEndianShort (samples + 2 * i) / 32768.0f);

            RecordingCallback sink;
            juce::AudioDeviceManager localManager;
            DummyAudioOptions options;
            options.inputFile = file;
            localManager.addAudioDeviceType (std::make_unique<DummyAudioIODeviceType> (options));
            ASSERT_EQ (localManager.initialise (2, 2, nullptr, false, "Dummy"), juce::String());
            auto setup = localManager.getAudioDeviceSetup();
            setup.sampleRate = hostile.sampleRate;
            ASSERT_EQ (localManager.setAudioDeviceSetup (setup, true), juce::String());
            localManager.addAudioCallback (&sink);
            ASSERT_TRUE (testing_support::pumpMessagesUntil (
                [&] { return sink.samplesSeen.load() >= RecordingCallback::keptSamples; }, 20000));
            localManager.removeAudioCallback (&sink);

            // Joined mid-stream: some place in the file where the kept input follows it through the loop.
            const auto followsFrom = [&] (int offset)
            {
                for (int i = 0; i < RecordingCallback::keptSamples; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        if (sink.kept.getSample (ch, i) != expected.getSample (0, (offset + i) % length))
                            return false;
                return true;
            };
            int offset = 0;
            while (offset < length && !followsFrom (offset))
                ++offset;
            EXPECT_LT (offset, length) << "the inputs do not carry the file's samples";
        }
    }

    // What the callback writes to the outputs ends up in the WAV file, complete once the device closes.
    TEST_F (DummyDeviceFixture, RecordsTheOutputsToAWavFile)
    {
        const auto file = testing_support::scratchFile ("dummy-out.wav");
        DummyAudioOptions options;
        options.outputFile = file;
        open (options, 44100.0, 512);
        manager.addAudioCallback (&callback);
        runUntilSamples (10000);
        manager.removeAudioCallback (&callback);
        const auto written = callback.samplesSeen.load();
        manager.closeAudioDevice();

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        // The device ran before the callback joined and after it left: silence there, whole blocks of it.
        const auto length = (int)reader->lengthInSamples;
        juce::AudioBuffer<float> recorded (2, length);
        reader->read (&recorded, 0, length, 0, true, true);
        int firstSound = 0;
        while (firstSound < length && recorded.getSample (0, firstSound) == 0.0f)
            ++firstSound;
        const auto joined = firstSound - 1; // the ramp starts at 0
        ASSERT_GE (joined, 0);
        EXPECT_EQ (joined % 512, 0);
        ASSERT_GE (length, joined + written);

        for (int i = 0; i < (int)written; ++i)
        {
            ASSERT_NEAR (recorded.getSample (0, joined + i), RecordingCallback::rampValue (i), 1.0e-5) << i;
            ASSERT_NEAR (recorded.getSample (1, joined + i), -RecordingCallback::rampValue (i), 1.0e-5) << i;
        }
        EXPECT_EQ (recorded.getMagnitude ((int)(joined + written), length - (int)(joined + written)), 0.0f);
    }

    // Only the active channels reach the callback and the recording.
    TEST_F (DummyDeviceFixture, PassesOnlyTheActiveChannels)
    {
        const auto file = testing_support::scratchFile ("dummy-out-mono.wav");
        DummyAudioOptions options;
        options.outputFile = file;
        open (options);
        auto setup = manager.getAudioDeviceSetup();
        setup.useDefaultInputChannels = false;
        setup.useDefaultOutputChannels = false;
        setup.inputChannels = 2; // input 2 only
        setup.outputChannels = 1;
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());

        manager.addAudioCallback (&callback);
        runUntilSamples (1024);
        manager.removeAudioCallback (&callback);
        manager.closeAudioDevice();

        EXPECT_EQ (callback.inputChannelsSeen, 1);
        EXPECT_EQ (callback.outputChannelsSeen, 1);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
    }

    // While its fail file exists the device is out of order, as a device whose server went away: a
    // running one stops calling, tells its callback why and no longer claims to play; it does not open
    // again until the file is gone, and then runs as before.
    TEST_F (DummyDeviceFixture, AFailFileStopsTheRunningDeviceWithItsReasonAndKeepsItClosedUntilRemoved)
    {
        const auto failFile = testing_support::scratchFile ("dummy-out-of-order");
        failFile.deleteFile();
        DummyAudioOptions options;
        options.failFile = failFile;
        open (options);
        manager.addAudioCallback (&callback);
        runUntilSamples (4096);

        auto* device = manager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (device->isPlaying());
        EXPECT_EQ (device->getLastError(), juce::String());

        ASSERT_TRUE (failFile.create());
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return callback.errors.load() > 0; }, 10000));
        const auto reason = "it is out of order while " + failFile.getFullPathName() + " exists";
        EXPECT_EQ (callback.errorMessage, reason);
        EXPECT_FALSE (device->isPlaying());
        EXPECT_EQ (device->getLastError(), reason);

        // No block comes after the report.
        const auto blocksAtStop = callback.blocks.load();
        testing_support::pumpMessages (200);
        EXPECT_EQ (callback.blocks.load(), blocksAtStop);
        EXPECT_EQ (callback.errors.load(), 1);

        std::unique_ptr<juce::AudioIODevice> another (
            manager.getCurrentDeviceTypeObject()->createDevice ("Dummy", "Dummy"));
        juce::BigInteger two;
        two.setRange (0, 2, true);
        EXPECT_EQ (another->open (two, two, 48000.0, 256), reason);
        EXPECT_FALSE (another->isOpen());

        ASSERT_TRUE (failFile.deleteFile());
        EXPECT_EQ (another->open (two, two, 48000.0, 256), juce::String());
        EXPECT_TRUE (another->isOpen());
        another->close();

        // The manager opens it again as it would any device, and blocks flow.
        manager.closeAudioDevice();
        manager.restartLastAudioDevice();
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (manager.getCurrentAudioDevice()->isPlaying());
        runUntilSamples (callback.samplesSeen.load() + 2048);
        manager.removeAudioCallback (&callback);
    }
} // namespace
