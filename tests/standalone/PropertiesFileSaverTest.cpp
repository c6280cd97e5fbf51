// The application's properties file saved by the product: the framework's format, the same pause
// before a change is written, failures that say why, in the log each time and to the user once, and
// values that are XML only where the bounded reader takes them, as text otherwise.
#include "standalone/PropertiesFileSaver.h"
#include "platform/AtomicFileWriter.h"
#include "settings/SettingsSaveReporter.h"
#include "standalone/HalvaneStandaloneFilterApp.h"

#include "support/CraftedAudio.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using hv::PropertiesFileSaver;

namespace
{
    struct PropertiesFileSaverTest : ::testing::Test
    {
        void SetUp() override { clean(); }
        void TearDown() override { clean(); }

        static void clean()
        {
            hv::AtomicFileWriter::failWritesForTests (0);
            hv::SettingsSaveReporter::resetForTests();
            folder().deleteRecursively();
        }

        static juce::File folder() { return testing_support::scratchFile ("properties-saver"); }

        /** A properties file the framework never saves by itself, as the application opens it. */
        static std::unique_ptr<juce::PropertiesFile> open (const juce::File& file)
        {
            juce::PropertiesFile::Options options;
            options.millisecondsBeforeSaving = -1;
            return std::make_unique<juce::PropertiesFile> (file, options);
        }

