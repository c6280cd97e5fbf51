#include "StandaloneTestSupport.h"

#include "editor/HalvaneEditorBase.h"
#include "identifiers/CoreIdentifiers.h"
#include "platform/HostEnvironment.h"
#include "settings/SettingsManager.h"
#include "standalone/StandaloneDeviceTypes.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

// After the framework's classes: Xlib's macros (KeyPress) would clash with their names.
#include <X11/Xlib.h>

namespace
{
    /** Another program's window, with the keyboard while the user types in it. */
    class OtherProgramWindow
    {
    public:
        OtherProgramWindow()
            : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 1200, 100, 400, 300, 0, 0, 0);
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~OtherProgramWindow()
        {
            if (display == nullptr)
                return;
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }

        void takeKeyboard() { moveKeyboardTo (window); }

        /** What a window manager does when the user clicks a window. */
        void moveKeyboardTo (unsigned long target)
        {
            XSetInputFocus (display, (::Window)target, RevertToParent, CurrentTime);
            XSync (display, False);
        }

        bool hasKeyboard()
        {
            ::Window focused = 0;
            int revert = 0;
            XGetInputFocus (display, &focused, &revert);
            return focused == window;
        }

        Display* display;
        ::Window window = 0;
    };

    // The user starts the application and types in another program while it comes up, or records a
    // take and goes to another program: what the application opens meanwhile never takes the keyboard
    // from that program, and the keys are where they belong once the user comes back.
    TEST (StandaloneKeyboard, AWindowTheUserLeftTakesNoKeyboardAndHasItWhereItBelongsOnReturn)
    {
        struct Case
        {
            const char* what;
            bool takeEndsMeanwhile;
        };

        for (const auto& c :
             { Case { "the first tick of a start", false }, Case { "a take that ended on its own", true } })
        {
            SCOPED_TRACE (c.what);
            testing_support::ignoreXErrors();
            ::setenv (hv::dummyAudioVariable, "1", 1);
            const auto recordings = testing_support::scratchFile ("keyboard-left-recordings");
            recordings.deleteRecursively();
            hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, recordings.getFullPathName());
            {
                OtherProgramWindow other;
                ASSERT_NE (other.display, nullptr);

                juce::PropertySet settings;
                juce::HalvaneStandaloneFilterWindow window ("Keyboard left", juce::Colours::black, &settings, false);
                window.setVisible (true);
                auto& e = *dynamic_cast<hv::HalvaneEditorBase*> (window.getMainContent()->getEditor());
                auto& recorder = dynamic_cast<HalvaneProcessorBase&> (*window.getAudioProcessor()).recorder;
                const auto ours = (unsigned long)(juce::pointer_sized_uint)window.getPeer()->getNativeHandle();

                if (!c.takeEndsMeanwhile)
                {
                    // A slow start: the user is in the other program before the editor's first tick.
                    auto* ticks = dynamic_cast<juce::Timer*> (&e);
                    ASSERT_NE (ticks, nullptr);
                    const auto interval = ticks->getTimerInterval();
                    ticks->stopTimer();
                    testing_support::pumpMessages (300);
                    other.takeKeyboard();
                    // By the late tick the window has heard that the keyboard went: nothing of ours has
                    // it. A loaded machine can deliver the window's own focus-in only after the other
                    // program took the keyboard, and the framework then ignores the focus-out; its
                    // record is put straight here, as the events would have left it.
                    testing_support::pumpMessagesUntil (
                        [] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }, 2000);
                    juce::Component::unfocusAllComponents();
                    ticks->startTimer (interval);
                }

                ASSERT_TRUE (testing_support::pumpMessagesUntil (
                    [&] { return e.settingsWindow.inOutSettingsComponent->deviceSelector != nullptr; }));
                // The editor's own request: the record key works anywhere in it.
                juce::Component* belongsTo = &e;

                if (c.takeEndsMeanwhile)
                {
                    e.startRecordingButton.triggerClick();
                    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return recorder.isRecording(); }));
                    const auto takeFile = e.recordingFileHandler.getTempFile();
                    ASSERT_TRUE (
                        testing_support::pumpMessagesUntil ([&] { return takeFile.getSize() >= 44 + 22050; }, 20000));

                    other.takeKeyboard();
                    auto& devices = window.getDeviceManager();
                    auto setup = devices.getAudioDeviceSetup();
                    setup.sampleRate = setup.sampleRate == 48000.0 ? 44100.0 : 48000.0;
                    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
                    ASSERT_TRUE (
                        testing_support::pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }));
                    belongsTo = &e.recordingPopupWindow.fileNameEditor;
                }

                testing_support::pumpMessages (300);
                EXPECT_TRUE (other.hasKeyboard()) << "the application took the keyboard";
                EXPECT_FALSE (window.getPeer()->isFocused());

                // The user comes back.
                other.moveKeyboardTo (ours);
                EXPECT_TRUE (testing_support::pumpMessagesUntil (
                    [&]
                    {
                        auto* focused = juce::Component::getCurrentlyFocusedComponent();
                        return focused == belongsTo || (belongsTo == &e && e.isParentOf (focused));
                    }))
                    << "the keys are with "
                    << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                            ? juce::Component::getCurrentlyFocusedComponent()->getName()
                            : juce::String ("nothing"));

                if (e.recordingPopupWindow.isVisible())
                {
                    e.recordingPopupWindow.saveButton.triggerClick();
                    testing_support::pumpMessagesUntil ([&] { return !e.recordingPopupWindow.isVisible(); });
                }
            }
            ::unsetenv (hv::dummyAudioVariable);
            hv::SettingsManager::resetForTests();
            hv::HostEnvironment::resetForTests();
        }
    }

    // Click the face, click REC, press "r": the take stops, as it does when "r" started it. The click
    // gives the record button the keys, and the button goes when the take starts.
    TEST (StandaloneKeyboard, TheRecordKeyStopsATakeStartedWithAClick)
    {
        testing_support::ignoreXErrors();
        const testing_support::ScopedEnvironmentVariable dummy (hv::dummyAudioVariable, "1");
        const auto recordings = testing_support::scratchFile ("record-key-recordings");
        recordings.deleteRecursively();
        hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, recordings.getFullPathName());
        {
            juce::PropertySet settings;
            juce::HalvaneStandaloneFilterWindow window ("Record key", juce::Colours::black, &settings, false);
            window.setVisible (true);
            auto& e = *dynamic_cast<hv::HalvaneEditorBase*> (window.getMainContent()->getEditor());
            auto& recorder = dynamic_cast<HalvaneProcessorBase&> (*window.getAudioProcessor()).recorder;
            ASSERT_TRUE (testing_support::pumpMessagesUntil (
                [&] { return e.settingsWindow.inOutSettingsComponent->deviceSelector != nullptr; }));

            // The face where it shows only its background, left of the switches; then REC.
            const auto face = window.getLocalPoint (&e, juce::Point<int> (e.getWidth() / 20, e.getHeight() / 2));
            testing_support::clickThroughPeer (window, face.toFloat());
            testing_support::pumpMessages (100);
            auto& rec = e.startRecordingButton;
            testing_support::clickThroughPeer (window,
                                               window.getLocalPoint (&rec, rec.getLocalBounds().getCentre()).toFloat());
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return recorder.isRecording(); }));
            // Some audio in the take first: a take no audio reached is never offered.
            const auto takeFile = e.recordingFileHandler.getTempFile();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return takeFile.getSize() >= 44 + 22050; }, 20000));

            // (Xlib's macros hide the framework's key class here: the key by code and character.)
            window.getPeer()->handleKeyPress ('r', 'r');
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }))
                << "the keys are with "
                << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                        ? juce::Component::getCurrentlyFocusedComponent()->getName()
                        : juce::String ("nothing"));
            EXPECT_FALSE (recorder.isRecording());

            if (e.recordingPopupWindow.isVisible())
            {
                e.recordingPopupWindow.saveButton.triggerClick();
                testing_support::pumpMessagesUntil ([&] { return !e.recordingPopupWindow.isVisible(); });
            }
        }
        hv::SettingsManager::resetForTests();
        hv::HostEnvironment::resetForTests();
    }
} // namespace
