/*
 * Starts several SingleInstance objects within one process, as if each were a separately launched
 * copy, and checks the role they come up in. The first holder of a lock gets Role::first and
 * listens on a socket; a later object for the same settings folder gets alreadyRunning and knocks
 * there through askRunningCopyToComeForward. The knock reaches onAnotherStart only when messages
 * are pumped, so the tests attach Knocks first, then knock, then pump. When the settings folder
 * cannot hold the lock, the runtime folder passed as the second argument is tried, and with
 * neither usable the role is unguarded and getProblem gives the reason.
 */
#include "standalone/SingleInstance.h"

#include "support/TestHelpers.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    using hv::SingleInstance;
    using Role = SingleInstance::Role;

    /** Counts the knocks a first copy takes, and whether each came on the message thread. */
    struct Knocks
    {
        void listenTo (SingleInstance& instance)
        {
            // The callback keeps a pointer to this object, so no messages may be pumped for the
            // instance once its Knocks has gone out of scope.
            instance.onAnotherStart = [this]
            {
                ++count;
                // One knock on a wrong thread leaves this false for good, even if later ones
                // arrive properly.
                onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            };
        }

        int count = 0;
        // Starts true so that the first knock can be and-ed in; it proves nothing unless count is
        // checked too.
        bool onMessageThread = true;
    };

    // Clears what an earlier run left, but does not create the folder: a caller that needs it to
    // exist makes it, otherwise SingleInstance has to.
    juce::File freshFolder (const juce::String& name)
    {
        auto folder = testing_support::scratchFile (name);
        folder.deleteRecursively();
        return folder;
    }

    /** A folder that cannot be made, root or not: its parent is a regular file. */
    juce::File folderUnderAFile (const juce::String& name)
    {
        const auto file = testing_support::scratchFile (name + "-file");
        // The scratch area may not exist yet, and the file can only be written into a folder that
        // does.
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("not a folder");
        return file.getChildFile ("settings");
    }

    TEST (SingleInstanceTest, ASecondCopyOfOneSettingsFolderFindsTheFirstAndItsKnockReachesItOnTheMessageThread)
    {
        struct Case
        {
            const char* name;
            int pathLength;    // at least this long; a socket address holds 107 bytes
            bool socketLeftBy; // a copy that crashed left its socket file behind
        };

        for (const auto& c : { Case { "short", 0, false }, Case { "long", 160, false }, Case { "crashed", 0, true } })
        {
            SCOPED_TRACE (c.name);
            auto settings = freshFolder (juce::String ("one-folder-") + c.name);
            // A round adds 26 characters, a separator and the 25 of the name, so a short start
            // ends between 160 and 185, well past what a socket address holds. With a pathLength
            // of 0 the loop never runs.
            while (settings.getFullPathName().length() < c.pathLength)
                settings = settings.getChildFile ("a-rather-long-folder-name");

            if (c.socketLeftBy)
            {
                // Any file occupies the name: bind() refuses a path that already exists, whatever
                // lies there, so the first copy has to clear it before it can listen.
                settings.createDirectory();
                settings.getChildFile (SingleInstance::socketFileName).replaceWithText ("left behind");
            }

            // With no runtime folder to turn to, the lock has to be made in the settings folder
            // itself.
            SingleInstance first (settings, {});
            ASSERT_EQ (first.getRole(), Role::first) << first.getProblem();
            EXPECT_TRUE (first.getProblem().isEmpty()) << first.getProblem();
            EXPECT_EQ (first.getLockFile(), settings.getChildFile (SingleInstance::lockFileName));
            Knocks knocks;
            knocks.listenTo (first);

            // Both objects live in one process, so the lock must conflict between two opens of the
            // same file, not just between two processes.
            SingleInstance second (settings, {});
            ASSERT_EQ (second.getRole(), Role::alreadyRunning);
            // The test pumps no messages until this has returned, so the answer may not depend on
            // the first copy's message loop; the callback is counted by the pump that follows.
            ASSERT_TRUE (second.askRunningCopyToComeForward (5000)) << second.getProblem();

            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return knocks.count > 0; }, 10000));
            // The wait above stops at the first knock. Pumping on gives a second callback from the
            // same knock time to show up in the count.
            testing_support::pumpMessages (100);
            EXPECT_EQ (knocks.count, 1);
            EXPECT_TRUE (knocks.onMessageThread);
        }
    }

    TEST (SingleInstanceTest, CopiesOfDifferentSettingsFoldersRunSideBySide)
    {
        // Both stay alive together: a lock that did not depend on the settings folder would make
        // the second one alreadyRunning.
        SingleInstance one (freshFolder ("home-one"), {});
        SingleInstance other (freshFolder ("home-other"), {});

        EXPECT_EQ (one.getRole(), Role::first) << one.getProblem();
        EXPECT_EQ (other.getRole(), Role::first) << other.getProblem();
    }

    TEST (SingleInstanceTest, TheLockGoesWithItsHolderEvenWhenAProgramItStartedRunsOn)
    {
        const auto settings = freshFolder ("released");
        juce::ChildProcess program;
        // Declared after the process, so it is destroyed first and also ends it when an assertion
        // returns early. The shell replaces itself with sleep through exec, so the kill reaches
        // the sleep and not a parent of it.
        const struct Stop
        {
            juce::ChildProcess& p;
            ~Stop() { p.kill(); }
        } stop { program };

        {
            SingleInstance first (settings, {});
            ASSERT_EQ (first.getRole(), Role::first);
            // A file browser the application opened outlives it. It says when it runs: only then has
            // the new program replaced the copy of this process.
            ASSERT_TRUE (program.start (juce::StringArray { "/bin/sh", "-c", "echo up; exec sleep 60" }));
            // The three bytes are "u", "p" and the newline echo adds; there is no room for a
            // terminator, so this is not a C string.
            char up[3] = {};
            ASSERT_EQ (program.readProcessOutput (up, 3), 3);
        }
        EXPECT_FALSE (settings.getChildFile (SingleInstance::socketFileName).exists());

        SingleInstance next (settings, {});
        // A lock descriptor that the program had inherited and kept open would hold the lock for
        // as long as sleep runs, and this role would be alreadyRunning.
        EXPECT_EQ (next.getRole(), Role::first) << "the lock is still held";

        // Its own knock reaches it: the socket is its own, not the one before.
        Knocks knocks;
        knocks.listenTo (next);
        SingleInstance later (settings, {});
        ASSERT_EQ (later.getRole(), Role::alreadyRunning);
        EXPECT_TRUE (later.askRunningCopyToComeForward (5000)) << later.getProblem();
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return knocks.count == 1; }, 10000));
    }

    TEST (SingleInstanceTest, ASettingsFolderThatCannotHoldTheLockLeavesItToTheRuntimeFolderUnderANameOfItsOwn)
    {
        const auto runtime = freshFolder ("runtime");
        // Unlike a settings folder, the runtime folder is created here before it is handed over.
        runtime.createDirectory();
        const auto settings = folderUnderAFile ("unwritable-settings");

        SingleInstance first (settings, runtime);
        ASSERT_EQ (first.getRole(), Role::first);
        EXPECT_EQ (first.getLockFile().getParentDirectory(), runtime);
        // A copy can be first and still have a problem to tell: here, why its lock is not in the
        // settings folder.
        EXPECT_TRUE (first.getProblem().contains (settings.getFullPathName())) << first.getProblem();
        Knocks knocks;
        knocks.listenTo (first);

        // The same settings folder leads to the same lock name in the runtime folder, so the two
        // copies still find each other.
        SingleInstance second (settings, runtime);
        ASSERT_EQ (second.getRole(), Role::alreadyRunning);
        EXPECT_TRUE (second.askRunningCopyToComeForward (5000)) << second.getProblem();
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return knocks.count == 1; }, 10000));

        // Another HOME whose settings folder cannot hold the lock either.
        SingleInstance otherHome (folderUnderAFile ("other-unwritable-settings"), runtime);
        EXPECT_EQ (otherHome.getRole(), Role::first) << otherHome.getProblem();
        // The lock's name there depends on the settings folder; one fixed name would have made the
        // second home look already running.
        EXPECT_NE (otherHome.getLockFile(), first.getLockFile());
    }

    TEST (SingleInstanceTest, WithNoFolderForTheLockTheCopyRunsUnguardedAndSaysWhy)
    {
        struct Case
        {
            const char* name;
            juce::File runtime;
            juce::String named; // what the reason names beside the settings folder
        };

        const auto unusableRuntime = folderUnderAFile ("unusable-runtime");
        // A default juce::File means there is no runtime folder at all, so the reason can only
        // name the variable; an unusable one is named by its path.
        for (const auto& c : { Case { "no runtime folder", {}, "XDG_RUNTIME_DIR" },
                               Case { "unusable runtime folder", unusableRuntime, unusableRuntime.getFullPathName() } })
        {
            SCOPED_TRACE (c.name);
            const auto settings = folderUnderAFile ("unguarded-settings");

            SingleInstance instance (settings, c.runtime);
            EXPECT_EQ (instance.getRole(), Role::unguarded);
            EXPECT_EQ (instance.getLockFile(), juce::File());
            EXPECT_TRUE (instance.getProblem().contains (settings.getFullPathName())) << instance.getProblem();
            EXPECT_TRUE (instance.getProblem().contains (c.named)) << instance.getProblem();
            // An unguarded copy knows of no running one, so there is nobody to ask, even with no
            // time allowed.
            EXPECT_FALSE (instance.askRunningCopyToComeForward (0));
        }
    }

    // What another user owns is not trusted: in a folder, lock or socket of theirs (a runtime folder
    // all users share, say) that user could hold the lock and make every start end as "already
    // running", or answer knocks. Root owns everything it makes, so another user's files are given
    // away here.
    TEST (SingleInstanceTest, AFolderLockOrSocketAnotherUserOwnsIsNotTrusted)
    {
        constexpr auto anotherUser = 65534;

        enum class Foreign
        {
            settingsFolder, // the lock goes to the runtime folder instead
            runtimeFolder,  // and the settings folder cannot hold it: unguarded
            lockHeld,       // a lock of the computed name in the runtime folder, made and held by them
            socket          // the running copy's socket replaced by theirs
        };

        // In the socket case the lock itself is in order and held by the running copy, so the role
        // is still alreadyRunning; just the knock has to fail.
        const struct
        {
            const char* name;
            Foreign foreign;
            Role role;
        } cases[] = {
            { "the settings folder", Foreign::settingsFolder, Role::first },
            { "the runtime folder", Foreign::runtimeFolder, Role::unguarded },
            { "a lock in the runtime folder, held", Foreign::lockHeld, Role::unguarded },
            { "the socket", Foreign::socket, Role::alreadyRunning },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto runtime = freshFolder ("foreign-runtime");
            ASSERT_TRUE (runtime.createDirectory());
            // By default the settings folder cannot hold the lock, which sends it to the runtime
            // folder. The settings folder and socket cases replace this with a usable one.
            auto settings = folderUnderAFile ("foreign-unwritable-settings");
            juce::File foreignFile;
            int held = -1;
            std::unique_ptr<SingleInstance> running;

            switch (c.foreign)
            {
                case Foreign::settingsFolder:
                    settings = freshFolder ("foreign-settings");
                    ASSERT_TRUE (settings.createDirectory());
                    foreignFile = settings;
                    break;
                case Foreign::runtimeFolder:
                    foreignFile = runtime;
                    break;
                case Foreign::lockHeld:
                {
                    // The name this settings folder's lock takes there.
                    const auto lock = SingleInstance (settings, runtime).getLockFile();
                    // The temporary instance is gone by now and has let go of the lock, but its
                    // file stays behind, which is why the open below needs no O_CREAT.
                    ASSERT_EQ (lock.getParentDirectory(), runtime);
                    held = ::open (lock.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
                    ASSERT_GE (held, 0);
                    // LOCK_NB makes a lock that is still held fail the test at once instead of
                    // hanging it.
                    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);
                    foreignFile = lock;
                    break;
                }
                case Foreign::socket:
                    settings = freshFolder ("foreign-socket-settings");
                    running = std::make_unique<SingleInstance> (settings, juce::File());
                    ASSERT_EQ (running->getRole(), Role::first) << running->getProblem();
                    foreignFile = settings.getChildFile (SingleInstance::socketFileName);
                    break;
            }
            // Giving a file to another user takes root's rights, so for an ordinary user this
            // assertion fails. It comes after the running copy has started and before the new one
            // looks.
            ASSERT_EQ (::lchown (foreignFile.getFullPathName().toRawUTF8(), anotherUser, anotherUser), 0);
            Knocks knocks;
            if (running != nullptr)
                knocks.listenTo (*running);

            SingleInstance instance (settings, runtime);
            EXPECT_EQ (instance.getRole(), c.role) << instance.getProblem();
            // The uid is written out in the text, so it has to change together with anotherUser.
            const auto said = foreignFile.getFullPathName() + " belongs to another user (uid 65534); not trusted";

            if (c.role == Role::first)
            {
                EXPECT_EQ (instance.getLockFile().getParentDirectory(), runtime);
                EXPECT_TRUE (instance.getProblem().contains (said)) << instance.getProblem();
            }
            if (c.role == Role::unguarded)
            {
                EXPECT_TRUE (instance.getProblem().contains (said)) << instance.getProblem();
            }
            if (c.role == Role::alreadyRunning)
            {
                EXPECT_FALSE (instance.askRunningCopyToComeForward (1000));
                // Equal, not just contained: the lock was found without trouble, so the socket's
                // owner is the one thing to report.
                EXPECT_EQ (instance.getProblem(), said);
                // Time for a knock that was sent in spite of the refusal to reach the running
                // copy.
                testing_support::pumpMessages (200);
                EXPECT_EQ (knocks.count, 0);
            }

            if (held >= 0)
                ::close (held);
        }
    }
} // namespace
