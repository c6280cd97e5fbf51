// The product's folders as a desktop user has them: the XDG variables honoured, and the desktop's
// list of user folders (user-dirs.dirs) read only when it is a regular file of a sane size, so a
// FIFO or a link to /dev/zero in its place can neither stall the program nor fill its memory.
#include "settings/ProductPaths.h"
#include "settings/UserDirsFile.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with these macros, while Clang answers through __has_feature, so
// both are asked. The define switches off the memory limit in checkInAChild, because the
// sanitizers map far more memory for their own bookkeeping than that limit would leave them.
#define TONEDIAL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The question sits inside its own #if because a preprocessor that lacks __has_feature could not
// parse the call, even behind a defined() test on the same line.
#define TONEDIAL_TEST_SANITIZED 1
#endif
#endif

namespace
{
    using hv::ProductPaths;

    // What prepare puts in the place of user-dirs.dirs. The kinds differ in how a careless read
    // would go wrong: a FIFO blocks, the device never ends, and the huge file is merely large.
    enum class List
    {
        none,
        text, // a regular file holding the row's text
        linkToText,
        fifo,
        zeroDevice, // a link to /dev/zero
        huge        // 8 MB that take no room, the row's text at the start
    };

    // One case: the environment and files to set up, then the folders expected from them. Paths go
    // through expand, so a row can be written without knowing which HOME it will get.
    struct Row
    {
        // Shown by SCOPED_TRACE, so a failure names its row.
        const char* name;
        const char* configHome; // XDG_CONFIG_HOME; "@" stands for HOME; null: unset
        const char* dataHome;   // XDG_DATA_HOME, the same way
        List list;
        const char* listFolder; // where user-dirs.dirs lies
        // Written to the file as it stands, without expand: a "$HOME" in it must reach the code
        // under test unexpanded. The kinds none, fifo and zeroDevice leave it unused.
        const char* listText;
        // A folder named in the list counts only if it exists: the rows that expect "@/Docs" make
        // it here, and the row that names it without making it expects "@/Documents".
        const char* folderMade; // a folder the row makes, or null
        const char* settings;   // the expected folders
        const char* documents;
        const char* recovered;
        bool refused; // one line says the list was not read
    };

    // The documents entry comes after a comment and another folder's entry, so a reader that took
    // the first line or the first folder would give the wrong answer.
    const char* const docsLine = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                 "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";

