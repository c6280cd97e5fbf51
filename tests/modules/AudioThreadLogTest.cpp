#include "diagnostics/AudioThreadLog.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    using testing_support::ScopedLogCapture;

    TEST (AudioThreadLog, LinesPostedOnAnotherThreadArriveInOrder)
    {
        hv::AudioThreadLog log (128);
        ScopedLogCapture capture;

        std::thread writer (
            [&log]
            {
                for (int i = 0; i < 100; ++i)
                    log.post (("line " + std::to_string (i)).c_str());
            });
        writer.join();

        EXPECT_EQ (log.drain(), 100);

        const auto lines = capture.lines();
        ASSERT_EQ (lines.size(), 100);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ (lines[i], "line " + juce::String (i));

        EXPECT_EQ (log.drain(), 0);
        EXPECT_EQ (log.getNumDropped(), 0);
    }

    TEST (AudioThreadLog, FullQueueDropsAndCountsWithoutBlocking)
    {
        struct Case
        {
            int requestedCapacity;
            int capacity;
        };

        for (const auto& c : { Case { 1, 2 }, Case { 5, 8 }, Case { 8, 8 } })
        {
            SCOPED_TRACE (c.requestedCapacity);
            hv::AudioThreadLog log (c.requestedCapacity);
            ScopedLogCapture capture;
            EXPECT_EQ (log.getCapacity(), c.capacity);

            for (int i = 0; i < c.capacity + 3; ++i)
                EXPECT_EQ (log.post (juce::String (i).toRawUTF8()), i < c.capacity);

            EXPECT_EQ (log.getNumDropped(), 3);
            EXPECT_EQ (log.drain(), c.capacity);

            const auto lines = capture.lines();
            ASSERT_EQ (lines.size(), c.capacity);
            for (int i = 0; i < c.capacity; ++i)
                EXPECT_EQ (lines[i], juce::String (i));

            // Room again once drained.
            EXPECT_TRUE (log.post ("again"));
            EXPECT_EQ (log.drain(), 1);
            EXPECT_EQ (capture.lines().strings.getLast(), "again");
        }
    }

    TEST (AudioThreadLog, LongLinesAreCutAtACharacterBoundary)
    {
        struct Case
        {
            std::string line;
            std::string expected;
        };

        const Case cases[] = {
            { std::string (300, 'a'), std::string (255, 'a') },
            { std::string (255, 'b'), std::string (255, 'b') },
            { std::string (254, 'c') + "\xc3\xa9", std::string (254, 'c') }, // the cut would split "é"
            { "", "" },
        };

        for (const auto& c : cases)
        {
            hv::AudioThreadLog log (4);
            ScopedLogCapture capture;
            ASSERT_TRUE (log.post (c.line.c_str()));
            ASSERT_EQ (log.drain(), 1);
            EXPECT_EQ (capture.lines()[0], juce::String::fromUTF8 (c.expected.c_str()));
        }
    }

    TEST (AudioThreadLog, PostingAllocatesNothing)
    {
        hv::AudioThreadLog log (4);
        const std::string longLine (400, 'x');

        std::size_t allocations = 0;
        {
            testing_support::ScopedAllocationCount count;
            for (int i = 0; i < 6; ++i) // the last two find the queue full
                log.post (i % 2 == 0 ? "short" : longLine.c_str());
            allocations = count.count();
        }

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (log.getNumDropped(), 2);
    }

    TEST (AudioThreadLog, ConcurrentWritersKeepTheirOrderWhileTheReaderDrains)
    {
        constexpr int numWriters = 4;
        constexpr int linesPerWriter = 2000;

        hv::AudioThreadLog log (64);
        ScopedLogCapture capture;

        std::vector<std::thread> writers;
        for (int w = 0; w < numWriters; ++w)
            writers.emplace_back (
                [&log, w]
                {
                    for (int i = 0; i < linesPerWriter; ++i)
                        log.post ((std::to_string (w) + " " + std::to_string (i)).c_str());
                });

        std::atomic<bool> writing { true };
        std::thread joiner (
            [&]
            {
                for (auto& t : writers)
                    t.join();
                writing = false;
            });

        while (writing)
            log.drain();

        joiner.join();
        log.drain();

        int lastSeen[numWriters] = { -1, -1, -1, -1 };
        int received = 0;

        for (const auto& line : capture.lines())
        {
            const auto writer = line.upToFirstOccurrenceOf (" ", false, false).getIntValue();
            const auto index = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
            ASSERT_TRUE (juce::isPositiveAndBelow (writer, numWriters)) << line;
            EXPECT_GT (index, lastSeen[writer]) << line;
            lastSeen[writer] = index;
            ++received;
        }

        EXPECT_EQ (received + log.getNumDropped(), numWriters * linesPerWriter);
    }
} // namespace
