// The once-a-run notice of settings that cannot be saved: who gets it, when, and that it comes once.
#include "settings/SettingsSaveReporter.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using hv::SettingsSaveReporter;

namespace
{
    // Feeds failures to the reporter's static calls and checks which text reaches which recording
    // array. A failure passed to report() goes to the registered shower only while messages are
    // being pumped, so each test pumps between causing an event and judging it. The reporter's
    // state is shared by the whole process, so the fixture resets it before and after each test; a
    // notice already used up in one test would otherwise silence the next.
    struct SettingsSaveReporterTest : ::testing::Test
    {
        void SetUp() override { SettingsSaveReporter::resetForTests(); }
        void TearDown() override { SettingsSaveReporter::resetForTests(); }

        /** A shower that records what it is given. */
        SettingsSaveReporter::ShowMessage recorder (juce::StringArray& shown)
        {
            // The array is held by reference, so it must still exist whenever a message is
            // delivered through this shower.
            return [&shown] (const juce::String& message) { shown.add (message); };
        }

        // The tests never create or open these files; the paths only supply text, and the failure
        // reasons are plain strings.
        const juce::File stateFile { "/home/u/.config/Halvane Digital/Tonedial - Vesper Vovi/App.settings" };
        const juce::File settingsFile { "/home/u/.config/Halvane Digital/Tonedial - Vesper Vovi/Settings.xml" };
    };

    TEST_F (SettingsSaveReporterTest, FirstFailureWaitsForAShowerAndIsShownOnceAfterIt)
    {
        SettingsSaveReporter::report (stateFile, "Permission denied");
        // Differs from the first report in both file and reason, so the later comparison proves
        // that the first failure is kept, not the latest.
        SettingsSaveReporter::report (settingsFile, "Is a directory");
        testing_support::pumpMessages (50);

        juce::StringArray shown;
        // The array's address also serves as the owner's key, the same one that
        // removeMessageShower takes.
        SettingsSaveReporter::setMessageShower (&shown, recorder (shown));
        // Never from inside the call: the editor offering is still being built.
        EXPECT_TRUE (shown.isEmpty());
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !shown.isEmpty(); }));

        EXPECT_EQ (shown[0], SettingsSaveReporter::messageFor (stateFile, "Permission denied"));

        // Later failures, and a new editor offering again, show nothing more this run.
        SettingsSaveReporter::report (settingsFile, "No space left on device");
        juce::StringArray shownByNext;
        SettingsSaveReporter::setMessageShower (&shownByNext, recorder (shownByNext));
        // Silence has no event to wait for, so a fixed time is pumped to give an unwanted second
        // message the chance to arrive.
        testing_support::pumpMessages (100);
        EXPECT_EQ (shown.size(), 1);
        EXPECT_TRUE (shownByNext.isEmpty());
    }

    TEST_F (SettingsSaveReporterTest, MessageNamesTheFolderTheFileAndTheReason)
    {
        const auto message = SettingsSaveReporter::messageFor (settingsFile, "Is a directory");
        // Looking up the folder in the split lines demands a whole line equal to its path, not
        // just a mention within a sentence.
        const auto lines = juce::StringArray::fromLines (message);

        EXPECT_TRUE (lines.contains (settingsFile.getParentDirectory().getFullPathName())) << message;
        EXPECT_TRUE (message.contains ("Settings.xml: Is a directory")) << message;
        EXPECT_TRUE (message.contains ("will be lost")) << message;
    }

    TEST_F (SettingsSaveReporterTest, ARemovedShowerGetsNothingAndTheMessageWaitsForTheNext)
    {
        juce::StringArray first, stranger, second;
        SettingsSaveReporter::setMessageShower (&first, recorder (first));

        // Only the owner takes its shower away.
        SettingsSaveReporter::removeMessageShower (&stranger);
        SettingsSaveReporter::removeMessageShower (&first);

        SettingsSaveReporter::report (settingsFile, "Read-only file system");
        testing_support::pumpMessages (100);
        EXPECT_TRUE (first.isEmpty());

        // The failure came before this shower was registered, so only a message held back can
        // reach it.
        SettingsSaveReporter::setMessageShower (&second, recorder (second));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !second.isEmpty(); }));
        EXPECT_TRUE (second[0].contains ("Read-only file system"));
    }

    TEST_F (SettingsSaveReporterTest, AFailureOnAnotherThreadIsShownOnTheMessageThread)
    {
        juce::StringArray shown;
        bool onMessageThread = false;
        SettingsSaveReporter::setMessageShower (&shown,
                                                [&] (const juce::String& message)
                                                {
                                                    onMessageThread =
                                                        juce::MessageManager::getInstance()->isThisTheMessageThread();
                                                    shown.add (message);
                                                });

        std::thread writer ([this] { SettingsSaveReporter::report (settingsFile, "Permission denied"); });
        // Joining before pumping means report() has returned and the writer is finished before the
        // wait for the message begins.
        writer.join();

        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !shown.isEmpty(); }));
        EXPECT_TRUE (onMessageThread);
        EXPECT_EQ (shown.size(), 1);
    }
} // namespace
