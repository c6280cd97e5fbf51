/*
 * Runs the standalone application's real window, processor and editor on the project's dummy audio
 * device and checks what the user would see: settings pages, the input mute, loading states,
 * message boxes and recording. Actions start from handleMenuResult, a button's triggerClick or a
 * key given to the window's peer. Clicks, timer ticks and many updates arrive as messages, so the
 * tests pump until a condition holds before they check it. Settings, save reporting and host
 * environment are shared by the whole process, so tests reset them once the window is gone.
 */
#include "StandaloneTestSupport.h"

#include "editor/HalvaneEditorBase.h"
#include "editor/ToneDialEditor.h"
#include "identifiers/CoreIdentifiers.h"
#include "platform/HostEnvironment.h"
#include "settings/HVLocationSelectorComponent.h"
#include "settings/HVSettingsSectionComponent.h"
#include "settings/HVToggleSettingComponent.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsSaveReporter.h"
#include "standalone/StandaloneDeviceTypes.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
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
            // The project's own device: the machine's sound devices (a server that went away behind
            // ALSA's JACK plug-in, one busy with another test) are no part of what these tests show.
            ::setenv (hv::dummyAudioVariable, "1", 1);
            // The variable has to be set before this, since the window opens its audio device as
            // it is built. The false leaves the settings with the fixture, whose member must not
            // be deleted by the window.
            window = std::make_unique<Window> ("Editor test", juce::Colours::black, &settings, false);
            // No audio callback is running when a test starts; the recording tests below build
            // their own window and keep its device open.
            window->getDeviceManager().closeAudioDevice();
            window->setVisible (true);
        }

        void TearDown() override
        {
            // The window goes first, while the variable and the settings it points to are still in
            // place; the shared host state is reset when nobody uses it any more.
            window.reset();
            ::unsetenv (hv::dummyAudioVariable);
            hv::HostEnvironment::resetForTests();
        }

        // Looked up afresh on each call, because resetting the state replaces the window's content
        // and editor. A reference taken before a reset must not be used after it.
        hv::HalvaneEditorBase& editor()
        {
            auto* e = dynamic_cast<hv::HalvaneEditorBase*> (window->getMainContent()->getEditor());
            jassert (e != nullptr);
            return *e;
        }

        // Goes through editor(), so it too follows a replaced editor.
        hv::HVStandaloneInOutSettingsComponent& inOutPage() { return *editor().settingsWindow.inOutSettingsComponent; }

        // Declared before the window, which keeps a pointer to it, so that it is destroyed after
        // it.
        juce::PropertySet settings;
        std::unique_ptr<Window> window;
    };

    TEST_F (StandaloneEditorTest, AudioSettingsFromTheOptionsMenuOpenTheEditorsSettingsWindowAboveTheVeil)
    {
        auto* holder = window->getPluginHolder();
        ASSERT_TRUE (editor().isStandalone);
        // The menu item reaches the editor through this callback. That it was used, and not a
        // dialog of the window's own, is checked at the end of the first half.
        ASSERT_TRUE ((bool)holder->audioSettingsCallback);
        ASSERT_FALSE (editor().settingsWindow.isVisible());

        // Called directly, as if the item had been chosen, and it acts at once: the checks below
        // need no pumping.
        window->handleMenuResult (Window::audioSettingsItem);

        auto& e = editor();
        EXPECT_TRUE (e.settingsWindow.isVisible());
        EXPECT_TRUE (e.backgroundVeil.isVisible());
        EXPECT_TRUE (e.isPopupFlagSet (hv::HalvaneEditorBase::settingsWindowBit));
        // A higher child index is drawn later, and so lies in front.
        EXPECT_GT (e.getIndexOfChildComponent (&e.settingsWindow), e.getIndexOfChildComponent (&e.backgroundVeil));
        EXPECT_EQ (window->getFallbackAudioSettingsDialog(), nullptr);

        // The bar's "Settings" button does the same once the window is closed again.
        e.settingsWindow.setVisible (false);
        // Closing is done by hand in two steps, hiding and then the callback. The flag has to be
        // clear again, or finding it set after the second way in would prove nothing.
        e.settingsWindow.onWindowClose();
        ASSERT_FALSE (e.isPopupFlagSet (hv::HalvaneEditorBase::settingsWindowBit));
        window->getMainContent()->getNotification().settingsButton.triggerClick();
        // triggerClick only posts the click, so unlike the menu item this has to be waited for.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.settingsWindow.isVisible(); }));
        EXPECT_TRUE (e.isPopupFlagSet (hv::HalvaneEditorBase::settingsWindowBit));
    }

    TEST_F (StandaloneEditorTest, AudioSettingsOpenOnTheInputOutputPageWhicheverTabWasUsedLast)
    {
        auto& e = editor();
        auto& tabs = e.settingsWindow.tabs;

        const struct
        {
            const char* name;
            // One opener acts at once and the other by a posted click; the loop waits for the
            // window in both cases, so they can share their checks.
            std::function<void()> open;
        } openers[] = {
            { "Options, Audio Settings...", [&] { window->handleMenuResult (Window::audioSettingsItem); } },
            { "the bar's Settings button",
              [&] { window->getMainContent()->getNotification().settingsButton.triggerClick(); } },
        };

        for (const auto& opener : openers)
        {
            SCOPED_TRACE (opener.name);

            // The user was on the Settings page when the window closed last.
            e.burgerMenu.settingsButton.onClick();
            // onClick was called directly here and has already run, whereas the tab below gets a
            // posted click.
            ASSERT_TRUE (e.settingsWindow.isVisible());
            tabs.settingsTab.triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return tabs.settingsPage->isVisible(); }));
            // Makes sure the other page really was showing, so that finding the input/output page
            // later means that opening switched to it.
            ASSERT_FALSE (tabs.inOutPage.isVisible());
            e.settingsWindow.setVisible (false);
            e.settingsWindow.onWindowClose();

            opener.open();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.settingsWindow.isVisible(); }));
            EXPECT_TRUE (tabs.inOutPage.isVisible());
            EXPECT_FALSE (tabs.settingsPage->isVisible());
            // The page shown and the tab lit are separate states, and one could change without the
            // other.
            EXPECT_TRUE (tabs.inOutTab.getToggleState());
            EXPECT_FALSE (tabs.settingsTab.getToggleState());

            // Closed again so that the next opener starts from a hidden window and its wait cannot
            // succeed on this one.
            e.settingsWindow.setVisible (false);
            e.settingsWindow.onWindowClose();
        }
    }

    TEST_F (StandaloneEditorTest, DeviceSelectorArrivesOnTheFirstTimerTickAndOnlyOnce)
    {
        // The selector is not built with the editor, so it is null until a timer tick has been
        // pumped.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return inOutPage().deviceSelector != nullptr; }));
        const auto* first = inOutPage().deviceSelector.get();
        EXPECT_EQ (first->getParentComponent(), &inOutPage());
        EXPECT_TRUE (first->isVisible());

        // Many more ticks of the editor's 30 Hz timer.
        testing_support::pumpMessages (300);
        // Comparing the pointer, not just testing for null, shows that none of the roughly nine
        // ticks in 300 ms built another one in its place.
        EXPECT_EQ (inOutPage().deviceSelector.get(), first);
    }

    TEST_F (StandaloneEditorTest, FeedbackProtectionSwitchWritesAndFollowsTheHoldersMute)
    {
        auto* holder = window->getPluginHolder();
        // The selector's arrival tells that the page has been set up, and with it the switch.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return inOutPage().deviceSelector != nullptr; }));
        auto& mute = inOutPage().muteButton;
        // The fixture's settings are empty, so this is the default: muted until the user says
        // otherwise.
        EXPECT_TRUE (mute.getToggleState());

        // A click on the switch: the holder's value, then the audio thread's flag and the bar.
        mute.triggerClick();
        // The flag is the last link the audio side reads. Once it has changed, the value and the
        // bar are checked without further pumping, so they must have changed by then as well.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !holder->muteInput.load(); }));
        EXPECT_FALSE ((bool)holder->shouldMuteInput.getValue());
        EXPECT_FALSE (window->getMainContent()->getNotification().inputMuted);

        // Set elsewhere: the switch follows.
        holder->shouldMuteInput = true;
        // The switch shows the new value before any message is pumped; the flag and the bar follow
        // by messages and are waited for.
        EXPECT_TRUE (mute.getToggleState());
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return holder->muteInput.load(); }));
        EXPECT_TRUE (testing_support::pumpMessagesUntil (
            [&] { return window->getMainContent()->getNotification().inputMuted; }));
    }

    TEST_F (StandaloneEditorTest, ResetWhileUnmutedKeepsTheBarAwayAndTheSwitchOff)
    {
        auto* holder = window->getPluginHolder();
        holder->shouldMuteInput = false;
        // Lets the old content settle first, so that what is seen after the reset comes from the
        // new one.
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&] { return !window->getMainContent()->getNotification().inputMuted; }));

        // Replaces the content and the editor, which is why both are fetched again below.
        window->handleMenuResult (Window::resetStateItem);

        // The new content shows the value as it is, from the start.
        auto& content = *window->getMainContent();
        auto& bar = content.getNotification();
        EXPECT_FALSE (bar.inputMuted);
        EXPECT_EQ (bar.notificationLabel.getText(), "");
        // The bar without a message shrinks to one pixel in the corner, and the editor then starts
        // at the very top: the content is exactly as tall as the editor, with no strip left for
        // the bar.
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
        EXPECT_EQ (content.getEditor()->getY(), 0);
        EXPECT_EQ (content.getHeight(), content.getEditor()->getHeight());

        // The new editor's switch says the same once its settings page is built.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return inOutPage().deviceSelector != nullptr; }));
        EXPECT_FALSE (inOutPage().muteButton.getToggleState());
        // Checked a second time, because the timer ticks pumped meanwhile could have brought the
        // bar back.
        EXPECT_FALSE (bar.inputMuted);
        EXPECT_FALSE (holder->muteInput.load());

        const auto picture = content.createComponentSnapshot (content.getLocalBounds());
        testing_support::saveArtefact (picture, "standalone_reset_unmuted.png");
        // Five pixels down is within the strip the bar would cover. The left, middle and right
        // samples catch a bar that is drawn even though its bounds say otherwise.
        for (const auto x : { 10, content.getWidth() / 2, content.getWidth() - 10 })
            EXPECT_NE (picture.getPixelAt (x, 5), juce::Colour (250, 250, 210)) << x;
    }

    /** The product's "Amp-Gain" parameter. */
    juce::RangedAudioParameter& ampGain (juce::AudioProcessor& processor)
    {
        // Found by its ID and not by position, so that adding or reordering parameters does not
        // lead the tests to another one.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == "Amp-Gain")
                    return *ranged;

        // A reference cannot be null, so a missing parameter ends the test with an exception,
        // which the test framework reports as a failure.
        throw std::runtime_error ("no Amp-Gain");
    }

    // The processor's whole state as bytes, so that two moments can be compared with ==.
    juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    TEST_F (StandaloneEditorTest, LoadingAFileThatIsNotASavedStateSaysSoInTheEditorAndChangesNothing)
    {
        auto* holder = window->getPluginHolder();
        auto& processor = *holder->processor;
        // Stays valid only while the processor itself is kept. A refused load must not replace it,
        // which is checked for those files.
        auto& gain = ampGain (processor);

        // A real saved state with the gain near 0.8, and one of the older form with it near 0.3.
        gain.setValueNotifyingHost (0.3f);
        // Read back instead of taken as 0.3, since a parameter may round to its own steps; the
        // later comparison is with what it really held.
        const auto olderGain = gain.getValue();
        gain.setValueNotifyingHost (0.8f);
        const auto savedGain = gain.getValue();
        // Taken while the gain is at its higher value, so loading this file must bring that one
        // back.
        const auto saved = stateOf (processor);
        juce::MemoryBlock older;
        {
            juce::XmlElement old ("MYPLUGINSETTINGS");
            auto* parameter = old.createNewChildElement ("PARAM");
            parameter->setAttribute ("id", "Amp-Gain");
            // The older form stores the value in the parameter's own units, not as 0 to 1, so it
            // is converted before it is written.
            parameter->setAttribute ("value", gain.convertFrom0to1 (olderGain));
            juce::AudioProcessor::copyXmlToBinary (old, older);
        }
        juce::MemoryBlock otherProducts;
        {
            // Wrapped in the same binary form as a real state, so it has to be refused for its
            // root element and not for its format.
            juce::XmlElement other ("OtherProductState");
            other.setAttribute ("versionNumber", "2.0.0");
            juce::AudioProcessor::copyXmlToBinary (other, otherProducts);
        }
        // The same content as the good state but as bare XML text, without the binary header:
        // being right inside is not enough.
        const auto plainXml =
            juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize())->toString();

        const struct
        {
            const char* name;
            juce::MemoryBlock bytes;
            // Zero is a valid gain, so the mark for a refused file has to lie outside the range of
            // 0 to 1.
            float loadedGain; // negative: refused
        } files[] = {
            { "notes.txt", juce::MemoryBlock ("just some notes.", 16), -1.0f },
            { "empty.state", juce::MemoryBlock(), -1.0f },
            { "other product.state", otherProducts, -1.0f },
            { "written out.xml", juce::MemoryBlock (plainXml.toRawUTF8(), plainXml.getNumBytesAsUTF8()), -1.0f },
            { "saved.state", saved, savedGain },
            { "older.state", older, olderGain },
        };

        for (const auto& f : files)
        {
            SCOPED_TRACE (f.name);
            const auto file = testing_support::scratchFile (f.name);
            file.deleteFile();
            // Writing no bytes would delete the file instead.
            ASSERT_TRUE (f.bytes.isEmpty() ? file.create().wasOk()
                                           : file.replaceWithData (f.bytes.getData(), f.bytes.getSize()));
            // Takes the place of the file dialog and answers at once. It refers to this round's
            // file, so it has to be replaced before the next load, as the next round does.
            holder->dialogs.chooseFile =
                [&] (const juce::String&, const juce::File&, const juce::String&, bool, auto done) { done (file); };

            // Half way, and so away from both stored gains: a load that did nothing and one that
            // did something wrong both show.
            gain.setValueNotifyingHost (0.5f);
            const auto gainBefore = gain.getValue();
            // Captured after the gain was moved, or the comparison below would report this change
            // as the load's.
            const auto before = stateOf (processor);
            window->handleMenuResult (Window::loadStateItem);
            testing_support::pumpMessages (30);

            auto& e = editor();
            auto& box = e.recordingMessagePopup;
            if (f.loadedGain >= 0.0f)
            {
                EXPECT_FALSE (box.isVisible());
                // The value passes through the parameter's own units and back, so it is compared
                // with a small tolerance.
                EXPECT_NEAR (gain.getValue(), f.loadedGain, 1.0e-3f);
                // A loaded file opens no box, so there is nothing to dismiss.
                continue;
            }

            // Said in the editor's own box, over the veil; the processor is as it was.
            ASSERT_TRUE (box.isVisible());
            EXPECT_EQ (box.messageLabel.getText(),
                       "Error whilst loading\n\"" + juce::String (f.name) + "\" is not a saved state of this product");
            EXPECT_TRUE (e.backgroundVeil.isVisible());
            // In front of everything but the always-on-top resize corner.
            for (auto i = e.getIndexOfChildComponent (&box) + 1; i < e.getNumChildComponents(); ++i)
                EXPECT_TRUE (e.getChildComponent (i)->isAlwaysOnTop()) << e.getChildComponent (i)->getName();
            // The gain is just one of the parameters; the bytes also show a file that was partly
            // applied before it was refused.
            EXPECT_EQ (stateOf (processor), before);
            EXPECT_FLOAT_EQ (gain.getValue(), gainBefore);
            EXPECT_EQ (holder->processor.get(), &processor);
            if (juce::String (f.name) == "notes.txt")
                testing_support::saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                                               "standalone_load_not_a_state.png");

            // Dismissed through its own button, which has to take the veil away as well. The next
            // file then starts with no box on screen, so a message seen there is its own.
            box.okButton.triggerClick();
            testing_support::pumpMessages (30);
            EXPECT_FALSE (box.isVisible());
            EXPECT_FALSE (e.backgroundVeil.isVisible());
        }
    }

    TEST_F (StandaloneEditorTest, AFileThatCannotBeReadIsReportedInTheEditorsBox)
    {
        auto* holder = window->getPluginHolder();
        const auto missing = testing_support::scratchFile ("no such state");
        // Removes what an earlier run may have left, so that the path certainly leads nowhere.
        missing.deleteFile();
        holder->dialogs.chooseFile = [&] (const juce::String&, const juce::File&, const juce::String&, bool, auto done)
        { done (missing); };

        window->handleMenuResult (Window::loadStateItem);
        testing_support::pumpMessages (30);

        auto& box = editor().recordingMessagePopup;
        ASSERT_TRUE (box.isVisible());
        // Unlike the refused files above, this one never gets as far as its content, so the
        // message speaks of reading and not of the kind of file.
        EXPECT_EQ (box.messageLabel.getText(), "Error whilst loading\nCouldn't read from the specified file!");
    }

    /** Whether the component lies above the popup where the user would see both: after it in the
        editor's z-order, drawn over it, and the one a click at its centre reaches. */
    void expectAbove (hv::HalvaneEditorBase& e, juce::Component& above, juce::Component& popup)
    {
        // A failed ASSERT in a helper returns from the helper alone: the calling test goes on,
        // with the failure recorded.
        ASSERT_TRUE (above.isVisible());
        ASSERT_TRUE (popup.isVisible());
        EXPECT_GT (e.getIndexOfChildComponent (&above), e.getIndexOfChildComponent (&popup));

        const auto centre = above.getBounds().getCentre();
        // This gives the innermost component at the point, often a label or button, so children of
        // the upper one count as well.
        auto* hit = e.getComponentAt (centre);
        EXPECT_TRUE (hit == &above || above.isParentOf (hit)) << (hit != nullptr ? hit->getName() : "nothing");

        // Drawn on top: where both lie, the picture changes when it is hidden. Under the popup's
        // panel it would not change at all.
        const auto area = above.getBounds()
                              .getIntersection (popup.getBounds())
                              .reduced (above.getWidth() / 10, above.getHeight() / 10);
        // The overlap is trimmed by a tenth of the size on each side, to leave the edges out. Two
        // components that do not overlap could not show which is in front.
        ASSERT_FALSE (area.isEmpty());
        const auto shown = e.createComponentSnapshot (e.getLocalBounds());
        above.setVisible (false);
        const auto hidden = e.createComponentSnapshot (e.getLocalBounds());
        // Shown again before anything is compared, so the caller finds the editor as it was even
        // when the check fails.
        above.setVisible (true);
        // At least a fiftieth of the overlap must differ: for 400 by 200 pixels, more than 1600. A
        // few stray pixels are not enough.
        EXPECT_GT (testing_support::pixelMismatches (shown, hidden, area), area.getWidth() * area.getHeight() / 50);
    }

    // A message raised while the settings, tuner or metronome window is open comes above that
    // window; so does one still unread when such a window opens.
    TEST_F (StandaloneEditorTest, MessagesLieAboveTheSettingsTunerAndMetronomeWindows)
    {
        // No manual anywhere, and a recordings folder that is not there: both say so in a box.
        const auto empty = testing_support::scratchFile ("no-data");
        // One empty folder serves as both data paths, so the search for the manual finds nothing
        // even on a machine that has it installed.
        empty.createDirectory();
        testing_support::ScopedEnvironmentVariable dataHome ("XDG_DATA_HOME", empty.getFullPathName().toRawUTF8());
        testing_support::ScopedEnvironmentVariable dataDirs ("XDG_DATA_DIRS", empty.getFullPathName().toRawUTF8());
        hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir,
                                                       testing_support::scratchFile ("missing").getFullPathName());

        auto& e = editor();
        // The impulse response box belongs to this product's editor and not to the shared base,
        // hence the cast.
        auto* product = dynamic_cast<ToneDialEditor*> (&e);
        ASSERT_NE (product, nullptr);

        const struct
        {
            const char* name;
            std::function<void()> open;
            // A reference to the editor's own member, good for the whole test because nothing here
            // replaces the editor.
            juce::Component& window;
        } popups[] = {
            { "settings", [&] { window->handleMenuResult (Window::audioSettingsItem); }, e.settingsWindow },
            { "tuner", [&] { e.tunerButton.triggerClick(); }, e.tunerPopupWindow },
            { "metronome", [&] { e.metronomeButton.triggerClick(); }, e.metronomePopupWindow },
        };
        const struct
        {
            const char* name;
            std::function<void()> raise;
            hv::MonoturnInfoPopupWindow& box;
        } messages[] = {
            { "recordings folder", [&] { e.openRecordingsFolder(); }, e.recordingMessagePopup },
            { "impulse response", [&] { product->showIrErrorPopup ("Couldn't read file"); }, product->irErrorPopup },
            { "manual", [&] { e.openUserManual(); }, e.userManualMessagePopup },
        };

        // Three windows, three messages and two orders make 18 rounds on one editor, so each round
        // has to leave it with nothing open.
        for (const auto& popup : popups)
            for (const auto& message : messages)
                for (const bool messageFirst : { false, true })
                {
                    SCOPED_TRACE (juce::String (message.name) + (messageFirst ? " before " : " while ") + popup.name);
                    // Nothing is pumped between this and opening the window, so the message is
                    // still unread when the window comes up.
                    if (messageFirst)
                        message.raise();
                    popup.open();
                    // The tuner and metronome open by a posted click, which has to be handled
                    // before a message can be raised over them.
                    testing_support::pumpMessages (30);
                    if (!messageFirst)
                        message.raise();
                    testing_support::pumpMessages (30);

                    expectAbove (e, message.box, popup.window);
                    if (messageFirst && juce::String (popup.name) == "settings"
                        && juce::String (message.name) == "manual")
                        testing_support::saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                                                       "standalone_message_above_settings.png");

                    // Dismissing the message closes only the message; the window under it stays
                    // open for the user.
                    message.box.okButton.triggerClick();
                    testing_support::pumpMessages (30);
                    EXPECT_FALSE (message.box.isVisible());
                    EXPECT_TRUE (popup.window.isVisible());
                    e.closeAllPopups();
                    // An assertion, since a window left open would make the following rounds start
                    // from the wrong state.
                    ASSERT_FALSE (popup.window.isVisible());
                }
    }

    TEST (StandaloneEditorWithoutWindow, StandaloneEditorWithoutTheApplicationsWindowBuildsNoSelector)
    {
        // The type is a static that the next processor's constructor picks up. It is set just
        // before the factory call and put back right after, so that processors made later are not
        // taken for standalone ones.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        std::unique_ptr<juce::AudioProcessor> processor (juce::HalvaneStandalonePluginHolder::pluginFactory()());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        // Declared after the processor, so it is destroyed before it even when an assertion
        // returns early.
        std::unique_ptr<juce::AudioProcessorEditor> e (processor->createEditor());
        auto* base = dynamic_cast<hv::HalvaneEditorBase*> (e.get());
        ASSERT_NE (base, nullptr);
        ASSERT_TRUE (base->isStandalone);

        // Enough for several ticks of the editor's timer, the first of which would have built the
        // selector had there been an application window.
        testing_support::pumpMessages (200);
        EXPECT_EQ (base->settingsWindow.inOutSettingsComponent->deviceSelector, nullptr);
        // The editor goes before the host state it was built with is reset.
        e.reset();
        hv::HostEnvironment::resetForTests();
    }

    /** The take in a WAV file: its rate and length, or nothing when it does not read. */
    std::optional<std::pair<double, juce::int64>> wavRateAndLength (const juce::File& file)
    {
        // Reads the file's header afresh on each call, so a take can be compared with itself at a
        // later time.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        // The true passed above makes the format delete the stream when it cannot read it, so
        // nothing is leaked on this path.
        if (reader == nullptr)
            return {};
        return std::make_pair (reader->sampleRate, reader->lengthInSamples);
    }

    // The window is activated after the editor's first tick, as on a desktop: the window itself takes
    // the focus then, and the record key must still reach the editor.
    TEST (StandaloneRecorder, TheRecordKeyWorksOnceTheWindowIsActivated)
    {
        testing_support::ignoreXErrors();
        ::setenv (hv::dummyAudioVariable, "1", 1);
        const auto recordings = testing_support::scratchFile ("record-key-recordings");
        // Takes saved by an earlier run are removed, and the setting below sends new ones here
        // instead of to the user's own folder.
        recordings.deleteRecursively();
        hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, recordings.getFullPathName());
        {
            // The inner block ends the window's life before the variable is removed and the shared
            // settings are reset.
            juce::PropertySet settings;
            Window window ("Record key", juce::Colours::black, &settings, false);
            window.setVisible (true);
            auto& e = *dynamic_cast<hv::HalvaneEditorBase*> (window.getMainContent()->getEditor());
            auto& recorder = dynamic_cast<HalvaneProcessorBase&> (*window.getAudioProcessor()).recorder;
            // The first tick adds the device selector and asks for the focus.
            ASSERT_TRUE (testing_support::pumpMessagesUntil (
                [&] { return e.settingsWindow.inOutSettingsComponent->deviceSelector != nullptr; }));

            window.grabKeyboardFocus();
            ASSERT_NE (window.getPeer(), nullptr);
            ASSERT_TRUE (window.getPeer()->isFocused());
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // Either the editor or something within it may hold the focus: an unhandled key
            // travels up through the parents and so reaches the editor from both.
            EXPECT_TRUE (focused == &e || e.isParentOf (focused)) << (focused != nullptr ? focused->getName() : "none");

            // Given to the peer and not to the editor, so the key takes the normal way through
            // whichever component has the focus.
            window.getPeer()->handleKeyPress (juce::KeyPress ('r'));
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return recorder.isRecording(); }));
            // A take stopped before its first block holds nothing to save.
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return recorder.getRecordedSamples() > 0; }));
            // The same key stops the take, and stopping is what opens the save window.
            window.getPeer()->handleKeyPress (juce::KeyPress ('r'));
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }));
            e.recordingPopupWindow.saveButton.triggerClick();
            testing_support::pumpMessagesUntil ([&] { return !e.recordingPopupWindow.isVisible(); });
        }
        ::unsetenv (hv::dummyAudioVariable);
        hv::SettingsManager::resetForTests();
        hv::HostEnvironment::resetForTests();
    }

    // The user changes the rate in the settings window while recording: the save window that the
    // ended take opens comes above the settings window, where it can be seen and used.
    TEST (StandaloneRecorder, TheSaveWindowAfterARateChangeOpensAboveTheSettingsWindow)
    {
        testing_support::ignoreXErrors();
        ::setenv (hv::dummyAudioVariable, "1", 1);
        const auto recordings = testing_support::scratchFile ("rate-change-over-settings");
        recordings.deleteRecursively();
        hv::SettingsManager::getInstance()->setString (hv::ids::recFolderDir, recordings.getFullPathName());
        // The size awaited below is worked out for a WAV file, so the other format has to be off.
        hv::SettingsManager::getInstance()->setBool (hv::ids::recOggFormat, false);
        {
            juce::PropertySet settings;
            Window window ("Rate change over settings", juce::Colours::black, &settings, false);
            window.setVisible (true);
            auto& devices = window.getDeviceManager();
            // This window keeps its device open: without one no blocks arrive and no take would
            // grow.
            ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

            auto& e = *dynamic_cast<hv::HalvaneEditorBase*> (window.getMainContent()->getEditor());
            auto& recorder = dynamic_cast<HalvaneProcessorBase&> (*window.getAudioProcessor()).recorder;
            e.startRecordingButton.triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return recorder.isRecording(); }));
            const auto takeFile = e.recordingFileHandler.getTempFile();
            // The header's 44 bytes plus 44100 bytes of 16-bit mono samples: 22050 samples, half a
            // second at 44.1 kHz.
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return takeFile.getSize() >= 44 + 44100; }, 20000));

            window.handleMenuResult (Window::audioSettingsItem);
            // Opened while the take is still running, so the save window has to come up over a
            // window that is already there.
            ASSERT_TRUE (e.settingsWindow.isVisible());
            auto setup = devices.getAudioDeviceSetup();
            setup.sampleRate = 48000.0;
            // An empty string means success. The device restarts at the new rate within this call,
            // and that ends the take.
            ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }));
            EXPECT_TRUE (e.settingsWindow.isVisible());

            expectAbove (e, e.recordingPopupWindow, e.settingsWindow);
            testing_support::saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                                           "standalone_rate_change_over_settings.png");
            // Its own buttons are the ones a click reaches.
            const auto save =
                e.getLocalArea (&e.recordingPopupWindow.saveButton, e.recordingPopupWindow.saveButton.getLocalBounds());
            // The button's bounds were first converted to the editor's coordinates, which is where
            // getComponentAt looks.
            EXPECT_EQ (e.getComponentAt (save.getCentre()), &e.recordingPopupWindow.saveButton);

            e.recordingPopupWindow.saveButton.triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !e.recordingPopupWindow.isVisible(); }));
            // Exactly one, which holds because the folder was deleted before the test.
            EXPECT_EQ (recordings.findChildFiles (juce::File::findFiles, false).size(), 1);
            EXPECT_TRUE (e.settingsWindow.isVisible());
            // The veil is shared: closing the save window must leave it up for the settings
            // window, which is still open.
            EXPECT_TRUE (e.backgroundVeil.isVisible());
        }
        ::unsetenv (hv::dummyAudioVariable);
        hv::SettingsManager::resetForTests();
        hv::HostEnvironment::resetForTests();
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
        // The take is read back with the WAV reader, so it has to be recorded as WAV.
        hv::SettingsManager::getInstance()->setBool (hv::ids::recOggFormat, false);
        {
            juce::PropertySet settings;
            Window window ("Rate change", juce::Colours::black, &settings, false);
            window.setVisible (true);
            auto& devices = window.getDeviceManager();
            ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
            // The take's expected rate, and proof that 48000 below is a real change; setting the
            // same rate again might not end anything.
            ASSERT_EQ (devices.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);

            auto& e = *dynamic_cast<hv::HalvaneEditorBase*> (window.getMainContent()->getEditor());
            auto& recorder = dynamic_cast<HalvaneProcessorBase&> (*window.getAudioProcessor()).recorder;
            e.startRecordingButton.triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return recorder.isRecording(); }));
            // The device plays in real time: half a second of the take on disk (16-bit mono).
            const auto takeFile = e.recordingFileHandler.getTempFile();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return takeFile.getSize() >= 44 + 44100; }, 20000));

            auto setup = devices.getAudioDeviceSetup();
            setup.sampleRate = 48000.0;
            ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
            // Checked without pumping: the take has already ended when the device call returns,
            // before a block at the new rate could be added. The save window comes later, by a
            // message.
            EXPECT_FALSE (recorder.isRecording());
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.recordingPopupWindow.isVisible(); }));
            EXPECT_TRUE (e.startRecordingButton.isVisible());
            // Start is back in its place but cannot be pressed while the ended take still waits to
            // be saved.
            EXPECT_FALSE (e.startRecordingButton.isEnabled());
            EXPECT_FALSE (e.stopRecordingButton.isVisible());
            EXPECT_TRUE (e.recordingPopupWindow.getMessage().contains ("sample rate"))
                << e.recordingPopupWindow.getMessage();

            const auto take = wavRateAndLength (e.recordingFileHandler.getTempFile());
            ASSERT_TRUE (take.has_value());
            // The header must keep the old rate. With 48000 in it, the take would play too fast
            // and too high.
            EXPECT_EQ (take->first, 44100.0);
            // Half a second, 22050 samples, was already on disk when the rate changed, so a
            // quarter, 11025, leaves ample room and still catches an empty or cut take.
            EXPECT_GT (take->second, 44100 / 4);

            // Audio at the new rate keeps flowing, and none of it reaches the ended take.
            testing_support::pumpMessages (300);
            // Compares rate and length together, and a file that no longer reads gives no value
            // and so differs as well.
            EXPECT_EQ (wavRateAndLength (e.recordingFileHandler.getTempFile()), take);

            e.recordingPopupWindow.saveButton.triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !e.recordingPopupWindow.isVisible(); }));
            const auto saved = recordings.findChildFiles (juce::File::findFiles, false);
            ASSERT_EQ (saved.size(), 1);
            // Saving must hand over the whole take: the same rate and the same number of samples
            // as the temporary file.
            EXPECT_EQ (wavRateAndLength (saved.getFirst()), take);
        }
        ::unsetenv (hv::dummyAudioVariable);
        hv::SettingsManager::resetForTests();
        hv::HostEnvironment::resetForTests();
    }
} // namespace