    // The order of the rows does not matter: each gets a HOME of its own and is checked in its own
    // child process.
    const Row rows[] = {
        { "nothing set and no list",
          nullptr,
          nullptr,
          List::none,
          "@/.config",
          "",
          nullptr,
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "XDG_CONFIG_HOME and XDG_DATA_HOME set",
          "@/cfg",
          "@/data",
          List::none,
          "@/.config",
          "",
          nullptr,
          "@/cfg/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/data/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "relative XDG variables are ignored",
          "cfg",
          "data",
          List::none,
          "@/.config",
          "",
          nullptr,
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "the list names the documents folder",
          nullptr,
          nullptr,
          List::text,
          "@/.config",
          docsLine,
          "@/Docs",
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Docs",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "the list in XDG_CONFIG_HOME",
          "@/cfg",
          nullptr,
          List::text,
          "@/cfg",
          docsLine,
          "@/Docs",
          "@/cfg/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Docs",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "a list kept as a link",
          nullptr,
          nullptr,
          List::linkToText,
          "@/.config",
          docsLine,
          "@/Docs",
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Docs",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "a documents folder the list names but that is missing",
          nullptr,
          nullptr,
          List::text,
          "@/.config",
          docsLine,
          nullptr,
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "a list naming the configuration folder, as earlier versions read it",
          nullptr,
          nullptr,
          List::text,
          "@/.config",
          "XDG_CONFIG_HOME=\"$HOME/legacy\"\n",
          "@/legacy",
          "@/legacy/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          false },
        { "a list of 8 MB",
          nullptr,
          nullptr,
          List::huge,
          "@/.config",
          docsLine,
          "@/Docs",
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          true },
        { "the list is a FIFO",
          "@/cfg",
          nullptr,
          List::fifo,
          "@/cfg",
          "",
          nullptr,
          "@/cfg/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          true },
        { "the list is a FIFO where the framework looks",
          nullptr,
          nullptr,
          List::fifo,
          "@/.config",
          "",
          nullptr,
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          true },
        { "the list links to /dev/zero",
          nullptr,
          nullptr,
          List::zeroDevice,
          "@/.config",
          "",
          nullptr,
          "@/.config/Halvane Digital/Tonedial - Vesper Vovi",
          "@/Documents",
          "@/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes",
          true },
    };

    // With a home of /tmp/h, "@/cfg" becomes "/tmp/h/cfg", while "cfg" has no "@" and stays
    // relative, which is what the row about relative variables needs.
    juce::String expand (const char* text, const juce::File& home)
    {
        return juce::String (text).replace ("@", home.getFullPathName());
    }

    /** Makes the row's files under a fresh HOME of its own. */
    void prepare (const Row& row, const juce::File& home)
    {
        // An earlier run that broke off may have left files here, and both mkfifo and symlink fail
        // when their path already exists.
        home.deleteRecursively();
        // The ASSERT macros return from the function they stand in, so prepare has to be void, and
        // a failure here ends prepare but not the calling test.
        ASSERT_TRUE (home.createDirectory());
        if (row.folderMade != nullptr)
        {
            ASSERT_TRUE (juce::File (expand (row.folderMade, home)).createDirectory());
        }

        const juce::File folder (expand (row.listFolder, home));
        ASSERT_TRUE (folder.createDirectory());
        const auto list = folder.getChildFile ("user-dirs.dirs");
        // A pointer into the text held by list, not a copy: it is valid because list is const and
        // lives to the end of the function.
        const auto path = list.getFullPathName().toRawUTF8();

        switch (row.list)
        {
            case List::none:
                break;
            case List::text:
                ASSERT_TRUE (list.replaceWithText (row.listText));
                break;
            case List::linkToText:
            {
                // The real file lies outside the folder searched for the list, so it can be found
                // only by following the link.
                const auto kept = home.getChildFile ("dotfiles/user-dirs.dirs");
                ASSERT_TRUE (kept.getParentDirectory().createDirectory());
                ASSERT_TRUE (kept.replaceWithText (row.listText));
                ASSERT_EQ (::symlink (kept.getFullPathName().toRawUTF8(), path), 0);
                break;
            }
            case List::fifo:
                // Nobody ever opens the other end, so a plain blocking open for reading would wait
                // until the child's alarm goes off.
                ASSERT_EQ (::mkfifo (path, 0600), 0);
                break;
            case List::zeroDevice:
                // Reading this yields zero bytes without end, so a loop that reads until the end
                // of the file would grow until the memory limit stops it.
                ASSERT_EQ (::symlink ("/dev/zero", path), 0);
                break;
            case List::huge:
                // 8 << 20 is 8388608 bytes. The valid documents line is at the very start and
                // "@/Docs" exists, yet the row expects "@/Documents": a reader that merely cut the
                // file short would find the entry and fail the row.
                ASSERT_TRUE (testing_support::writeSparseFile (list, 8 << 20, row.listText));
                break;
        }
    }

    /** Asks for the folders as the program does, three times; what differs from the row, or empty. */
    std::string check (const Row& row, const juce::File& home)
    {
        // Must exist before the first question to ProductPaths, as a refusal may be logged by any
        // of the calls below.
        testing_support::ScopedLogCapture log;
        std::string wrong;
        // Collects differences as text instead of using EXPECT, because check runs in the child
        // process, where a gtest failure would not reach the parent's results.
        const auto expect = [&] (const char* what, const juce::File& found, const char* expected)
        {
            if (found.getFullPathName() != expand (expected, home))
                wrong += std::string (what) + ": " + found.getFullPathName().toStdString() + " instead of "
                         + expand (expected, home).toStdString() + "\n";
        };

        // Three rounds of four questions make twelve in all, yet a refused list may be reported
        // once. The repetition also shows that the later answers agree with the first.
        for (int i = 0; i < 3; ++i)
        {
            expect ("settings", ProductPaths::getSettingsFolder(), row.settings);
            expect ("documents", ProductPaths::getDocumentsFolder(), row.documents);
            expect ("recovered takes", ProductPaths::getRecoveredTakesFolder(), row.recovered);
            // Derived from the row's documents folder, so the recordings follow the list too:
            // "@/Docs" gives "@/Docs/Halvane Digital/_Riff ideas".
            expect ("recordings",
                    ProductPaths::getDefaultRecordingsFolder(),
                    (juce::String (row.documents) + "/Halvane Digital/_Riff ideas").toRawUTF8());
        }

        // The count must match exactly: a row that is not refused must log nothing at all,
        // whatever the wording.
        const auto refusals = log.lines().size();
        if (refusals != (row.refused ? 1 : 0))
            wrong += "lines: " + log.lines().joinIntoString (" | ").toStdString() + "\n";
        // The test for a count above zero keeps lines()[0] from being asked of an empty list; a
        // missing line has already been noted above.
        if (row.refused && refusals > 0 && !log.lines()[0].contains ("user-dirs.dirs was not read"))
            wrong += "the line does not say the list was not read\n";
        return wrong;
    }

    /** The process's data memory as the limit on it counts (VmData), in bytes. */
    rlim_t dataInUse()
    {
        // The kernel gives the figure in kB. From "VmData:   123456 kB" the part after the colon
        // is trimmed, the number at its front is read and the unit behind it ignored: 123456 *
        // 1024 = 126418944 bytes.
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("VmData:"))
                return (rlim_t)line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
        // Without a VmData line the limit set by the caller is simply its fixed allowance of 1
        // GiB.
        return 0;
    }

    /** Runs check in a child process with its own environment, bounded in time and (outside the
        sanitizers) in memory: a read that never ends must fail the row, not hang or swamp the run. */
    std::string checkInAChild (const Row& row, const juce::File& home)
    {
        // Carries the child's findings back: the child writes to pipeFds[1] and the parent reads
        // from pipeFds[0]. Each side closes the end it does not use.
        int pipeFds[2];
        if (::pipe (pipeFds) != 0)
            return "no pipe";

        // A separate process gives the row its own environment, and lets a time or memory limit
        // end it without taking the test runner along.
        const auto child = ::fork();
        if (child == 0)
        {
            ::close (pipeFds[0]);
            ::alarm (30);
#if !defined(TONEDIAL_TEST_SANITIZED)
            // The forked child already has the parent's data, so the allowance of 1 GiB is added
            // to what is in use. With 200 MiB in use the limit is 1224 MiB; a fixed limit could be
            // exceeded before the check begins.
            const auto limit = dataInUse() + (1ul << 30);
            const rlimit memory { limit, limit };
            ::setrlimit (RLIMIT_DATA, &memory);
#endif
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            // A null value has to unset the variable, not skip it, or the child would keep
            // whatever the runner's own environment holds.
            for (const auto& [name, value] :
                 { std::pair { "XDG_CONFIG_HOME", row.configHome }, std::pair { "XDG_DATA_HOME", row.dataHome } })
            {
                if (value != nullptr)
                    ::setenv (name, expand (value, home).toRawUTF8(), 1);
                else
                    ::unsetenv (name);
            }
            // The child starts with a copy of the parent's memory, so anything remembered about
            // another HOME's list would come along. It is dropped after the environment is set and
            // before the first question.
            hv::UserDirsFile::forgetForTests();

            // Nothing may return into the test runner here: it would run the other tests again.
            std::string wrong;
            try
            {
                wrong = check (row, home);
            }
            catch (const std::exception& e)
            {
                // An allocation refused under the memory limit usually arrives here as
                // std::bad_alloc, so a runaway read is reported as text.
                wrong = std::string ("threw: ") + e.what() + "\n";
            }
            catch (...)
            {
                wrong = "threw\n";
            }
            // The result of the write is named only to satisfy compilers that warn when it is
            // ignored. _exit then leaves without running the exit handlers and static destructors
            // copied from the parent.
            [[maybe_unused]] const auto written = ::write (pipeFds[1], wrong.data(), wrong.size());
            ::_exit (wrong.empty() ? 0 : 1);
        }
        ::close (pipeFds[1]);
        // Checked only now because the write end has to be closed whether or not the fork
        // succeeded.
        if (child < 0)
        {
            ::close (pipeFds[0]);
            return "no child process";
        }

        std::string said;
        char buffer[512];
        // read returns 0 once no write end is open: the parent has closed its own, and the child's
        // goes when the child ends, even by a signal. Reading comes before waitpid, since a child
        // with more to say than the pipe holds would otherwise block while the parent waits for
        // it.
        for (ssize_t n; (n = ::read (pipeFds[0], buffer, sizeof (buffer))) > 0;)
            said.append (buffer, (size_t)n);
        ::close (pipeFds[0]);

        int status = 0;
        ::waitpid (child, &status, 0);
        // The child installs no handler for SIGALRM, so its alarm kills it and shows up here as
        // the signal that ended it. Text received before that is kept in front of the reason.
        if (WIFSIGNALED (status))
            return said
                   + (WTERMSIG (status) == SIGALRM ? "did not finish within 30 s"
                                                   : "ended by signal " + std::to_string (WTERMSIG (status)));
        // An empty string means success throughout: check returns it when nothing differs, and the
        // test compares against it.
        return WIFEXITED (status) && WEXITSTATUS (status) == 0 ? std::string() : said;
    }

    TEST (ProductPathsTest, FoldersFollowTheXdgVariablesAndTheDesktopsListIsReadWithinBounds)
    {
        // Gives each row its own folder name, paths-home-0, paths-home-1 and so on.
        int i = 0;
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            const auto home = testing_support::scratchFile ("paths-home-" + juce::String (i++));
            prepare (row, home);
            // Comparing with "" instead of testing for emptiness makes gtest print the differences
            // found in the child.
            EXPECT_EQ (checkInAChild (row, home), "");
            home.deleteRecursively();
        }
    }