        static void fill (juce::PropertiesFile& p)
        {
            p.setValue ("windowX", 12);
            p.setValue ("filterState", "17.VC2!AAAA+/zz");
            p.setValue ("shouldMuteInput", false);
            p.setValue ("lastStateFile", "/home/u/My <\"States\"> & 'more'\nsecond line");
            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "Dummy");
            setup.setAttribute ("audioInputChannels", "1");
            p.setValue ("audioSetup", &setup);
        }
    };

    TEST_F (PropertiesFileSaverTest, WritesWhatTheFrameworkWritesAndReadsBack)
    {
        const auto ours = folder().getChildFile ("ours/App.settings");
        const auto frameworks = folder().getChildFile ("framework/App.settings");

        auto saved = open (ours);
        fill (*saved);
        PropertiesFileSaver saver (*saved);
        ASSERT_TRUE (saver.save().wasOk());
        EXPECT_FALSE (saved->needsToBeSaved());

        auto reference = open (frameworks);
        fill (*reference);
        ASSERT_TRUE (reference->save());

        juce::MemoryBlock ourBytes, frameworkBytes;
        ASSERT_TRUE (ours.loadFileAsData (ourBytes));
        ASSERT_TRUE (frameworks.loadFileAsData (frameworkBytes));
        EXPECT_EQ (ourBytes, frameworkBytes) << ourBytes.toString();

        const auto readBack = open (ours);
        EXPECT_EQ (readBack->getAllProperties(), saved->getAllProperties());
    }

    TEST_F (PropertiesFileSaverTest, AChangeIsWrittenAfterThePauseAndTheLastOneOnDestruction)
    {
        const auto file = folder().getChildFile ("App.settings");
        auto properties = open (file);
        auto saver = std::make_unique<PropertiesFileSaver> (*properties, 20);

        properties->setValue ("windowX", 40);
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return open (file)->getIntValue ("windowX") == 40; }));
        EXPECT_FALSE (properties->needsToBeSaved());

        // At quit there is no pause left to wait for.
        properties->setValue ("windowX", 41);
        saver.reset();
        EXPECT_EQ (open (file)->getIntValue ("windowX"), 41);
    }

    TEST_F (PropertiesFileSaverTest, FailedSavesSayWhyEachTimeAndTellTheUserOnce)
    {
        enum class Fault
        {
            folderInPlace,
            folderIsAFile,
            fullDisk
        };

        const struct
        {
            const char* name;
            Fault fault;
            const char* reason;
        } cases[] = {
            { "a folder where the file should be", Fault::folderInPlace, "Is a directory" },
            { "its folder is a file", Fault::folderIsAFile, "Not a directory" },
            { "full disk", Fault::fullDisk, "No space left on device" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            clean();

            const auto settingsFolder = folder().getChildFile ("settings");
            const auto file = settingsFolder.getChildFile ("App.settings");
            switch (c.fault)
            {
                case Fault::folderInPlace:
                    ASSERT_TRUE (file.createDirectory());
                    break;
                case Fault::folderIsAFile:
                    ASSERT_TRUE (folder().createDirectory());
                    ASSERT_TRUE (settingsFolder.replaceWithText ("not a folder"));
                    break;
                case Fault::fullDisk:
                    hv::AtomicFileWriter::failWritesForTests (ENOSPC);
                    break;
            }

            juce::StringArray shown;
            hv::SettingsSaveReporter::setMessageShower (&shown, [&] (const juce::String& m) { shown.add (m); });

            testing_support::ScopedLogCapture log;
            auto properties = open (file);
            {
                PropertiesFileSaver saver (*properties);

                // The save at start, then one after a change.
                EXPECT_EQ (saver.save().getErrorMessage(), c.reason);
                properties->setValue ("windowX", 7);
                EXPECT_EQ (saver.saveIfNeeded().getErrorMessage(), c.reason);
                EXPECT_TRUE (properties->needsToBeSaved());

                ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !shown.isEmpty(); }));
                EXPECT_TRUE (shown[0].contains (settingsFolder.getFullPathName())) << shown[0];
                EXPECT_TRUE (shown[0].contains (c.reason)) << shown[0];
            }

            // The last try at the end fails as well, and is the last: the file has nothing left to save.
            EXPECT_FALSE (properties->needsToBeSaved());
            EXPECT_EQ (properties->getIntValue ("windowX"), 7);
            const auto lines = log.lines();
            EXPECT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
            for (const auto& line : lines)
            {
                EXPECT_TRUE (line.contains (file.getFullPathName() + " (" + c.reason + ")")) << line;
            }

            testing_support::pumpMessages (100);
            EXPECT_EQ (shown.size(), 1);
            hv::SettingsSaveReporter::removeMessageShower (&shown);
        }
    }

    /** levels elements nested within each other, as the framework writes them on one line. */
    juce::String nestedXml (int levels)
    {
        std::string text;
        text.reserve ((size_t)levels * 7);
        for (int i = 1; i < levels; ++i)
            text += "<a>";
        text += "<a/>";
        for (int i = 1; i < levels; ++i)
            text += "</a>";
        return juce::String (text);
    }

    // The framework's own save re-parses each value to see whether it is XML, recursing per level:
    // the deepest value here crashes it. The saver writes what the bounded reader refuses, or what
    // would nest the file deeper than the start's check takes, as text; the next start keeps the file
    // and reads the value back, unless the value is itself one the start refuses.
    TEST_F (PropertiesFileSaverTest, AValueTheBoundedReaderRefusesIsWrittenAsTextAndReadBackAsItWas)
    {
        const struct
        {
            const char* name;
            juce::String value;
            bool asElement, keptAtStart;
        } cases[] = {
            { "nested 200,000 levels", nestedXml (200000), false, false },
            { "a document type whose entities expand",
              "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>",
              false,
              false },
            { "one level too deep for the file",
              nestedXml (PropertiesFileSaver::maximumValueNesting + 1),
              false,
              true },
            { "the deepest kept as XML", nestedXml (PropertiesFileSaver::maximumValueNesting), true, true },
            { "a device setup", "<DEVICESETUP deviceType=\"Dummy\"/>", true, true },
            // The check's number rule would refuse it, but no parser takes it for markup.
            { "plain text", "/home/u/a \"1e12345678901\" <b>", false, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            clean();
            const auto file = folder().getChildFile ("App.settings");
            auto properties = open (file);
            properties->setValue ("stored", c.value);

            {
                const testing_support::FinishesWithin guard (juce::String ("saving a value ") + c.name);
                PropertiesFileSaver saver (*properties);
                ASSERT_TRUE (saver.save().wasOk());
            }

            // (Looked at as text: the framework's parser takes minutes over the deepest one's escapes.)
            const auto written = file.loadFileAsString();
            EXPECT_EQ (written.contains ("<VALUE name=\"stored\">"), c.asElement);
            EXPECT_EQ (written.contains ("<VALUE name=\"stored\" val=\""), !c.asElement);

            testing_support::ScopedLogCapture log;
            juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);
            ASSERT_EQ (file.existsAsFile(), c.keptAtStart) << log.lines().joinIntoString ("\n");
            if (c.keptAtStart)
                EXPECT_EQ (open (file)->getValue ("stored"), c.value);
        }
    }

    // The framework's own save, which its destructor makes of whatever is left unsaved, re-parses
    // every value unchecked: the application's properties never take it, so a value nested 200,000
    // levels deep that no saver wrote crashes nothing at the end of the run.
    TEST_F (PropertiesFileSaverTest, TheApplicationsPropertiesAreNeverSavedByTheFramework)
    {
        const auto file = folder().getChildFile ("App.settings");
        ASSERT_TRUE (folder().createDirectory());
        {
            const testing_support::FinishesWithin guard ("the end of the application's properties");
            juce::PropertiesFile properties (file, juce::HalvaneStandaloneFilterApp::propertiesOptions());
            properties.setValue ("audioSetup", nestedXml (200000));
            ASSERT_TRUE (properties.needsToBeSaved());
        }
        EXPECT_FALSE (file.exists());
    }
} // namespace
