// The store-news check with a producer of its own: when the dots light, what is remembered, what the
// acknowledgement writes, and that nothing waits on the message thread or runs for a closed editor.
#include "editor/WebsiteNewsManager.h"
#include "identifiers/CoreIdentifiers.h"
#include "processor/ToneDialProcessor.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace hv;

namespace
{
    const juce::String& key = ids::lastStoreVersionChecked;

    /** Each test starts with no settings file, or with the key at the given value. */
    void startSettings (std::optional<int> stored)
    {
        SettingsManager::resetForTests();
        ProductPaths::getSettingsFolder().deleteRecursively();
        if (stored)
            SettingsManager::getInstance()->setInt (key, *stored);
    }

    std::optional<int> storedVersion()
    {
        auto* settings = SettingsManager::getInstance();
        if (!settings->hasKey (key))
            return std::nullopt;
        return settings->getInt (key);
    }

    /** The processor's record, a producer filling it from a thread of its own, and an editor's
        manager recording what it does to the dots. */
    struct NewsFixture
    {
        NewsFixture()
            : feed (promise.get_future())
            , manager (std::make_shared<WebsiteNewsManager> (&feed))
        {
            manager->setNotificationDotsVisible = [calls = dotCalls] (bool on) { calls->push_back (on); };
        }

        ~NewsFixture()
        {
            if (producer.joinable())
                producer.join();
        }

        void produceAfter (int milliseconds, int storeVersion)
        {
            producer = std::thread (
                [this, milliseconds, storeVersion]
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
                    promise.set_value ({ storeVersion, juce::URL ("https://example.com/news") });
                });
        }

        /** Arms the check and pumps until it has taken the producer's result out of the record (the
            delay and the polls run on timers, which a busy machine delays), then expects it to have
            stopped waiting. */
        void runCheck()
        {
            WebsiteNewsManager::checkWebsiteNewsAsync (manager);
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return !feed.valid(); }, 20000));
            EXPECT_FALSE (manager->isWaitingForResult());
        }

        std::promise<NewsResult> promise;
        std::future<NewsResult> feed;
        std::shared_ptr<WebsiteNewsManager> manager;
        std::shared_ptr<std::vector<bool>> dotCalls = std::make_shared<std::vector<bool>>();
        std::thread producer;
    };
} // namespace

TEST (WebsiteNewsManager, DotsLightOnlyForNewerStoreVersions)
{
    const struct
    {
        std::optional<int> stored;
        int delivered;
        int delayMs; // after arming: before the check starts, or while it polls
        std::vector<bool> dots;
        std::optional<int> storedAfter;
    } cases[] = {
        { std::nullopt, 7, 0, {}, 7 }, // the first result is the baseline
        { std::nullopt, 7, 900, {}, 7 },
        { 5, 7, 0, { true }, 5 }, // newer: dots on, nothing stored until acknowledged
        { 5, 7, 1500, { true }, 5 },
        { 7, 7, 0, {}, 7 },   // equal: off
        { 9, 7, 900, {}, 9 }, // older: off, nothing lowered
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("stored ") + (c.stored ? juce::String (*c.stored) : "none") + ", delivered "
                      + juce::String (c.delivered) + " after " + juce::String (c.delayMs) + " ms");
        startSettings (c.stored);
        NewsFixture news;
        news.produceAfter (c.delayMs, c.delivered);
        news.runCheck();

        EXPECT_EQ (*news.dotCalls, c.dots);
        EXPECT_EQ (storedVersion(), c.storedAfter);
        EXPECT_FALSE (news.feed.valid()); // taken out of the record
        if (!c.dots.empty())
        {
            EXPECT_EQ (news.manager->lastStoreVersion, (double)c.delivered);
        }
    }
}

TEST (WebsiteNewsManager, AcknowledgementNeverLowersTheStoredVersion)
{
    const struct
    {
        std::optional<int> stored;
        std::optional<int> delivered;
        std::optional<int> storedMeanwhile; // another editor acknowledged in between
        std::optional<int> storedAfter;
    } cases[] = {
        { 5, 7, std::nullopt, 7 },            // newer news acknowledged
        { 5, 7, 10, 10 },                     // a newer version stored meanwhile stays
        { 5, std::nullopt, std::nullopt, 5 }, // nothing seen: nothing written (not 1)
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { 7, 7, std::nullopt, 7 }, // equal news never lit: nothing to acknowledge
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("stored ") + (c.stored ? juce::String (*c.stored) : "none") + ", delivered "
                      + (c.delivered ? juce::String (*c.delivered) : "none"));
        startSettings (c.stored);
        NewsFixture news;
        if (c.delivered)
        {
            news.produceAfter (0, *c.delivered);
            news.runCheck();
        }
        if (c.storedMeanwhile)
            SettingsManager::getInstance()->setInt (key, *c.storedMeanwhile);

        news.dotCalls->clear();
        news.manager->acknowledgeNews();
        EXPECT_EQ (*news.dotCalls, std::vector<bool> { false });
        EXPECT_EQ (storedVersion(), c.storedAfter);
    }
}

