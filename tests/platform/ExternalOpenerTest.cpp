// The opener hands targets to xdg-open as one argument without a shell, refuses what it must not
// open, and leaves no process behind. A stub xdg-open first on PATH records each call.
#include "platform/ExternalOpener.h"

#include "support/StubLauncher.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    /** Every file or folder named "pwned" under the folder. */
    juce::Array<juce::File> findPwned (const juce::File& folder)
    {
        // The search is recursive and skips hidden entries, so a marker file inside a hidden
        // folder is not reported.
        return folder.findChildFiles (
            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true, "pwned");
    }

    // A "touch pwned" run by a shell leaves its file in that shell's working folder, so the likely
    // ones are searched: home and the current folder with everything below them, /tmp and / only
    // directly. A file found twice does no harm, since the caller tests only for emptiness.
    juce::Array<juce::File> pwnedAnywhere()
    {
        auto found = findPwned (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        found.addArray (findPwned (juce::File::getCurrentWorkingDirectory()));

        for (const auto& folder : { juce::File ("/tmp"), juce::File ("/") })
            if (folder.getChildFile ("pwned").exists())
                found.add (folder.getChildFile ("pwned"));

        return found;
    }

    /** The processes whose parent is this test process. */
    juce::StringArray childProcesses()
    {
        // Finished children that have not been reaped still have an entry in /proc and are listed
        // too. The state letter goes into each text, so a failure message shows a zombie as Z.
        juce::StringArray children;
        const auto self = juce::String ((int)::getpid());

        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            // Only the folders with purely numeric names in /proc stand for processes.
            if (!entry.getFileName().containsOnly ("0123456789"))
                continue;

            // "pid (name) state ppid ...": the name may hold spaces, so read after its closing bracket.
            const auto stat = entry.getChildFile ("stat").loadFileAsString();
            // Cutting at the last bracket keeps a name with brackets or spaces from shifting the
            // fields: "41 (a b) S 7 1" becomes "S", "7", "1", so the parent is at index 1.
            const auto fields =
                juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

            // A process that ended after the folder was listed gives an empty text and so no
            // fields; the size check skips it.
            if (fields.size() > 1 && fields[1] == self)
                children.add (entry.getFileName() + " " + fields[0]);
        }

        return children;
    }
} // namespace

// The folders really exist, so none is refused for being missing. Each is opened, and the recorded
// call is compared with the folder's full path as the sole argument.
TEST (ExternalOpener, HostileFolderNamesReachTheLauncherAsOneArgumentAndRunNothing)
{
    StubLauncher stub ("opener-hostile");
    const auto parent = stub.root.getChildFile ("folders");

    // Most of these would create "pwned" if pasted into a shell command, through substitution, a
    // closed quote, a line break or a pipe. The others would be changed by splitting, unescaping
    // or expansion, which the argument comparison catches. None holds a slash, so each stays a
    // single folder name.
    const char* const names[] = {
        "x$(touch pwned)",
        "a`touch pwned`b",
        "quote\" ; touch pwned ; \"",
        "it's ' ; touch pwned ; '",
        "with spaces and \\ backslash",
        "new\nline; touch pwned",
        "-dash | touch pwned && touch pwned",
        "$HOME ${PATH} * ? [a]",
    };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto folder = parent.getChildFile (name);
        ASSERT_TRUE (folder.createDirectory().wasOk());

        // Each round expects exactly one call, so the previous folder's call must be forgotten
        // first.
        stub.clear();
        ASSERT_TRUE (hv::ExternalOpener::openFolder (folder));
        // The launcher runs as a separate process, so its record may appear only after openFolder
        // has returned.
        ASSERT_TRUE (stub.waitForCalls (1));

        const auto calls = stub.calls();
        ASSERT_EQ (calls.size(), 1u);
        // The whole argument list is compared, so a split name or an added option fails as well as
        // an altered one.
        EXPECT_EQ (calls[0], juce::StringArray (folder.getFullPathName()));
    }

    // Checked once, after every name has been opened. A "pwned" that was there before the run
    // fails this too.
    EXPECT_TRUE (pwnedAnywhere().isEmpty()) << pwnedAnywhere()[0].getFullPathName();
}

