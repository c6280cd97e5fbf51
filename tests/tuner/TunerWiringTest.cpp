// The tuner on the product editor over a real processor, in a host and in the standalone
// application: the button and popup callbacks, the frame hand-over on the editor's timer, the mute
// switch and the reference pitch across editors.
#include "editor/ToneDialEditor.h"
#include "editor/ToneDialEditorFixture.h"
#include "processor/ProcessorTestHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Runs each test twice: the parameter is true for the standalone application and false for a
    // VST3 host.
    struct TunerWiringTest : ::testing::TestWithParam<bool>
    {
        void SetUp() override
        {
            auto environment = hv::HostEnvironment::current();
            environment.displayFor = [] (juce::Rectangle<int>) { return std::optional (displayOf (3840, 2160)); };
            hv::HostEnvironment::overrideForTests (environment);

            // The type applies to the next processor built, so it is set right before make_unique
            // and put back to undefined right after, or later processors would inherit it.
            juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam() ? juce::AudioProcessor::wrapperType_Standalone
                                                                     : juce::AudioProcessor::wrapperType_VST3);
            processor = std::make_unique<ToneDialProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

            setLayout (*processor, 2, 2);
            setParameter (*processor, "Gate-Enable", 0.0f);
            bypassTheSoundingModules (*processor); // the output then carries the input
            processor->prepareToPlay (rate, blockSize);
            makeEditor();
        }

        void TearDown() override
        {
            // The editor refers to the processor, so it has to go first; the environment is
            // restored once neither is left.
            editor.reset();
            processor.reset();
            hv::HostEnvironment::resetForTests();
        }

        ToneDialEditor& makeEditor()
        {
            // The old editor is destroyed before the new one is built, so references taken from
            // tuner() before this call must not be used after it.
            editor.reset();
            processor->uiWidth = 1200;
            editor = std::make_unique<ToneDialEditor> (*processor);
            return *editor;
        }

        hv::TunerComponent& tuner() { return *editor->tunerPopupWindow.tunerComponent; }

        void openTuner()
        {
            editor->tunerButton.onClick();
            ASSERT_TRUE (editor->tunerPopupWindow.isVisible());
        }

        /** One block of a sine (amplitude 0 gives silence); returns the output's peak. */
        float process (double hz, float amplitude)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                // phase runs on across calls, so consecutive blocks of one pitch form an unbroken
                // sine without a jump at the block edges. It advances during silence too.
                const auto s =
                    amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * hz * (double)phase++ / rate);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            return buffer.getMagnitude (0, blockSize);
        }

        /** Plays the sine until the capture has handed over a frame. */
        void playUntilFrameReady (double hz)
        {
            // Gives up after 40 blocks, 20480 samples or about 0.43 s, instead of looping for ever
            // if no frame is finished.
            for (int block = 0; block < 40 && !processor->tunerBufferReady.load(); ++block)
                process (hz, 0.25f);
            ASSERT_TRUE (processor->tunerBufferReady.load());
        }

        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<ToneDialProcessor> processor;
        std::unique_ptr<ToneDialEditor> editor;
        long phase = 0;
    };
} // namespace

TEST_P (TunerWiringTest, ButtonOpensThePopupOverTheVeilAndStartsTheCapture)
{
    ScopedLogCapture log;
    editor->showBurgerMenu();
    // Called by hand in place of a real press; it closes the burger menu but, as checked below,
    // does not start the capture yet.
    editor->tunerButton.additionalOnMouseDown(); // a press closes what is open elsewhere
    EXPECT_FALSE (editor->burgerMenu.isVisible());

    EXPECT_EQ (editor->tunerButton.getName(), "Tuner");
    EXPECT_EQ (editor->tunerButton.getHelpText(), "Opens a floating tuner window.");
    EXPECT_EQ (editor->tunerButton.getExplicitFocusOrder(), 11);
    EXPECT_FALSE (processor->tunerActive.load());

    openTuner();
    EXPECT_TRUE (log.contains ("tuner button clicked"));
    EXPECT_TRUE (editor->isPopupFlagSet (hv::HalvaneEditorBase::tunerPopupBit));
    EXPECT_TRUE (editor->backgroundVeil.isVisible());
    EXPECT_TRUE (processor->tunerActive.load());

    const auto w = (float)editor->getWidth(), h = (float)editor->getHeight();
    const auto popup = placedArea (editor->tunerPopupWindow, editor->tunerPopupWindow);
    EXPECT_NEAR (popup.getWidth(), 0.957f * w, 1.0e-2f);
    EXPECT_NEAR (popup.getHeight(), 0.317f * 0.957f * w, 1.0e-2f);
    EXPECT_NEAR (popup.getCentreX(), 0.5f * w, 1.0e-2f);
    EXPECT_NEAR (popup.getCentreY(), 0.5f * h, 1.0e-2f);

    const auto button = placedArea (editor->tunerButton, editor->tunerButton);
    EXPECT_NEAR (button.getWidth(), 0.04328f * h, 1.0e-2f);
    EXPECT_NEAR (button.getHeight(), 0.04328f * h, 1.0e-2f);
    EXPECT_NEAR (button.getCentreX(), 0.854f * w, 1.0e-2f);
    EXPECT_NEAR (button.getCentreY(), editor->getToolButtonsCentreY(), 1.0e-2f);

    editor->closeAllPopups(); // a click on the veil
    EXPECT_FALSE (editor->tunerPopupWindow.isVisible());
    EXPECT_FALSE (editor->isPopupFlagSet (hv::HalvaneEditorBase::tunerPopupBit));
    EXPECT_FALSE (editor->backgroundVeil.isVisible());
    EXPECT_FALSE (processor->tunerActive.load());
}