namespace
{
    TEST_F (StandaloneEditorTest, SettingsThatCannotBeSavedAreToldOnceInTheEditorsMessageBox)
    {
        // The settings file is a folder before the editor is built.
        window.reset();
        // The fixture has already built a window on working settings. It had to go first, so that
        // the path is changed while no editor is using it.
        const auto settingsFile = hv::ProductPaths::getSettingsFile();
        settingsFile.deleteRecursively();
        ASSERT_TRUE (settingsFile.createDirectory());
        // The shared settings object is dropped so that the next use meets the folder in the
        // file's place, and the reporter forgets earlier reports so that its one message is still
        // to come.
        hv::SettingsManager::resetForTests();
        hv::SettingsSaveReporter::resetForTests();

        testing_support::ScopedLogCapture log;
        // Builds the window a second time, with the log capture already running so that failures
        // during its construction are caught.
        SetUp();
        auto& e = editor();
        auto& box = e.recordingMessagePopup;

        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return box.isVisible(); }));
        const auto text = box.messageLabel.getText();
        EXPECT_TRUE (text.contains (settingsFile.getParentDirectory().getFullPathName())) << text;
        EXPECT_TRUE (text.contains ("Settings.xml: Is a directory")) << text;
        EXPECT_EQ (box.getParentComponent(), &e);
        // A box can be visible and still have no size if it is raised before the editor has been
        // laid out.
        EXPECT_FALSE (box.getBounds().isEmpty());
        EXPECT_TRUE (e.backgroundVeil.isVisible());

        // The settings page says where takes go, not a placeholder.
        auto* section = e.settingsWindow.settingsComponent.getRecordingSection();
        ASSERT_NE (section, nullptr);
        auto* row = dynamic_cast<hv::HVLocationSelectorComponent*> (section->findRow ("Save to:"));
        ASSERT_NE (row, nullptr);
        // No settings could be read, so the row has to show the default folder.
        EXPECT_EQ (row->pathLabel.getText(), hv::ProductPaths::getDefaultRecordingsFolder().getFullPathName());

        box.okButton.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !box.isVisible(); }));

        // A choice made now holds for the run and is logged, but the user is not told again.
        auto* format = dynamic_cast<hv::HVToggleSettingComponent*> (section->findRow ("Format:"));
        ASSERT_NE (format, nullptr);
        // Drops the lines from the start, so that the one looked for below can only come from this
        // choice.
        log.clear();
        format->secondButton.triggerClick();
        // The choice is held in memory, so it reads back although it cannot be written.
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [] { return hv::SettingsManager::getInstance()->getBool (hv::ids::recOggFormat); }));
        // Leaves time for the write to be tried and to fail, and for a second message to appear if
        // one were raised.
        testing_support::pumpMessages (200);
        EXPECT_FALSE (box.isVisible());
        EXPECT_TRUE (log.lines().joinIntoString ("\n").contains (settingsFile.getFullPathName() + " (Is a directory)"))
            << log.lines().joinIntoString ("\n");

        // The window goes before the folder in the file's place is removed, and the settings
        // object is dropped last, so that later tests start from a path that can be written.
        window.reset();
        settingsFile.deleteRecursively();
        hv::SettingsManager::resetForTests();
    }
} // namespace