TEST (ExternalOpener, ManualAndHttpsAddressReachTheLauncherUnchanged)
{
    StubLauncher stub ("opener-accepted");

    // The name holds spaces and dashes, so it arrives whole only if it is passed as one argument.
    const auto manual = stub.root.getChildFile ("docs/Tonedial - Vesper Vovi - User Manual.pdf");
    // create() makes the missing "docs" folder as well as the file.
    ASSERT_TRUE (manual.create().wasOk());
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4\n"));

    // A shell would cut this at the first ampersand. It also passes through juce::URL, so the
    // comparison below shows that the parameters keep their order and spelling.
    const juce::String address ("https://www.example.com/products/"
                                "?utm_source=App&utm_medium=menu&utm_campaign=seeOurProducts&utm_id=Product");

    ASSERT_TRUE (hv::ExternalOpener::openManual (manual));
    ASSERT_TRUE (stub.waitForCalls (1));
    EXPECT_EQ (stub.calls()[0], juce::StringArray (manual.getFullPathName()));

    // Otherwise the manual's call would satisfy the next wait, and calls()[0] would still be the
    // manual.
    stub.clear();
    ASSERT_TRUE (hv::ExternalOpener::openUrl (juce::URL (address)));
    ASSERT_TRUE (stub.waitForCalls (1));
    EXPECT_EQ (stub.calls()[0], juce::StringArray (address));
}

