#include "StandaloneTestSupport.h"

#include "editor/HalvaneEditorBase.h"
#include "identifiers/CoreIdentifiers.h"
#include "platform/HostEnvironment.h"
#include "settings/SettingsManager.h"
#include "standalone/StandaloneDeviceTypes.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace
{
    using Window = juce::HalvaneStandaloneFilterWindow;

    /** The application's main window on the product's own processor and editor. */
    struct StandaloneEditorTest : ::testing::Test
    {
        void SetUp() override
        {
            testing_support::ignoreXErrors();
            window = std::make_unique<Window> ("Editor test", juce::Colours::black, &settings, false);
            window->getDeviceManager().closeAudioDevice();
            window->setVisible (true);
        }

        void TearDown() override
        {
            window.reset();
            hv::HostEnvironment::resetForTests();
        }

        hv::HalvaneEditorBase& editor()
        {
            auto* e = dynamic_cast<hv::HalvaneEditorBase*> (window->getMainContent()->getEditor());
            jassert (e != nullptr);
            return *e;
        }

        hv::HVStandaloneInOutSettingsComponent& inOutPage() { return *editor().settingsWindow.inOutSettingsComponent; }

        juce::PropertySet settings;
        std::unique_ptr<Window> window;
    };

    TEST_F (StandaloneEditorTest, AudioSettingsFromTheOptionsMenuOpenTheEditorsSettingsWindowAboveTheVeil)
    {
        auto* holder = window->getPluginHolder();
        ASSERT_TRUE (editor().isStandalone);
        ASSERT_TRUE ((bool)holder->audioSettingsCallback);
        ASSERT_FALSE (editor().settingsWindow.isVisible());

        window->handleMenuResult (Window::audioSettingsItem);

        auto& e = editor();
        EXPECT_TRUE (e.settingsWindow.isVisible());
        EXPECT_TRUE (e.backgroundVeil.isVisible());
        EXPECT_TRUE (e.isPopupFlagSet (hv::HalvaneEditorBase::settingsWindowBit));
        EXPECT_GT (e.getIndexOfChildComponent (&e.settingsWindow), e.getIndexOfChildComponent (&e.backgroundVeil));
        EXPECT_EQ (window->getFallbackAudioSettingsDialog(), nullptr);

        // The bar's "Settings" button does the same once the window is closed again.
        e.settingsWindow.setVisible (false);
        e.settingsWindow.onWindowClose();
        ASSERT_FALSE (e.isPopupFlagSet (hv::HalvaneEditorBase::settingsWindowBit));
        window->getMainContent()->getNotification().settingsButton.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.settingsWindow.isVisible(); }));
        EXPECT_TRUE (e.isPopupFlagSet (hv::HalvaneEditorBase::settingsWindowBit));
    }

    TEST_F (StandaloneEditorTest, DeviceSelectorArrivesOnTheFirstTimerTickAndOnlyOnce)
    {
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return inOutPage().deviceSelector != nullptr; }));
        const auto* first = inOutPage().deviceSelector.get();
        EXPECT_EQ (first->getParentComponent(), &inOutPage());
        EXPECT_TRUE (first->isVisible());

        // Many more ticks of the editor's 30 Hz timer.
        testing_support::pumpMessages (300);
        EXPECT_EQ (inOutPage().deviceSelector.get(), first);
    }

    TEST_F (StandaloneEditorTest, FeedbackProtectionSwitchWritesAndFollowsTheHoldersMute)
    {
        auto* holder = window->getPluginHolder();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return inOutPage().deviceSelector != nullptr; }));
        auto& mute = inOutPage().muteButton;
        EXPECT_TRUE (mute.getToggleState());

        // A click on the switch: the holder's value, then the audio thread's flag and the bar.
        mute.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !holder->muteInput.load(); }));
        EXPECT_FALSE ((bool)holder->shouldMuteInput.getValue());
        EXPECT_FALSE (window->getMainContent()->getNotification().inputMuted);

        // Set elsewhere: the switch follows.
        holder->shouldMuteInput = true;
        EXPECT_TRUE (mute.getToggleState());
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return holder->muteInput.load(); }));
        EXPECT_TRUE (testing_support::pumpMessagesUntil (
            [&] { return window->getMainContent()->getNotification().inputMuted; }));
    }

    TEST (StandaloneEditorWithoutWindow, StandaloneEditorWithoutTheApplicationsWindowBuildsNoSelector)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        std::unique_ptr<juce::AudioProcessor> processor (juce::HalvaneStandalonePluginHolder::pluginFactory()());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        std::unique_ptr<juce::AudioProcessorEditor> e (processor->createEditor());
        auto* base = dynamic_cast<hv::HalvaneEditorBase*> (e.get());
        ASSERT_NE (base, nullptr);
        ASSERT_TRUE (base->isStandalone);

        testing_support::pumpMessages (200);
        EXPECT_EQ (base->settingsWindow.inOutSettingsComponent->deviceSelector, nullptr);
        e.reset();
        hv::HostEnvironment::resetForTests();
    }

    /** The take in a WAV file: its rate and length, or nothing when it does not read. */
    std::optional<std::pair<double, juce::int64>> wavRateAndLength (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        return std::make_pair (reader->sampleRate, reader->lengthInSamples);
    }

    // The user changes the device's rate while recording: the take ends there, complete at the rate
    // it was recorded at, and the save window opens as if stop had been pressed.
    TEST (StandaloneRecorder, ADeviceRateChangeEndsTheTakeAsIfStopWasPressed)
    {
        testing_support::ignoreXErrors();
        ::setenv (hv::dummyAudioVariable, "1", 1);
        const auto recordings = testing_support::scratchFile ("rate-change-recordings");
        recordings.deleteRecursively();
        hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, recordings.getFullPathName());
        hv::SettingsManager::getInstance()->setBool (hv::ids::recOggFormat, false);
        {
            juce::PropertySet settings;
            Window window ("Rate change", juce::Colours::black, &settings, false);
            window.setVisible (true);
            auto& devices = window.getDeviceManager();
            ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
            ASSERT_EQ (devices.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);

            auto& e = *dynamic_cast<hv::HalvaneEditorBase*> (window.getMainContent()->getEditor());
            auto& recorder = dynamic_cast<HalvaneProcessorBase&> (*window.getAudioProcessor()).recorder;
            e.startRecordingButton.triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return recorder.isRecording(); }));
            testing_support::pumpMessages (500); // the device plays in real time

            auto setup = devices.getAudioDeviceSetup();
            setup.sampleRate = 48000.0;
            ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
            EXPECT_FALSE (recorder.isRecording());
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }));
            EXPECT_TRUE (e.startRecordingButton.isVisible());
            EXPECT_FALSE (e.startRecordingButton.isEnabled());
            EXPECT_FALSE (e.stopRecordingButton.isVisible());
            EXPECT_TRUE (e.recordingPopupWindow.getMessage().contains ("sample rate"))
                << e.recordingPopupWindow.getMessage();

            const auto take = wavRateAndLength (e.recordingFileHandler.getTempFile());
            ASSERT_TRUE (take.has_value());
            EXPECT_EQ (take->first, 44100.0);
            EXPECT_GT (take->second, 44100 / 4);

            // Audio at the new rate keeps flowing, and none of it reaches the ended take.
            testing_support::pumpMessages (300);
            EXPECT_EQ (wavRateAndLength (e.recordingFileHandler.getTempFile()), take);

            e.recordingPopupWindow.saveButton.triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !e.recordingPopupWindow.isVisible(); }));
            const auto saved = recordings.findChildFiles (juce::File::findFiles, false);
            ASSERT_EQ (saved.size(), 1);
            EXPECT_EQ (wavRateAndLength (saved.getFirst()), take);
        }
        ::unsetenv (hv::dummyAudioVariable);
        hv::SettingsManager::resetForTests();
        hv::HostEnvironment::resetForTests();
    }
} // namespace
