// The application's stored settings ("Tonedial - Vesper Vovi.settings") as users keep them: one the
// framework would read unchecked (its binary forms) or without bound (gigabytes, a FIFO), or that
// holds a value the framework would re-parse unchecked, is set aside before anything reads it; a
// large state the program itself wrote is kept; a file kept as a link stays one when it is saved.
#include "standalone/HalvaneStandaloneFilterApp.h"
#include "standalone/PropertiesFileSaver.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{
    struct StoredSettingsFileTest : ::testing::Test
    {
        void SetUp() override { folder().deleteRecursively(); }
        void TearDown() override { folder().deleteRecursively(); }

        static juce::File folder() { return testing_support::scratchFile ("stored-settings"); }

        /** As the application opens it: the framework never saves it itself. */
        static std::unique_ptr<juce::PropertiesFile> open (const juce::File& file)
        {
            juce::PropertiesFile::Options options;
            options.millisecondsBeforeSaving = -1;
            return std::make_unique<juce::PropertiesFile> (file, options);
        }
    };

    /** The framework's binary form: a count, then each key and value as text ending in a zero byte.
        The value is Latin-1, as another program might have written it. */
    juce::MemoryBlock binaryProperties (bool compressed)
    {
        juce::MemoryOutputStream values;
        values.writeInt (1);
        values.writeString ("lastStateFile");
        const char latin1[] = "/home/u/caf\xe9 song.tdstate";
        values.write (latin1, sizeof (latin1)); // with its zero byte

        juce::MemoryOutputStream file;
        file.write (compressed ? "CPRP" : "PROP", 4);
        if (compressed)
        {
            juce::GZIPCompressorOutputStream zipped (file, 9);
            zipped.write (values.getData(), values.getDataSize());
        }
        else
        {
            file.write (values.getData(), values.getDataSize());
        }
        return file.getMemoryBlock();
    }

    juce::String propertiesText (const juce::String& filterState)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"filterState\" val=\""
               + filterState + "\"/>\n</PROPERTIES>\n";
    }

    TEST_F (StoredSettingsFileTest, OnesTheFrameworkWouldReadUncheckedOrWithoutBoundAreSetAsideUnread)
    {
        enum class Kind
        {
            binary,
            compressed,
            huge,       // 64 MB that take no room
            linkToHuge, // the file is a link to those 64 MB
            fifo,
            largestWritten, // a state as large as the product writes: kept
            linkToGood      // kept, and still a link
        };

        const struct
        {
            const char* name;
            Kind kind;
            const char* why; // the end of the refusal's line; null: kept
        } cases[] = {
            { "the framework's binary form", Kind::binary, "it is in a binary form this program never writes" },
            { "its compressed binary form", Kind::compressed, "it is in a binary form this program never writes" },
            { "64 MB", Kind::huge, "it holds 64 MB, more than the 16 MB this file can be" },
            { "a link to 64 MB", Kind::linkToHuge, "it holds 64 MB, more than the 16 MB this file can be" },
            { "a FIFO", Kind::fifo, "it is not a regular file" },
            { "the largest state the program writes", Kind::largestWritten, nullptr },
            { "a link to a good file", Kind::linkToGood, nullptr },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            SetUp();
            const auto file = folder().getChildFile ("Tonedial - Vesper Vovi.settings");
            const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
            const auto elsewhere = folder().getChildFile ("dotfiles/app.settings");
            ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
            const auto path = file.getFullPathName().toRawUTF8();

            switch (c.kind)
            {
                case Kind::binary:
                case Kind::compressed:
                {
                    const auto bytes = binaryProperties (c.kind == Kind::compressed);
                    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                    break;
                }
                case Kind::huge:
                    ASSERT_TRUE (testing_support::writeSparseFile (file, 64 << 20, "<PROPERTIES>"));
                    break;
                case Kind::linkToHuge:
                    ASSERT_TRUE (testing_support::writeSparseFile (elsewhere, 64 << 20, "<PROPERTIES>"));
                    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), path), 0);
                    break;
                case Kind::fifo:
                    ASSERT_EQ (::mkfifo (path, 0600), 0);
                    break;
                case Kind::largestWritten:
                    // A one-second custom response at 1 MHz, base-64 encoded in the state, the state
                    // base-64 encoded here: about 7.2 MB.
                    ASSERT_TRUE (
                        file.replaceWithText (propertiesText (juce::String::repeatedString ("QUJD", 1800000))));
                    break;
                case Kind::linkToGood:
                    ASSERT_TRUE (elsewhere.replaceWithText (propertiesText ("17.VC2!AAAA")));
                    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), path), 0);
                    break;
            }
            struct stat before
            {
            };
            ASSERT_EQ (::stat (path, &before), 0);

            testing_support::ScopedLogCapture log;
            const auto readBefore = testing_support::bytesReadByThisProcess();
            juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);
            const auto read = testing_support::bytesReadByThisProcess() - readBefore;

            if (c.why == nullptr)
            {
                EXPECT_TRUE (file.existsAsFile());
                EXPECT_EQ (file.isSymbolicLink(), c.kind == Kind::linkToGood);
                EXPECT_FALSE (aside.exists());
                EXPECT_EQ (log.lines().size(), 0) << log.lines().joinIntoString ("\n");
                EXPECT_TRUE (open (file)->containsKey ("filterState"));
                continue;
            }

            EXPECT_LT (read, 1 << 20) << "the file was read whole";
            EXPECT_FALSE (file.exists() || file.isSymbolicLink());
            struct stat after
            {
            };
            const auto setAside = ::stat (aside.getFullPathName().toRawUTF8(), &after) == 0;
            EXPECT_TRUE (setAside && after.st_ino == before.st_ino) << "the user's file is not what was set aside";
            const juce::StringArray expectedLines {
                "Error: The application's stored settings " + file.getFullPathName() + " was refused: " + c.why,
                "Standalone: moved the refused settings to " + aside.getFullPathName()
            };
            EXPECT_EQ (log.lines(), expectedLines);

            // The application then starts afresh: nothing of the refused file is read, or written back.
            EXPECT_EQ (open (file)->getAllProperties().size(), 0);
        }
    }

    /** Text repeated, without juce::String measuring itself at each append. */
    juce::String repeated (const char* text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return juce::String (result);
    }

    // A value stored as escaped text, whose text is XML the framework re-parses at every save (ours
    // and its own), is looked at too: one nested 60,000 levels (a 1.15 MB file) crashed every start,
    // 20,000 levels made the quit write 800 MB. Such a file is set aside with its line (the deepest,
    // with their hundreds of thousands of escapes, already for those: the parser would take minutes
    // over them); the values a parser never takes for markup, or that the check accepts, keep the
    // file, which the start's save then writes back with the same values.
    TEST_F (StoredSettingsFileTest, OneHoldingAValueTheFrameworkWouldReparseUncheckedIsSetAside)
    {
        const struct
        {
            const char* name;
            const char* key;
            juce::String element; // the VALUE element as the file holds it
            const char* why;      // the end of the refusal's line; null: kept
            bool wholeFile;       // refused as a whole, before its values are looked at
        } cases[] = {
            { "escaped XML nested 60,000 levels",
              "filterState",
              "<VALUE name=\"filterState\" val=\"" + repeated ("&lt;a&gt;", 60000) + repeated ("&lt;/a&gt;", 60000)
                  + "\"/>",
              "its attribute values escape so many characters so far into them that the parser would take "
              "minutes to read them",
              true },
            { "escaped XML nested 1,000 levels",
              "filterState",
              "<VALUE name=\"filterState\" val=\"" + repeated ("&lt;a&gt;", 1000) + repeated ("&lt;/a&gt;", 1000)
                  + "\"/>",
              "it nests elements deeper than 64 levels",
              false },
            { "escaped XML one level too deep, after white space",
              "audioSetup",
              "<VALUE name=\"audioSetup\" val=\" &#10;" + repeated ("&lt;a&gt;", 65) + repeated ("&lt;/a&gt;", 65)
                  + "\"/>",
              "it nests elements deeper than 64 levels",
              false },
            { "an escaped document type",
              "audioSetup",
              "<VALUE name=\"audioSetup\" val=\"&lt;!DOCTYPE a [&lt;!ENTITY e "
              "'x'&gt;]&gt;&lt;a&gt;&amp;e;&lt;/a&gt;\"/>",
              "it carries a document type declaration",
              false },
            { "escaped XML the check accepts",
              "audioSetup",
              "<VALUE name=\"audioSetup\" val=\"" + repeated ("&lt;a&gt;", 64) + repeated ("&lt;/a&gt;", 64) + "\"/>",
              nullptr,
              false },
            { "text the check's number rule would refuse, never parsed",
              "lastStateFile",
              "<VALUE name=\"lastStateFile\" val=\"/home/u/&quot;1e12345678901.state\"/>",
              nullptr,
              false },
            { "a device setup kept as XML",
              "audioSetup",
              "<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"Dummy\"/></VALUE>",
              nullptr,
              false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            SetUp();
            const auto file = folder().getChildFile ("Tonedial - Vesper Vovi.settings");
            const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
            const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  "
                              "<VALUE name=\"windowX\" val=\"12\"/>\n  "
                              + c.element + "\n</PROPERTIES>\n";
            ASSERT_TRUE (folder().createDirectory());
            ASSERT_TRUE (file.replaceWithText (text));
            const auto written = file.loadFileAsString();

            testing_support::ScopedLogCapture log;
            juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);

            if (c.why == nullptr)
            {
                EXPECT_EQ (log.lines().size(), 0) << log.lines().joinIntoString ("\n");
                ASSERT_TRUE (file.existsAsFile());

                // The start goes on: the framework reads it, and the save at start writes it back.
                auto properties = open (file);
                const auto before = properties->getAllProperties();
                EXPECT_TRUE (properties->containsKey (c.key));
                hv::PropertiesFileSaver saver (*properties);
                ASSERT_TRUE (saver.save().wasOk());
                EXPECT_EQ (open (file)->getAllProperties(), before);
                continue;
            }

            EXPECT_FALSE (file.exists());
            EXPECT_TRUE (aside.loadFileAsString() == written) << "the user's file is kept as it was";
            const auto refused =
                c.wholeFile ? juce::String ("The application's stored settings ")
                            : juce::String ("The value \"") + c.key + "\" of the application's stored settings ";
            const juce::StringArray expectedLines {
                "Error: " + refused + file.getFullPathName() + " was refused: " + c.why,
                "Standalone: moved the refused settings to " + aside.getFullPathName()
            };
            EXPECT_EQ (log.lines(), expectedLines);
            EXPECT_EQ (open (file)->getAllProperties().size(), 0);
        }
    }

    // Saved through a link (a dotfile manager's), the file stays a link and the file it leads to
    // holds what was saved.
    TEST_F (StoredSettingsFileTest, OneKeptAsALinkStaysOneWhenSaved)
    {
        const auto file = folder().getChildFile ("Tonedial - Vesper Vovi.settings");
        const auto kept = folder().getChildFile ("dotfiles/app.settings");
        ASSERT_TRUE (kept.getParentDirectory().createDirectory());
        ASSERT_TRUE (kept.replaceWithText (propertiesText ("before")));
        ASSERT_EQ (::symlink ("dotfiles/app.settings", file.getFullPathName().toRawUTF8()), 0);

        {
            auto properties = open (file);
            ASSERT_EQ (properties->getValue ("filterState"), "before");
            hv::PropertiesFileSaver saver (*properties);
            properties->setValue ("filterState", "after");
            ASSERT_TRUE (saver.save().wasOk());
        }

        EXPECT_TRUE (file.isSymbolicLink());
        EXPECT_EQ (file.getNativeLinkedTarget(), "dotfiles/app.settings");
        EXPECT_EQ (open (kept)->getValue ("filterState"), "after");
        EXPECT_EQ (kept.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
} // namespace