// Every row must return false and log exactly one line. That nothing was started is shown at the
// end, by an accepted call that has to be the only one recorded.
TEST (ExternalOpener, RefusedTargetsStartNothingAndAreNeverExecuted)
{
    StubLauncher stub ("opener-refused");
    const auto root = stub.root;
    const auto marker = root.getChildFile ("executed");

    // Executables that would leave the marker if anything ran them.
    const auto makeExecutable = [&] (const juce::String& name)
    {
        const auto file = root.getChildFile (name);
        // The file must begin with the bytes "#!" and its first line must end in a plain line
        // feed, or the system would not find the interpreter; hence no byte order mark and an
        // explicit line ending. The quotes keep a marker path with spaces in one piece.
        file.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", false, false, "\n");
        file.setExecutePermission (true);
        return file;
    };

    const auto program = makeExecutable ("program");
    // The same script under the expected suffix, so this row is not refused for its name.
    const auto executablePdf = makeExecutable ("program.pdf");

    // The bait works: run directly, it leaves the marker.
    juce::ChildProcess direct;
    ASSERT_TRUE (direct.start (juce::StringArray (program.getFullPathName())));
    ASSERT_TRUE (direct.waitForProcessToFinish (10000));
    // The marker has to be gone again, or its absence at the end would prove nothing.
    ASSERT_TRUE (marker.deleteFile() && !marker.exists());
    const auto folderNamedPdf = root.getChildFile ("folder.pdf");
    ASSERT_TRUE (folderNamedPdf.createDirectory().wasOk());
    const auto textFile = root.getChildFile ("notes.txt");
    ASSERT_TRUE (textFile.replaceWithText ("notes"));
    const auto folder = root.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    struct Case
    {
        const char* what;
        // The call is stored and not made while the table is built, so it runs inside the loop,
        // where its own log capture is active.
        std::function<bool()> open;
    };

    // Relative paths use createFileWithoutCheckingPath because the ordinary juce::File constructor
    // expects an absolute one. The address rows each spoil one part: scheme, host, port, user
    // part, escape or a forbidden character.
    const Case cases[] = {
        { "executable as folder", [&] { return hv::ExternalOpener::openFolder (program); } },
        { "executable as manual", [&] { return hv::ExternalOpener::openManual (program); } },
        { "executable named .pdf as manual", [&] { return hv::ExternalOpener::openManual (executablePdf); } },
        { "relative folder",
          [&] { return hv::ExternalOpener::openFolder (juce::File::createFileWithoutCheckingPath ("folder")); } },
        { "relative manual",
          [&] { return hv::ExternalOpener::openManual (juce::File::createFileWithoutCheckingPath ("manual.pdf")); } },
        { "empty folder path", [&] { return hv::ExternalOpener::openFolder (juce::File()); } },
        { "missing folder", [&] { return hv::ExternalOpener::openFolder (root.getChildFile ("missing")); } },
        { "missing manual", [&] { return hv::ExternalOpener::openManual (root.getChildFile ("missing.pdf")); } },
        { "folder as manual", [&] { return hv::ExternalOpener::openManual (folderNamedPdf); } },
        { "folder as manual, no suffix", [&] { return hv::ExternalOpener::openManual (folder); } },
        { "text file as manual", [&] { return hv::ExternalOpener::openManual (textFile); } },
        { "http", [] { return hv::ExternalOpener::openUrl (juce::URL ("http://www.example.com/")); } },
        { "ftp", [] { return hv::ExternalOpener::openUrl (juce::URL ("ftp://www.example.com/file")); } },
        { "javascript", [] { return hv::ExternalOpener::openUrl (juce::URL ("javascript:alert(1)")); } },
        { "file", [] { return hv::ExternalOpener::openUrl (juce::URL ("file:///etc/passwd")); } },
        { "option", [] { return hv::ExternalOpener::openUrl (juce::URL ("--help")); } },
        { "empty", [] { return hv::ExternalOpener::openUrl (juce::URL()); } },
        { "no host", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://")); } },
        { "no host, path", [] { return hv::ExternalOpener::openUrl (juce::URL ("https:///etc/passwd")); } },
        { "space", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://www.example.com/a b")); } },
        { "quote", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://www.example.com/\"x")); } },
        { "backtick", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://www.example.com/`id`")); } },
        { "newline", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://www.example.com/\nx")); } },
        { "user part", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://me@www.example.com/")); } },
        { "bad escape", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://www.example.com/%zz")); } },
        { "host option", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://-x.example.com/")); } },
        { "bad port", [] { return hv::ExternalOpener::openUrl (juce::URL ("https://www.example.com:x/")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh capture for each row, so the line counted below belongs to this call alone.
        ScopedLogCapture log;
        EXPECT_FALSE (c.open());

        const auto lines = log.lines();
        // Has to stop the test on failure, because the checks after it read lines[0].
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("|");
        EXPECT_TRUE (lines[0].startsWith ("ExternalOpener: not opening")) << lines[0];
        // Matters for the "newline" row, whose address holds a line break that must not reach the
        // log as it is.
        EXPECT_FALSE (lines[0].containsChar ('\n'));
    }

    // A last, accepted call: once it has arrived, any call a refused target had started would have too.
    ASSERT_TRUE (hv::ExternalOpener::openFolder (folder));
    ASSERT_TRUE (stub.waitForCalls (1));
    const auto calls = stub.calls();
    // A call started by any refused row would make this more than one.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], juce::StringArray (folder.getFullPathName()));
    // Covers the two bait scripts: neither refusing them nor the accepted call ran them.
    EXPECT_FALSE (marker.exists());
}

// PATH is set to an empty entry, the relative "bin" and an empty folder, with the stub's root as
// working folder. Only the last entry counts, so the launcher must not be found.
TEST (ExternalOpener, MissingLauncherGivesOneLine)
{
    StubLauncher stub ("opener-missing");
    const auto emptyBin = stub.root.getChildFile ("empty-bin");
    ASSERT_TRUE (emptyBin.createDirectory().wasOk());

    // Relative and empty entries are not searched, even where one would find the stub.
    const auto* previous = std::getenv ("PATH");
    // Copied, because the pointer from getenv may no longer be valid once setenv has replaced the
    // value.
    const juce::String saved (previous != nullptr ? previous : "");
    ::setenv ("PATH", (":bin:" + emptyBin.getFullPathName()).toRawUTF8(), 1);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    // Makes the empty PATH entry mean the stub's root, and "bin" the folder of that name inside
    // it.
    ASSERT_TRUE (stub.root.setAsCurrentWorkingDirectory());

    ScopedLogCapture log;
    const auto opened = hv::ExternalOpener::openFolder (stub.root);

    // The working folder and PATH are put back before the results are checked, so a failed check
    // does not leave them changed for later tests.
    workingFolder.setAsCurrentWorkingDirectory();
    ::setenv ("PATH", saved.toRawUTF8(), 1);

    EXPECT_FALSE (opened);
    const auto lines = log.lines();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("|");
    EXPECT_TRUE (lines[0].contains ("xdg-open was not found on PATH")) << lines[0];
    // Tells a launcher that was never found from one that ran and failed.
    EXPECT_TRUE (stub.calls().empty());
}

// The host file stays open until the launcher has recorded its call, so a launcher that inherited
// descriptors would have this one among its open files.
TEST (ExternalOpener, TheLauncherInheritsNoOpenFileOfTheHost)
{
    StubLauncher stub ("opener-descriptors");
    const auto hostFile = stub.root.getChildFile ("host-device");
    ASSERT_TRUE (hostFile.replaceWithText ("busy"));

    // Opened the way much code does, without close-on-exec.
    const auto descriptor = ::open (hostFile.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (descriptor, 0);

    ASSERT_TRUE (hv::ExternalOpener::openFolder (stub.root));
    ASSERT_TRUE (stub.waitForCalls (1));
    ::close (descriptor);

    const auto openFiles = stub.openFiles();
    EXPECT_TRUE (openFiles.contains ("/dev/null")) << openFiles; // its input
    EXPECT_FALSE (openFiles.contains (hostFile.getFullPathName())) << openFiles;
}

// The stub is told to linger, so openFolder has to return while it runs, and the launcher must not
// stay a child of this process.
TEST (ExternalOpener, ReturnsWhileTheLauncherRunsAndLeavesNoChildBehind)
{
    StubLauncher stub ("opener-detached");
    ::setenv ("STUB_LINGER", "60", 1);

    ASSERT_TRUE (hv::ExternalOpener::openFolder (stub.root));
    ASSERT_TRUE (stub.waitForCalls (1));

    const auto pidFile = stub.root.getChildFile ("lingering.pid");
    // The file may not exist yet or may still be empty when first read. Both give 0, so this waits
    // for a real process number.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pidFile.loadFileAsString().trim().getIntValue() > 0; }));
    const auto launcher = (pid_t)pidFile.loadFileAsString().trim().getIntValue();

    // The launcher is still running, yet nothing of ours is left: the intermediate process has been
    // reaped and the launcher belongs to the system, so it can never become our zombie.
    EXPECT_EQ (::kill (launcher, 0), 0);
    // Polled, because the intermediate process may need a moment to end and be reaped.
    EXPECT_TRUE (pumpMessagesUntil ([] { return childProcesses().isEmpty(); }))
        << childProcesses().joinIntoString (", ");

    ::kill (launcher, SIGTERM);
}

TEST (ExternalOpener, ALauncherThatFailsIsReportedWithItsStatusAndLeavesNoChild)
{
    // The status is text because it goes into an environment variable. The reason is the exact
    // text for the callback and also ends the log line.
    const struct
    {
        const char* exitStatus;
        juce::String reason; // empty: no report
    } cases[] = {
        { "0", {} },
        { "1", "xdg-open did not accept the request (exit status 1)" },
        { "2", "xdg-open did not find it (exit status 2)" },
        { "3", "xdg-open found no program to open it (exit status 3)" },
        { "4", "the program xdg-open chose could not open it (exit status 4)" },
        { "42", "xdg-open failed (exit status 42)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.exitStatus);
        StubLauncher stub ("opener-status");
        ::setenv ("STUB_EXIT", c.exitStatus, 1);

        juce::StringArray reports;
        ScopedLogCapture log;
        // The callback keeps a reference to reports, so the list has to outlive the waiting below.
        ASSERT_TRUE (hv::ExternalOpener::openFolder (stub.root, [&] (const juce::String& r) { reports.add (r); }));
        ASSERT_TRUE (stub.waitForCalls (1));
        EXPECT_EQ (stub.calls().front(), juce::StringArray (stub.root.getFullPathName()));

        if (c.reason.isEmpty())
        {
            // A success says nothing; its watcher leaves as the launcher does.
            EXPECT_TRUE (pumpMessagesUntil ([] { return childProcesses().isEmpty(); }));
            // The launcher is already gone here; pumping on gives a mistaken report the chance to
            // arrive before the list is checked.
            pumpMessages (200);
            EXPECT_TRUE (reports.isEmpty()) << reports.joinIntoString ("|");
            continue;
        }

        ASSERT_TRUE (pumpMessagesUntil ([&] { return !reports.isEmpty(); }));
        // Comparing the whole list also catches a second report for the same launcher.
        EXPECT_EQ (reports, juce::StringArray (c.reason));
        // The log names the target by its quoted path, while the callback gets only the reason.
        EXPECT_EQ (log.count ("ExternalOpener: folder " + stub.root.getFullPathName().quoted() + ": " + c.reason), 1)
            << log.lines().joinIntoString ("\n");
        EXPECT_TRUE (pumpMessagesUntil ([] { return childProcesses().isEmpty(); }))
            << childProcesses().joinIntoString (", ");
    }
}

// No messages are pumped between the calls and the checks, so both reports must have been made
// before openFolder returned.
TEST (ExternalOpener, WhatWasNotStartedIsReportedAtOnce)
{
    StubLauncher stub ("opener-not-started");
    const auto emptyBin = stub.root.getChildFile ("empty-bin");
    ASSERT_TRUE (emptyBin.createDirectory().wasOk());
    const auto notAFolder = stub.root.getChildFile ("file.txt");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    juce::StringArray reports;
    const auto report = [&] (const juce::String& r) { reports.add (r); };

    // A refused target, before any launcher is looked for.
    EXPECT_FALSE (hv::ExternalOpener::openFolder (notAFolder, report));
    EXPECT_EQ (reports, juce::StringArray ("it was refused (not an existing folder)"));

    // No launcher on PATH.
    reports.clear();
    const auto* previous = std::getenv ("PATH");
    const juce::String saved (previous != nullptr ? previous : "");
    ::setenv ("PATH", emptyBin.getFullPathName().toRawUTF8(), 1);
    // The target is a real folder this time, so only the missing launcher can stop it.
    const auto opened = hv::ExternalOpener::openFolder (stub.root, report);
    ::setenv ("PATH", saved.toRawUTF8(), 1);

    EXPECT_FALSE (opened);
    EXPECT_EQ (reports, juce::StringArray ("xdg-open was not found"));
    // Neither call got as far as the stub.
    EXPECT_TRUE (stub.calls().empty());
}