TEST_P (TunerWiringTest, ClosingTheTunerKeepsTheVeilForTheGateWindow)
{
    // Two windows now share the one veil, so closing one of them must not take it away.
    editor->showGateSettingsWindow();
    openTuner();

    editor->tunerPopupWindow.setVisible (false); // its close button hides it, then tells the editor
    editor->tunerPopupWindow.onWindowClose();

    EXPECT_TRUE (editor->backgroundVeil.isVisible());
    EXPECT_TRUE (editor->isPopupFlagSet (hv::HalvaneEditorBase::gateWindowBit));
    EXPECT_FALSE (processor->tunerActive.load());
}

TEST_P (TunerWiringTest, PlayedNoteShowsOnTheNextTickAndSilenceClearsItOnTheFifteenth)
{
    // Hidden, the timer leaves a finished frame alone.
    processor->tunerActive = true;
    playUntilFrameReady (110.0);
    editor->timerCallback();
    EXPECT_TRUE (processor->tunerBufferReady.load());
    EXPECT_EQ (tuner().getNoteName(), "-");

    openTuner();
    editor->timerCallback();
    EXPECT_FALSE (processor->tunerBufferReady.load()) << "the frame goes back to the capture";
    // 110 Hz is 24 semitones below 440 Hz, two octaves, so it is an A without deviation.
    EXPECT_EQ (tuner().getNoteName(), "A");
    EXPECT_EQ (tuner().getLedIndex(), 0);

    // Silence wins over a frame that is still waiting.
    playUntilFrameReady (110.0);
    // One silent block is enough to raise tunerNoSignal, while the finished frame stays marked as
    // ready.
    process (110.0, 0.0f);
    ASSERT_TRUE (processor->tunerNoSignal.load());
    // Each tick counts as one call without pitch, so the display holds for 14 and clears on the
    // fifteenth. The waiting frame is still marked ready at the end, which shows that these ticks
    // did not hand it back.
    for (int tick = 1; tick <= 14; ++tick)
    {
        editor->timerCallback();
        EXPECT_EQ (tuner().getNoteName(), "A") << tick;
    }
    editor->timerCallback();
    EXPECT_EQ (tuner().getNoteName(), "-");
    EXPECT_TRUE (tuner().hasNoPitch());
    EXPECT_TRUE (processor->tunerBufferReady.load());
}

TEST_P (TunerWiringTest, MuteActsOnlyWhileTheTunerIsOpenAndTheSwitchRemembersIt)
{
    openTuner();
    EXPECT_FALSE (tuner().muteButton.getToggleState());
    tuner().muteButton.setToggleState (true, juce::sendNotificationSync); // as a click does
    EXPECT_TRUE (processor->tunerMute.load());
    // The first block takes up the switch and the second is measured, so sound left from the
    // moment of switching does not count.
    process (220.0, 0.25f);
    EXPECT_EQ (process (220.0, 0.25f), 0.0f);

    editor->closeAllPopups();
    process (220.0, 0.25f);
    // A block of 512 samples holds more than two periods of 220 Hz, 218 samples each, so the input
    // peaks close to its amplitude of 0.25 and an output above 0.1 is a clear sign of sound.
    EXPECT_GT (process (220.0, 0.25f), 0.1f) << "closed, the tuner no longer mutes";

    // Puts the switch out of step with the processor without telling it, so tunerMute stays true
    // and opening has something to correct.
    tuner().muteButton.setToggleState (false, juce::dontSendNotification);
    openTuner();
    EXPECT_TRUE (tuner().muteButton.getToggleState()) << "the switch follows the processor on opening";
    process (220.0, 0.25f);
    EXPECT_EQ (process (220.0, 0.25f), 0.0f);
}

TEST_P (TunerWiringTest, ReferencePitchOutlivesTheEditor)
{
    EXPECT_EQ (tuner().fineTuneSlider.getValue(), 440.0);
    EXPECT_EQ (tuner().fineTuneSlider.valueLabel.getText(), "440 Hz");

    tuner().fineTuneSlider.setValue (445.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->referencePitch, 445.0f);

    // The processor stays while the editor is replaced, so the new slider has to take its value
    // from there.
    makeEditor();
    pumpMessages (30); // the slider's asynchronous notification
    EXPECT_EQ (tuner().fineTuneSlider.getValue(), 445.0);
    EXPECT_EQ (tuner().fineTuneSlider.valueLabel.getText(), "445 Hz");
    EXPECT_EQ (tuner().referencePitch, 445.0f);
    EXPECT_EQ (processor->referencePitch, 445.0f);

    // The new editor's tuner reads notes against it: 445 Hz is in tune.
    openTuner();
    processor->tunerActive = true;
    playUntilFrameReady (445.0);
    editor->timerCallback();
    EXPECT_EQ (tuner().getNoteName(), "A");
    // The deviation is the real proof: against 440 Hz, 445 Hz would be an A as well, but 0.196
    // semitone sharp.
    EXPECT_NEAR (tuner().getDeviation(), 0.0f, 0.01f);
}

TEST_P (TunerWiringTest, ClosingTheEditorWithTheTunerOpenStopsTheCapture)
{
    openTuner();
    ASSERT_TRUE (processor->tunerActive.load());
    // The processor outlives its editor, so the editor has to switch the capture off on its way
    // out.
    editor.reset();
    EXPECT_FALSE (processor->tunerActive.load());
}

// The last argument turns the parameter into the end of the test's name, so a failure tells PlugIn
// from Standalone.
INSTANTIATE_TEST_SUITE_P (HostTypes,
                          TunerWiringTest,
                          ::testing::Values (false, true),
                          [] (const auto& testInfo) { return testInfo.param ? "Standalone" : "PlugIn"; });