TEST (WebsiteNewsManager, EditorClosedBeforeTheCheckLeavesEverythingAlone)
{
    startSettings (5);
    NewsFixture news;
    news.promise.set_value ({ 9, {} });

    WebsiteNewsManager::checkWebsiteNewsAsync (news.manager);
    testing_support::pumpMessages (100);
    news.manager.reset(); // the editor closes
    testing_support::pumpMessages (WebsiteNewsManager::checkDelayMs + 300);

    EXPECT_TRUE (news.dotCalls->empty());
    EXPECT_TRUE (news.feed.valid()); // still there for the next editor
    EXPECT_EQ (storedVersion(), 5);
}

TEST (WebsiteNewsManager, WithoutAResultNothingIsWritten)
{
    const auto settingsFile = [] { return ProductPaths::getSettingsFile(); };

    const struct
    {
        const char* name;
        bool hasRecord;
        bool producerFails;
        int logLines;
    } cases[] = {
        { "no producer", true, false, 0 },
        { "no record", false, false, 0 },
        { "producer gone without a result", true, true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startSettings (5);
        const auto before = settingsFile().loadFileAsString();
        const auto modified = settingsFile().getLastModificationTime();

        std::optional<std::promise<NewsResult>> promise;
        std::future<NewsResult> feed;
        if (c.producerFails)
        {
            promise.emplace();
            feed = promise->get_future();
            promise.reset(); // broken: taking the result raises
        }

        testing_support::ScopedLogCapture log;
        auto manager = std::make_shared<WebsiteNewsManager> (c.hasRecord ? &feed : nullptr);
        int dotCalls = 0;
        manager->setNotificationDotsVisible = [&dotCalls] (bool) { ++dotCalls; };
        WebsiteNewsManager::checkWebsiteNewsAsync (manager);
        // The failed producer's line shows that the check has run; the rest must not happen at all.
        const juce::String brokenPromise ("WebsiteNewsManager: no store news: std::future_error: Broken promise");
        EXPECT_TRUE (
            testing_support::pumpMessagesUntil ([&] { return log.count (brokenPromise) >= c.logLines; }, 20000));
        testing_support::pumpMessages (WebsiteNewsManager::checkDelayMs + 200);

        EXPECT_FALSE (manager->isWaitingForResult());
        EXPECT_EQ (dotCalls, 0);
        EXPECT_EQ (settingsFile().loadFileAsString(), before);
        EXPECT_EQ (settingsFile().getLastModificationTime(), modified);
        EXPECT_EQ (log.count (brokenPromise), c.logLines) << log.lines().joinIntoString ("\n");
    }
}

TEST (WebsiteNewsManager, AResultNeverReadyKeepsTheMessageLoopRunning)
{
    startSettings (5);
    NewsFixture news;

    // Another timer of the editor: it must keep firing while the check waits.
    struct Ticker : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    } ticker;
    ticker.startTimer (20);

    WebsiteNewsManager::checkWebsiteNewsAsync (news.manager);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return news.manager->isWaitingForResult(); }, 20000));

    const auto waitStart = ticker.ticks;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !news.manager->isWaitingForResult(); }));
    const auto waited = juce::Time::getMillisecondCounterHiRes() - started;

    // The check gave up after its two seconds (less the moment it took to see it waiting), and the other
    // timer ran all along: at 20 ms it fires about 100 times in that span (fewer on a loaded machine); a
    // blocking wait would have stopped it.
    EXPECT_GT (waited, WebsiteNewsManager::resultTimeoutMs - 200);
    EXPECT_GT (ticker.ticks - waitStart, 10);
    EXPECT_TRUE (news.feed.valid()); // left in place
    EXPECT_TRUE (news.dotCalls->empty());
    EXPECT_EQ (storedVersion(), 5);

    // A result that arrives after the check gave up is left for the next editor.
    news.promise.set_value ({ 9, {} });
    testing_support::pumpMessages (200);
    EXPECT_TRUE (news.dotCalls->empty());
    EXPECT_TRUE (news.feed.valid());
}

TEST (WebsiteNewsManager, TheProductsRecordStaysEmpty)
{
    // Nothing in the product fetches the feed: the record has no address and no pending result, so an
    // editor's check over it ends at once.
    startSettings (5);
    ToneDialProcessor processor;
    EXPECT_TRUE (processor.newsFeedUrl.isEmpty());
    EXPECT_FALSE (processor.newsFeedResult.valid());

    auto manager = std::make_shared<WebsiteNewsManager> (&processor.newsFeedResult);
    bool dotsCalled = false;
    manager->setNotificationDotsVisible = [&dotsCalled] (bool) { dotsCalled = true; };
    WebsiteNewsManager::checkWebsiteNewsAsync (manager);
    testing_support::pumpMessages (WebsiteNewsManager::checkDelayMs + 200);

    EXPECT_FALSE (manager->isWaitingForResult());
    EXPECT_FALSE (dotsCalled);
    EXPECT_EQ (storedVersion(), 5);
}
