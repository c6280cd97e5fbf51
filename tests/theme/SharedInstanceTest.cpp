// The holder behind every theme and text table, on a small probe type that counts its lives.
#include "theme/SharedInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct Probe
    {
        Probe() { ++constructed; }
        ~Probe() { ++destroyed; }

        int value = 42;

        static inline std::atomic<int> constructed { 0 };
        static inline std::atomic<int> destroyed { 0 };
    };

    using SharedProbe = hv::SharedInstance<Probe>;

    class SharedInstanceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            constructedBefore = Probe::constructed;
            destroyedBefore = Probe::destroyed;
        }

        int constructedSinceStart() const { return Probe::constructed - constructedBefore; }
        int destroyedSinceStart() const { return Probe::destroyed - destroyedBefore; }

        int constructedBefore = 0;
        int destroyedBefore = 0;
    };

    TEST_F (SharedInstanceTest, HoldersShareOneInstanceUntilTheLastGoes)
    {
        auto first = SharedProbe::getInstance();
        auto second = SharedProbe::getInstance();

        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first.get(), second.get());
        EXPECT_EQ (constructedSinceStart(), 1);

        std::weak_ptr<Probe> watcher = first;
        first.reset();
        EXPECT_FALSE (watcher.expired()) << "one holder is left";
        EXPECT_EQ (destroyedSinceStart(), 0);

        second.reset();
        EXPECT_TRUE (watcher.expired());
        EXPECT_EQ (destroyedSinceStart(), 1);
    }

    TEST_F (SharedInstanceTest, RequestAfterTheLastHolderBuildsAFreshInstance)
    {
        std::weak_ptr<Probe> old = SharedProbe::getInstance();
        ASSERT_TRUE (old.expired()) << "a temporary holder is the last one";

        auto fresh = SharedProbe::getInstance();
        ASSERT_NE (fresh, nullptr);
        EXPECT_EQ (fresh->value, 42);
        EXPECT_EQ (constructedSinceStart(), 2);
        EXPECT_EQ (destroyedSinceStart(), 1);
    }

    // Every round, several threads ask at once and the answers are kept until the round ends: all
    // must be one object. Between rounds the last holder goes and the next round builds anew.
    TEST_F (SharedInstanceTest, ConcurrentRequestsGetOneInstance)
    {
        constexpr int numThreads = 6;
        constexpr int numRounds = 50;

        for (int round = 0; round < numRounds; ++round)
        {
            std::vector<std::shared_ptr<Probe>> got (numThreads);
            std::atomic<bool> go { false };
            std::vector<std::thread> threads;

            for (int t = 0; t < numThreads; ++t)
                threads.emplace_back (
                    [&, t]
                    {
                        while (!go)
                            std::this_thread::yield();

                        got[(size_t)t] = SharedProbe::getInstance();
                    });

            const int constructedBeforeRound = Probe::constructed;
            go = true;

            for (auto& thread : threads)
                thread.join();

            SCOPED_TRACE ("round " + std::to_string (round));
            EXPECT_EQ (Probe::constructed - constructedBeforeRound, 1);

            for (const auto& p : got)
            {
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p.get(), got.front().get());
                EXPECT_EQ (p->value, 42);
            }
        }

        EXPECT_EQ (constructedSinceStart(), destroyedSinceStart());
    }

    // Threads taking and dropping holders in a loop: the last release of one thread meets the next
    // request of another. Every instance handed out must be whole; under ThreadSanitizer this also
    // shows any unguarded access to the holder.
    TEST_F (SharedInstanceTest, TakingAndDroppingFromSeveralThreadsHandsOutWholeInstances)
    {
        constexpr int numThreads = 4;
        constexpr int numIterations = 500;
        std::atomic<int> broken { 0 };
        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back (
                [&]
                {
                    for (int i = 0; i < numIterations; ++i)
                        if (auto p = SharedProbe::getInstance(); p == nullptr || p->value != 42)
                            ++broken;
                });

        for (auto& thread : threads)
            thread.join();

        EXPECT_EQ (broken, 0);
        EXPECT_EQ (constructedSinceStart(), destroyedSinceStart()) << "nothing outlives its last holder";
    }
} // namespace
