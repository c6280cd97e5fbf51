#pragma once

#include "processor/NewsResult.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace hv
{
    /** The editor's half of the store-news dots. Half a second after an editor opens it looks for the
        news result the processor holds, for up to two seconds, without ever blocking the message
        thread: a timer polls whether the result is ready. The first result ever is only remembered in
        the user settings; a later one lights the dots when its store version is newer than the one
        remembered. Acknowledging the news remembers the newest version seen and turns the dots off.

        The editor owns the only shared pointer; a check that fires after the editor closed does
        nothing. Message thread only.
    */
    class WebsiteNewsManager : private juce::Timer
    {
    public:
        /** Looks at the processor's pending result, which outlives every editor; null means no record. */
        explicit WebsiteNewsManager (std::future<NewsResult>* newsFeed);
        ~WebsiteNewsManager() override;

        /** Arms the one check of this editor: it starts checkDelayMs later unless the manager is gone by
            then. */
        static void checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager>& manager);

        /** Takes the pending result out of the record when it is ready; empty when there is none or it is
            not ready yet. Never waits. A producer that failed (its promise broken or holding an
            exception) counts as no result, with one line in the log. */
        static std::unique_ptr<NewsResult> takeResultIfReady (std::future<NewsResult>* newsFeed);

        /** The products page was opened: remember the newest store version seen, never lowering the one
            stored, and turn the dots off. */
        void acknowledgeNews();

        /** True while the check polls for a result that is not ready yet. */
        bool isWaitingForResult() const { return isTimerRunning() && !delayPending; }

        std::function<void (bool)> setNotificationDotsVisible = [] (bool) {};
        /** The store version of the last result that turned the dots on. */
        double lastStoreVersion = 1.0;
        std::future<NewsResult>* const newsFeed;

        static constexpr int checkDelayMs = 500;
        static constexpr int resultTimeoutMs = 2000;
        static constexpr int pollIntervalMs = 50;

    private:
        void startCheck();
        void timerCallback() override;
        void handleResult (const NewsResult& result);

        std::chrono::steady_clock::time_point checkStart;
        bool delayPending = false;
        bool seenNews = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsManager)
    };
} // namespace hv