    // A list that changes while the program runs is read again; one that stays is not.
    TEST (ProductPathsTest, AChangedListIsReadAgain)
    {
        const auto home = testing_support::scratchFile ("paths-changing");
        home.deleteRecursively();
        ASSERT_TRUE (home.getChildFile ("Docs").createDirectory());
        ASSERT_TRUE (home.getChildFile ("Papers").createDirectory());
        // This test asks within the runner's own process, since it is about what is remembered
        // from one call to the next; HOME is changed here instead of in a child.
        const testing_support::ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName().toRawUTF8());
        const auto list = home.getChildFile (".config/user-dirs.dirs");
        ASSERT_TRUE (list.getParentDirectory().createDirectory());

        // About 2 kB, as a list with many comments would be.
        const auto comments = juce::String::repeatedString ("# If you want to change or add directories, just edit "
                                                            "the line you're interested in.\n",
                                                            25);
        // The comment line has 85 bytes, so 25 of them and the entry of 31 bytes make 2156. That
        // makes repeated reading show clearly in the byte count below.
        ASSERT_TRUE (list.replaceWithText (comments + "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
        // This first question causes the one read that is allowed, so it has to come before the
        // count is taken.
        EXPECT_EQ (ProductPaths::getDocumentsFolder(), home.getChildFile ("Docs"));

        // Counting bytes shows whether the file was read again, which the answers alone cannot, as
        // they would be the same either way. The limit of 20000 equals about nine reads of the
        // list.
        const auto readBefore = testing_support::bytesReadByThisProcess();
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ (ProductPaths::getDocumentsFolder(), home.getChildFile ("Docs"));
        // The small read of the count itself, and room for anything else the process reads meanwhile;
        // a hundred reads of the list would be 200 kB.
        EXPECT_LT (testing_support::bytesReadByThisProcess() - readBefore, 20000);

        // The new text has 46 bytes against 2156, so the file differs in size even if both writes
        // carry the same time stamp. Papers already exists, so the new entry can be used at once.
        ASSERT_TRUE (list.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n# now longer\n"));
        EXPECT_EQ (ProductPaths::getDocumentsFolder(), home.getChildFile ("Papers"));
        home.deleteRecursively();
    }
} // namespace
