// Outside files read whole, within bounds: only regular files, and only up to the size asked for,
// known before anything is read.
#include "platform/BoundedFileReader.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using hv::BoundedFileReader;
using Outcome = BoundedFileReader::Outcome;

namespace
{
    // Each row puts one kind of thing at the same path, reads it with the same limit, and checks
    // four things: the outcome, the exact reason, the bytes returned, and how much the process
    // read to get there.
    TEST (BoundedFileReaderTest, ReadsRegularFilesUpToTheLimitAndRefusesEverythingElseSayingWhat)
    {
        // The reasons in the table spell this out as "4 kB" and 4097 bytes, so the limit and those
        // texts have to change together.
        constexpr size_t limit = 4096;

        enum class Kind
        {
            missing,
            empty,
            atTheLimit,
            overTheLimit,
            hugeSparse,
            linkToText,
            folder,
            fifo,
            zeroDevice
        };

        // The reason is compared as a whole string. It is empty for rows that can be read and also
        // for a missing file, where the outcome already says everything.
        const struct
        {
            const char* name;
            Kind kind;
            Outcome outcome;
            const char* reason;
        } cases[] = {
            { "missing", Kind::missing, Outcome::missing, "" },
            { "empty", Kind::empty, Outcome::read, "" },
            { "at the limit", Kind::atTheLimit, Outcome::read, "" },
            { "a byte over the limit", Kind::overTheLimit, Outcome::tooLarge, "it holds 4097 bytes, more than the 4 kB this file can be" },
            { "8 GB that take no room", Kind::hugeSparse, Outcome::tooLarge, "it holds 8 GB, more than the 4 kB this file can be" },
            { "a link to a file", Kind::linkToText, Outcome::read, "" },
            { "a folder", Kind::folder, Outcome::notRegular, "it is a folder" },
            { "a FIFO", Kind::fifo, Outcome::notRegular, "it is a FIFO" },
            { "a link to /dev/zero", Kind::zeroDevice, Outcome::notRegular, "it is a device" },
        };

        const auto folder = testing_support::scratchFile ("bounded-reads");
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // mkfifo and symlink fail when the path already exists, so whatever the previous row
            // left there has to go first. This also clears the remains of a run that stopped
            // early.
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
            const auto file = folder.getChildFile ("file");
            // This points into the string held by file and is used until the watchdog has been
            // joined, so file has to live as long as the row.
            const auto path = file.getFullPathName().toRawUTF8();
            juce::MemoryBlock expected;

            switch (c.kind)
            {
                case Kind::missing:
                    break;
                case Kind::empty:
                    ASSERT_TRUE (file.replaceWithText ({}));
                    break;
                case Kind::atTheLimit:
                case Kind::overTheLimit:
                    // The two rows differ by one byte: 4096 must be read and 4097 refused, which
                    // pins the limit as inclusive.
                    expected.setSize (c.kind == Kind::atTheLimit ? limit : limit + 1);
                    // The letters repeat every 26 bytes, so shifted or cut content does not
                    // compare equal. The byte past the limit, index 4096, is 'o', because 4096 %
                    // 26 is 14.
                    for (size_t i = 0; i < expected.getSize(); ++i)
                        expected[i] = (char)('a' + i % 26);
                    ASSERT_TRUE (file.replaceWithData (expected.getData(), expected.getSize()));
                    break;
                case Kind::hugeSparse:
                    // The size is 8 * 2^30 = 8589934592 bytes, which needs the long long literal
                    // because it does not fit an int.
                    ASSERT_TRUE (testing_support::writeSparseFile (file, 8ll << 30));
                    break;
                case Kind::linkToText:
                    ASSERT_TRUE (folder.getChildFile ("kept").replaceWithText ("kept text"));
                    // A link is followed, so the target's text is what should come back: nine
                    // characters, without a terminating zero.
                    expected.append ("kept text", 9);
                    // The link's target is relative and is resolved from the folder holding the
                    // link, so it reaches the "kept" file beside it.
                    ASSERT_EQ (::symlink ("kept", path), 0);
                    break;
                case Kind::folder:
                    ASSERT_TRUE (file.createDirectory());
                    break;
                case Kind::fifo:
                    ASSERT_EQ (::mkfifo (path, 0600), 0);
                    break;
                case Kind::zeroDevice:
                    ASSERT_EQ (::symlink ("/dev/zero", path), 0);
                    break;
            }

            // Opening the FIFO would wait for a writer: after a generous bound one comes and goes until
            // the read returns, and the row fails.
            std::atomic<bool> returned { false }, hung { false };
            // The thread uses the row's locals by reference, so it must be joined before they go.
            // No ASSERT may stand between here and the join: its early return would destroy a
            // joinable thread, which ends the whole process.
            std::thread watchdog (
                [&]
                {
                    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
                    while (!returned.load())
                    {
                        juce::Thread::sleep (20);
                        // Only the FIFO can be waited on like this, so for other kinds the thread
                        // just sleeps in 20 ms steps until the read has returned.
                        if (c.kind != Kind::fifo || juce::Time::getMillisecondCounter() < deadline)
                            continue;
                        hung.store (true);
                        // Without O_NONBLOCK this open could itself wait for a reader. With it,
                        // the open fails at once if nobody is reading; otherwise it releases the
                        // waiting reader, and closing then gives that reader an end of file. The
                        // loop repeats this until the read is back.
                        if (const auto fd = ::open (path, O_WRONLY | O_NONBLOCK); fd >= 0)
                            ::close (fd);
                    }
                });
            // The count covers the whole process, so only the difference around the call matters.
            const auto readBefore = testing_support::bytesReadByThisProcess();
            const auto result = BoundedFileReader::read (file, limit);
            const auto read = testing_support::bytesReadByThisProcess() - readBefore;
            // The watchdog loops until it sees this, so setting it after the join would wait
            // forever.
            returned.store (true);
            watchdog.join();

            EXPECT_FALSE (hung.load());
            EXPECT_EQ (result.outcome, c.outcome);
            EXPECT_EQ (result.reason, c.reason);
            // Below 8192 bytes even for the 8 GB file and the endless device, which shows that
            // they were refused without being read through.
            EXPECT_LT (read, 2 * (juce::int64)limit);
            if (c.outcome == Outcome::read)
            {
                EXPECT_TRUE (result.bytes == expected);
            }
        }
        folder.deleteRecursively();
    }
} // namespace
