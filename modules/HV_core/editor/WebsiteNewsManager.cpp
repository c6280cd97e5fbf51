#include "WebsiteNewsManager.h"

#include "identifiers/CoreIdentifiers.h"
#include "settings/SettingsManager.h"

namespace hv
{
    WebsiteNewsManager::WebsiteNewsManager (std::future<NewsResult>* newsFeedToUse)
        : newsFeed (newsFeedToUse)
    {
    }

    WebsiteNewsManager::~WebsiteNewsManager()
    {
        stopTimer();
    }

    void WebsiteNewsManager::checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager>& manager)
    {
        // The manager's own timer waits out the delay, so a manager that goes with its editor takes the
        // pending check with it (a free-standing delayed call would outlive it).
        if (manager == nullptr)
            return;
        manager->delayPending = true;
        manager->startTimer (checkDelayMs);
    }

    std::unique_ptr<NewsResult> WebsiteNewsManager::takeResultIfReady (std::future<NewsResult>* feed)
    {
        if (feed == nullptr || !feed->valid())
            return {};

        if (feed->wait_for (std::chrono::seconds (0)) != std::future_status::ready)
            return {};

        try
        {
            return std::make_unique<NewsResult> (feed->get());
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("WebsiteNewsManager: no store news: " + juce::String (e.what()));
        }
        catch (...)
        {
            juce::Logger::writeToLog ("WebsiteNewsManager: no store news: the producer failed");
        }
        return {};
    }

    void WebsiteNewsManager::startCheck()
    {
        if (newsFeed == nullptr || !newsFeed->valid())
            return;

        if (auto result = takeResultIfReady (newsFeed))
        {
            handleResult (*result);
            return;
        }

        checkStart = std::chrono::steady_clock::now();
        startTimer (pollIntervalMs);
    }

    void WebsiteNewsManager::timerCallback()
    {
        if (delayPending)
        {
            delayPending = false;
            stopTimer();
            startCheck();
            return;
        }

        if (auto result = takeResultIfReady (newsFeed))
        {
            stopTimer();
            handleResult (*result);
            return;
        }

        // Taken or failed meanwhile, or still not ready after the time allowed: leave it for the next
        // editor.
        const auto waited = std::chrono::steady_clock::now() - checkStart;
        if (!newsFeed->valid() || waited >= std::chrono::milliseconds (resultTimeoutMs))
            stopTimer();
    }

    void WebsiteNewsManager::handleResult (const NewsResult& result)
    {
        auto* settings = SettingsManager::getInstance();
        const auto& key = ids::lastStoreVersionChecked;

        // The first news ever is the baseline, not news.
        if (!settings->hasKey (key))
        {
            settings->setInt (key, result.storeVersion);
            return;
        }

        if (result.storeVersion > settings->getInt (key))
        {
            lastStoreVersion = result.storeVersion;
            seenNews = true;
            setNotificationDotsVisible (true);
        }
    }

    void WebsiteNewsManager::acknowledgeNews()
    {
        if (seenNews)
        {
            auto* settings = SettingsManager::getInstance();
            const auto& key = ids::lastStoreVersionChecked;
            const auto seen = (int)lastStoreVersion;
            if (!settings->hasKey (key) || settings->getInt (key) < seen)
                settings->setInt (key, seen);
        }

        setNotificationDotsVisible (false);
    }
} // namespace hv
