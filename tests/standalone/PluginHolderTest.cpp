#include "StandaloneTestSupport.h"

#include "identifiers/CoreIdentifiers.h"
#include "processor/ToneDialProcessorBase.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace
{
    using testing_support::PassThroughProcessor;

    /** A holder on the pass-through processor, its properties in a plain set the test can see
        (owned by the test, so a second holder can read what the first stored). */
    struct PluginHolderTest : ::testing::Test
    {
        std::unique_ptr<juce::HalvaneStandalonePluginHolder> makeHolder()
        {
            auto holder = std::make_unique<juce::HalvaneStandalonePluginHolder> (&settings, false);
            // A device the system may have opened would call in beside the test's own calls.
            holder->deviceManager.closeAudioDevice();
            return holder;
        }

        /** Puts answers in place of the file chooser and records the warning boxes. */
        void answerChooserWith (juce::HalvaneStandalonePluginHolder& holder, juce::File answer)
        {
            holder.dialogs.chooseFile = [this, answer] (const juce::String& title,
                                                        const juce::File&,
                                                        const juce::String&,
                                                        bool,
                                                        std::function<void (const juce::File&)> done)
            {
                chooserTitles.add (title);
                done (answer);
            };
            holder.dialogs.showWarning = [this] (const juce::String& title, const juce::String& message)
            { warnings.add (title + ": " + message); };
        }

        testing_support::ScopedPluginFactory factory { [] { return new PassThroughProcessor(); } };
        juce::PropertySet settings;
        juce::StringArray chooserTitles, warnings;
    };

    /** Runs the holder's device callback once on a fresh block whose inputs carry a sine. */
    void runOneBlock (juce::HalvaneStandalonePluginHolder& holder, juce::AudioBuffer<float>& out)
    {
        juce::AudioBuffer<float> in (2, out.getNumSamples());
        testing_support::fillSine (in, 44100.0, 440.0, 0.5f);
        out.clear();
        holder.audioDeviceIOCallbackWithContext (
            in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, out.getNumSamples(), {});
    }

    TEST_F (PluginHolderTest, MutedInputReachesTheProcessorAsSilenceWhileTheOutputFlowsAndUnmutingLetsItThrough)
    {
        auto holder = makeHolder();
        auto& processor = testing_support::passThrough (*holder);
        ASSERT_TRUE (holder->getProcessorHasPotentialFeedbackLoop());
        EXPECT_TRUE ((bool)holder->shouldMuteInput.getValue());
        EXPECT_TRUE (holder->muteInput.load());

        testing_support::FakeAudioDevice device (256, 2, 2);
        holder->audioDeviceAboutToStart (&device);
        EXPECT_EQ (holder->emptyBuffer.getNumChannels(), 2);
        EXPECT_EQ (holder->emptyBuffer.getNumSamples(), 256);

        juce::AudioBuffer<float> out (2, 256);
        runOneBlock (*holder, out);
        EXPECT_EQ (processor.inputPeak.load(), 0.0f);
        EXPECT_FLOAT_EQ (out.getSample (0, 100), PassThroughProcessor::outputOffset);
        EXPECT_FLOAT_EQ (out.getSample (1, 100), PassThroughProcessor::outputOffset);

        // The switch reaches the audio thread through the value's asynchronous listener.
        holder->shouldMuteInput = false;
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !holder->muteInput.load(); }));

        runOneBlock (*holder, out);
        EXPECT_NEAR (processor.inputPeak.load(), 0.5f, 0.01f);

        holder->audioDeviceStopped();
        EXPECT_EQ (holder->emptyBuffer.getNumChannels(), 0);
    }

    TEST_F (PluginHolderTest, MutedDeviceWithOneActiveInputGivesSilenceAndNeverReadsPastTheSilentBlock)
    {
        auto holder = makeHolder();
        testing_support::FakeAudioDevice device (128, 1, 2);
        holder->audioDeviceAboutToStart (&device);
        EXPECT_EQ (holder->emptyBuffer.getNumChannels(), 1);

        juce::AudioBuffer<float> out (2, 128);
        runOneBlock (*holder, out);
        EXPECT_EQ (testing_support::passThrough (*holder).inputPeak.load(), 0.0f);

        // Longer than announced (a device that passes blocks whole): still silence, no overrun.
        juce::AudioBuffer<float> longOut (2, 300);
        runOneBlock (*holder, longOut);
        EXPECT_EQ (testing_support::passThrough (*holder).inputPeak.load(), 0.0f);
        EXPECT_FLOAT_EQ (longOut.getSample (1, 299), PassThroughProcessor::outputOffset);
        holder->audioDeviceStopped();
    }

    TEST_F (PluginHolderTest, StoredMuteOffLetsTheInputThroughFromTheStart)
    {
        settings.setValue ("shouldMuteInput", false);
        auto holder = makeHolder();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !holder->muteInput.load(); }));

        testing_support::FakeAudioDevice device (256, 2, 2);
        holder->audioDeviceAboutToStart (&device);
        juce::AudioBuffer<float> out (2, 256);
        runOneBlock (*holder, out);
        EXPECT_NEAR (testing_support::passThrough (*holder).inputPeak.load(), 0.5f, 0.01f);
        holder->audioDeviceStopped();
    }

    TEST_F (PluginHolderTest, ProcessorStateSurvivesAHolderAndTheDeviceStateIsStoredOnTheWayOut)
    {
        {
            auto holder = makeHolder();
            testing_support::passThrough (*holder).state = juce::MemoryBlock ("\x01\x00\xffsaved", 8);
            holder->shouldMuteInput = false;
            holder->savePluginState();
        }

        EXPECT_TRUE (settings.containsKey ("filterState"));
        EXPECT_TRUE (settings.containsKey ("audioSetup"));
        EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));

        auto again = makeHolder();
        const auto& restored = testing_support::passThrough (*again).restored;
        ASSERT_EQ (restored.size(), 1u);
        EXPECT_EQ (restored[0], juce::MemoryBlock ("\x01\x00\xffsaved", 8));
    }

    TEST_F (PluginHolderTest, UnreadableOrEmptyStoredStateLeavesTheProcessorWithItsDefaults)
    {
        // No byte count; nothing; zero bytes; a count the data cannot hold (the decoder would make
        // zeros up, or try to allocate gigabytes); characters outside the alphabet.
        for (const auto* stored : { "not base 64 at all!", "", "0.", "12.", "2000000000.abc", "-5.abc", "3.a b~c" })
        {
            SCOPED_TRACE (stored);
            settings.setValue ("filterState", juce::String (stored));
            testing_support::ScopedLogCapture log;

            auto holder = makeHolder();
            const auto& processor = testing_support::passThrough (*holder);
            EXPECT_TRUE (processor.restored.empty());
            EXPECT_EQ (processor.state, juce::MemoryBlock ("default", 7));
            const auto diagnostics =
                log.count ("Standalone: the stored processor state is not readable; keeping the defaults");
            EXPECT_EQ (diagnostics, juce::String (stored).isEmpty() ? 0 : 1);
        }
    }

    TEST_F (PluginHolderTest, FirstStartAsksForNoDeviceByNameAndTheFirstInputChannelOnly)
    {
        auto holder = makeHolder();
        const auto& setup = holder->getInitialDeviceSetup();

        EXPECT_TRUE (setup.inputDeviceName.isEmpty());
        EXPECT_TRUE (setup.outputDeviceName.isEmpty());
        EXPECT_FALSE (setup.useDefaultInputChannels);
        EXPECT_TRUE (setup.useDefaultOutputChannels);
        EXPECT_EQ (setup.inputChannels, juce::BigInteger (1));
        EXPECT_TRUE ((bool)holder->shouldMuteInput.getValue());
        EXPECT_TRUE (testing_support::passThrough (*holder).restored.empty());
    }

    TEST_F (PluginHolderTest, PreferredSetupKeepsItsChannelsButTheSecondInputMakesWayForTheFirst)
    {
        struct Case
        {
            int requestedMask, expectedMask;
        };

        for (const auto c : { Case { 0b0110, 0b0101 }, Case { 0b0010, 0b0011 }, Case { 0b1100, 0b1101 } })
        {
            juce::AudioDeviceManager::AudioDeviceSetup preferred;
            preferred.inputChannels = juce::BigInteger (c.requestedMask);
            juce::HalvaneStandalonePluginHolder holder (&settings, false, {}, &preferred);
            holder.deviceManager.closeAudioDevice();

            EXPECT_EQ (holder.getInitialDeviceSetup().inputChannels, juce::BigInteger (c.expectedMask))
                << c.requestedMask;
        }
    }

    TEST_F (PluginHolderTest, CancelledChooserChangesNothingNotEvenTheLastFile)
    {
        auto holder = makeHolder();
        answerChooserWith (*holder, {});

        holder->askUserToSaveState();
        holder->askUserToLoadState();

        EXPECT_EQ (chooserTitles, juce::StringArray ({ "Save current state", "Load a saved state" }));
        EXPECT_FALSE (settings.containsKey ("lastStateFile"));
        EXPECT_TRUE (testing_support::passThrough (*holder).restored.empty());
        EXPECT_TRUE (warnings.isEmpty());
    }

    TEST_F (PluginHolderTest, SavedStateFileHoldsTheProcessorBytesAndLoadsBackWhateverTheFileHolds)
    {
        auto holder = makeHolder();
        auto& processor = testing_support::passThrough (*holder);
        const auto file = testing_support::scratchFile ("holder-state.bin");
        answerChooserWith (*holder, file);

        processor.state = juce::MemoryBlock ("written", 7);
        holder->askUserToSaveState();
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk));
        EXPECT_EQ (onDisk, juce::MemoryBlock ("written", 7));
        EXPECT_EQ (settings.getValue ("lastStateFile"), file.getFullPathName());
        EXPECT_EQ (holder->getLastFile(), file);

        struct Case
        {
            const char* name;
            juce::MemoryBlock bytes;
        };

        // An empty file passes zero bytes; garbage passes as it is: the processor judges it.
        for (const auto& c : { Case { "empty", {} }, Case { "garbage", juce::MemoryBlock ("\xde\xad\xbe\xef", 4) } })
        {
            SCOPED_TRACE (c.name);
            // (replaceWithData deletes the file for zero bytes)
            ASSERT_TRUE (file.deleteFile() && file.create());
            ASSERT_TRUE (file.appendData (c.bytes.getData(), c.bytes.getSize()));
            processor.restored.clear();
            holder->askUserToLoadState();
            ASSERT_EQ (processor.restored.size(), 1u);
            // Compared as text: comparing empty blocks hands memcmp a null pointer.
            EXPECT_EQ (processor.restored[0].toBase64Encoding(), c.bytes.toBase64Encoding());
        }

        EXPECT_TRUE (warnings.isEmpty());
    }

    TEST_F (PluginHolderTest, FilesThatCannotBeWrittenOrReadShowAWarningAndKeepTheProcessor)
    {
        auto holder = makeHolder();
        // A "folder" that is a regular file: nothing can be written or read below it.
        const auto blocker = testing_support::scratchFile ("not-a-folder");
        ASSERT_TRUE (blocker.replaceWithText ("x"));
        const auto unusable = blocker.getChildFile ("state.bin");
        answerChooserWith (*holder, unusable);

        holder->askUserToSaveState();
        holder->askUserToLoadState();

        EXPECT_EQ (warnings,
                   juce::StringArray ({ "Error whilst saving: Couldn't write to the specified file!",
                                        "Error whilst loading: Couldn't read from the specified file!" }));
        EXPECT_TRUE (testing_support::passThrough (*holder).restored.empty());
        // The choice itself is remembered, before the file was tried.
        EXPECT_EQ (settings.getValue ("lastStateFile"), unusable.getFullPathName());

        // A named pipe with no writer: opening it to read would wait for ever.
        const auto pipe = testing_support::scratchFile ("state-pipe");
        pipe.deleteFile();
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        answerChooserWith (*holder, pipe);
        holder->askUserToLoadState();
        EXPECT_EQ (warnings.size(), 3);
        EXPECT_EQ (warnings[2], "Error whilst loading: Couldn't read from the specified file!");
        EXPECT_TRUE (testing_support::passThrough (*holder).restored.empty());
        pipe.deleteFile();
    }

    // A state file's size is known before any of it is read: the largest the holder takes is loaded,
    // one byte more is refused unread with the usual warning and a line naming the size, and so is
    // one of gigabytes, whose size would not fit the int the processor takes.
    TEST_F (PluginHolderTest, AStateFileLargerThanTheBoundIsRefusedUnread)
    {
        constexpr auto bound = (juce::int64)juce::HalvaneStandalonePluginHolder::maxStateFileBytes;

        const struct
        {
            const char* name;
            juce::int64 size;
            const char* line; // the end of the refusal's line; null: loaded
        } cases[] = {
            { "the largest taken", bound, nullptr },
            { "one byte more", bound + 1, "it holds 8.0 MB, more than the 8 MB this file can be" },
            { "3 GB", juce::int64 (3) << 30, "it holds 3 GB, more than the 8 MB this file can be" },
        };

        auto holder = makeHolder();
        auto& processor = testing_support::passThrough (*holder);
        const auto file = testing_support::scratchFile ("holder-large-state.bin");
        answerChooserWith (*holder, file);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            file.deleteFile();
            ASSERT_TRUE (testing_support::writeSparseFile (file, c.size, "state"));
            processor.restored.clear();
            warnings.clear();

            testing_support::ScopedLogCapture log;
            const auto readBefore = testing_support::bytesReadByThisProcess();
            holder->askUserToLoadState();
            const auto read = testing_support::bytesReadByThisProcess() - readBefore;

            if (c.line == nullptr)
            {
                ASSERT_EQ (processor.restored.size(), 1u);
                EXPECT_EQ ((juce::int64)processor.restored[0].getSize(), c.size);
                EXPECT_TRUE (warnings.isEmpty());
                continue;
            }

            EXPECT_LT (read, 1 << 20) << "the file was read";
            EXPECT_TRUE (processor.restored.empty());
            EXPECT_EQ (warnings,
                       juce::StringArray ({ "Error whilst loading: Couldn't read from the specified file!" }));
            EXPECT_EQ (log.lines(),
                       juce::StringArray ({ "Standalone: " + file.getFullPathName() + " was not loaded: " + c.line }));
        }

        file.deleteFile();
    }

    /** The pass-through processor with one parameter: its state names the parameter's value, and it
        counts how often it was asked for it. */
    struct ProcessorWithALevel : PassThroughProcessor
    {
        ProcessorWithALevel()
        {
            addParameter (
                level = new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
        }

        void getStateInformation (juce::MemoryBlock& data) override
        {
            ++stateReads;
            const auto text = "level " + juce::String (level->get(), 2);
            data = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        static juce::String stored (const juce::String& text)
        {
            juce::MemoryBlock data;
            return data.fromBase64Encoding (text) ? data.toString() : juce::String();
        }

        juce::AudioParameterFloat* level = nullptr;
        int stateReads = 0;
    };

    // With no quit to store them, the properties follow the changes: what changed (the processor's
    // state, the device setup, the mute) is stored a few seconds after, once for a whole run of
    // changes, and nothing that did not change is asked for.
    TEST_F (PluginHolderTest, ChangesAreStoredOnceTheySettleWithoutAQuit)
    {
        const testing_support::ScopedPluginFactory withLevel { [] { return new ProcessorWithALevel(); } };
        auto holder = makeHolder();
        auto& processor = dynamic_cast<ProcessorWithALevel&> (*holder->processor);
        // The start's own changes (the device opened and closed, the mute read) settle first.
        ASSERT_TRUE (
            testing_support::pumpMessagesUntil ([&] { return settings.containsKey ("shouldMuteInput"); }, 20000));

        struct Case
        {
            const char* name;
            std::function<void()> change;
            std::function<bool()> stored;
            int stateReads;
        };

        const std::vector<Case> cases {
            { "a knob turned step by step",
              [&]
              {
                  for (int step = 1; step <= 20; ++step)
                      processor.level->setValueNotifyingHost (0.5f + 0.02f * (float)step);
              },
              [&] { return ProcessorWithALevel::stored (settings.getValue ("filterState")) == "level 0.90"; },
              1 },
            { "the mute",
              [&] { holder->shouldMuteInput = false; },
              [&]
              { return settings.containsKey ("shouldMuteInput") && !settings.getBoolValue ("shouldMuteInput", true); },
              0 },
            { "the device setup",
              [&] { holder->deviceManager.sendChangeMessage(); },
              [&] { return settings.containsKey ("audioSetup"); },
              0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            settings.clear();
            processor.stateReads = 0;

            c.change();
            EXPECT_TRUE (testing_support::pumpMessagesUntil (c.stored, 20000)) << "not stored";
            EXPECT_EQ (processor.stateReads, c.stateReads);
            // Only what changed.
            EXPECT_EQ (settings.containsKey ("filterState"), c.stateReads > 0);
        }
    }

    TEST_F (PluginHolderTest, FilePatternsFollowTheSuffix)
    {
        using H = juce::HalvaneStandalonePluginHolder;
        EXPECT_EQ (H::getFilePatterns (""), "");
        EXPECT_EQ (H::getFilePatterns (".tdstate"), "*.tdstate");
        EXPECT_EQ (H::getFilePatterns ("tdstate"), "*.tdstate");
    }

    TEST_F (PluginHolderTest, LastFileFallsBackToTheDocumentsFolder)
    {
        auto holder = makeHolder();
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        EXPECT_EQ (holder->getLastFile(), documents);

        // A relative path saved on another system is not a place to start from.
        settings.setValue ("lastStateFile", "relative/state.bin");
        EXPECT_EQ (holder->getLastFile(), documents);
    }

    // The product's state outside its parameters (the cabinet, the input mode) follows too.
    TEST (PluginHolderProductState, ChangesOutsideTheParametersAreStoredAFewSecondsAfter)
    {
        juce::PropertySet settings;
        juce::HalvaneStandalonePluginHolder holder (&settings, false);
        holder.deviceManager.closeAudioDevice();
        auto& product = dynamic_cast<ToneDialProcessorBase&> (*holder.processor);

        const auto storedState = [&]
        {
            juce::MemoryBlock data;
            if (!data.fromBase64Encoding (settings.getValue ("filterState")))
                return std::unique_ptr<juce::XmlElement>();
            return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int)data.getSize());
        };

        struct Case
        {
            const char* name;
            std::function<void()> change;
            const char* attribute;
            int value;
        };

        const Case cases[] {
            { "the cabinet", [&] { product.setCabIrValue (2); }, "cabIrValue", 2 },
            { "the input mode",
              [&] { product.guiState.setProperty (hv::ids::monoInputMode, false, nullptr); },
              "monoOn",
              0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            settings.removeValue ("filterState");
            c.change();
            EXPECT_TRUE (testing_support::pumpMessagesUntil (
                [&]
                {
                    const auto xml = storedState();
                    return xml != nullptr && xml->getIntAttribute (c.attribute, -1) == c.value;
                },
                20000))
                << "not stored";
        }
    }
} // namespace
